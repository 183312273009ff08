/*
 * Reads a typed expiry day and shows under the input how it was understood. The constructor either
 * makes a button, whose press runs open(), or goes straight to buildOpen(), which adds the date
 * input, the note line and, if asked for, the lot input. The text lives in the caller's
 * controllers, held here as plain pointers, so they must stay alive as long as the field is used.
 * Edits lead to refreshNote(), which parses the text again and rewrites the note; showError()
 * writes to that same line.
 */
#include "features/stock/face/expiry_field.h"

#include "core/format/datetime.h"
#include "core/stock/fefo.h"
#include "l10n/gen/app_localizations.h"
#include "ui/body_swap.h"
#include "ui/catalogue.h"
#include "ui/controls/app_button.h"
#include "ui/controls/confirm_dialog.h"
#include "ui/controls/text_field.h"
#include "ui/forms/date_field.h"
#include "ui/forms/text_controller.h"
#include "ui/kept_place.h"
#include "ui/styled_label.h"
#include "ui/theme_scope.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace tarlex::stock {

ExpiryField::ExpiryField(ExpiryFieldOptions options, QWidget* parent)
    : QWidget(parent)
    , m_options(std::move(options))
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    // A day that is already filled in opens the field at once, so it is not hidden behind the
    // button. On this path onOpened is not called and the focus stays where it is.
    const bool typed = m_options.expiry && !m_options.expiry->text().isEmpty();
    if (m_options.startOpen || typed) {
        m_open = true;
        buildOpen();
        return;
    }
    const AppLocalizations t = ui::catalogueOf(parent);
    ui::AppButtonOptions add;
    add.label = t.catalogExpiryAdd();
    add.variant = ui::AppButtonVariant::tertiary;
    add.onPressed = [this] { open(); };
    auto* button = new ui::AppButton(std::move(add), this);
    button->setObjectName(QStringLiteral("expiry-add"));
    auto* row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(button);
    row->addStretch(1);
    column->addLayout(row);
    m_add = button;
}

void ExpiryField::open()
{
    if (m_open)
        return;
    m_open = true;
    // This runs inside the button's own press handler, so deleting the button directly here would
    // destroy it while its handler is still running.
    if (m_add) {
        ui::retireWidget(m_add);
        m_add = nullptr;
    }
    buildOpen();
    // The inputs exist by now, so the callback can already use dateField() and lotField(). The
    // focus is set last.
    if (m_options.onOpened)
        m_options.onOpened(true);
    if (m_date)
        m_date->setFocus();
}

void ExpiryField::buildOpen()
{
    const AppLocalizations t = ui::catalogueOf(parentWidget() ? parentWidget() : this);
    const ui::TarlexTheme& theme = ui::themeOf(parentWidget() ? parentWidget() : this);
    const QString today = m_options.today;
    ui::KDateFieldOptions date;
    date.label = t.catalogExpiryLabel();
    date.controller = m_options.expiry;
    date.today = today;
    // The validator keeps its own copies of the catalogue and the day, because it runs long after
    // buildOpen() has returned. Only "invalid" is an error; any other status passes.
    date.validator = [t, today](const QString& text) -> std::optional<QString> {
        if (parseExpiryInput(text, today).status == u"invalid")
            return t.catalogExpiryInvalid();
        return std::nullopt;
    };
    date.onChanged = [this](const QString&) {
        refreshNote();
        if (m_options.onChanged)
            m_options.onChanged();
    };
    // Enter in the date submits only when no lot input follows it; otherwise the lot input does
    // the submitting.
    date.onSubmitted = [this](const QString&) {
        if (!m_options.withLotNumber && m_options.onSubmit)
            m_options.onSubmit();
    };
    m_date = new ui::KDateField(std::move(date), this);
    m_date->setObjectName(QStringLiteral("expiry-input"));
    layout()->addWidget(m_date);
    m_note = ui::plainTextLabel(QString(), theme.text().bodySmall, this);
    m_note->setObjectName(QStringLiteral("expiry-note"));
    // The line is there before the day is typed: the note that comes with it moves nothing
    // under the pointer (the lot number below, that the next click aims at).
    ui::keepLinePlace(*m_note);
    layout()->addWidget(m_note);
    if (m_options.withLotNumber) {
        ui::KTextFieldOptions lot;
        lot.label = t.catalogLotNumber();
        lot.initialValue = m_options.lotNumber ? m_options.lotNumber->text() : QString();
        lot.maxLength = 64;
        // The number is copied to the caller's controller first, so that onChanged finds the new
        // text there.
        lot.onChanged = [this](const QString& text) {
            if (m_options.lotNumber)
                m_options.lotNumber->setText(text);
            if (m_options.onChanged)
                m_options.onChanged();
        };
        lot.onSubmitted = [this](const QString&) {
            if (m_options.onSubmit)
                m_options.onSubmit();
        };
        m_lot = new ui::KTextField(std::move(lot), this);
        m_lot->setObjectName(QStringLiteral("lot-input"));
        layout()->addWidget(m_lot);
    }
    // The note follows the day however it changes (typed, picked or set by the owner).
    if (m_options.expiry)
        connect(m_options.expiry, &ui::TextController::textChanged, this, [this] { refreshNote(); });
    // Text that was there before the connection sends no signal, so the first note is made by
    // hand.
    refreshNote();
}

void ExpiryField::refreshNote()
{
    if (!m_note)
        return;
    const AppLocalizations t = ui::catalogueOf(this);
    const ui::TarlexTheme& theme = ui::themeOf(this);
    const QString text = m_options.expiry ? m_options.expiry->text() : QString();
    const ExpiryParse parsed = parseExpiryInput(text, m_options.today);
    QString note;
    // The colour starts muted on every call, which also clears the red left by an earlier error. A
    // status other than "ok" or "invalid" leaves the note empty.
    QColor colour = theme.palette().mutedForeground;
    if (parsed.status == u"ok" && parsed.day) {
        note = t.catalogExpiryEquals(formatTypedDayKey(*parsed.day, t.localeName()));
    } else if (parsed.status == u"invalid") {
        note = t.catalogExpiryInvalid();
        colour = theme.palette().danger;
    }
    QPalette palette = m_note->palette();
    palette.setColor(QPalette::WindowText, colour);
    m_note->setPalette(palette);
    m_note->setText(note);
}

// Nothing remembers the error, so the next refreshNote() replaces it. While the field is closed
// there is no note line and the error is dropped, so call open() first.
void ExpiryField::showError(const QString& error)
{
    if (!m_note)
        return;
    QPalette palette = m_note->palette();
    palette.setColor(QPalette::WindowText, ui::themeOf(this).palette().danger);
    m_note->setPalette(palette);
    m_note->setText(error);
}

QString ExpiryField::noteShown() const
{
    return m_note ? m_note->text() : QString();
}

// Does not look at the day itself: the caller decides that it is past before asking.
void confirmPastExpiry(QWidget* context, std::function<void(bool)> done)
{
    const AppLocalizations t = ui::catalogueOf(context);
    ui::ConfirmDialogOptions options;
    options.title = t.catalogExpiryPastTitle();
    options.confirmLabel = t.catalogExpiryPastConfirm();
    ui::showConfirmDialog(context, std::move(options), std::move(done));
}

} // namespace tarlex::stock
