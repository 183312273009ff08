/*
 * Builds the form that records a debt or cash handed to a customer and opens it in a sheet.
 * showGiveSheet moves the request into a builder, which creates the GiveForm; the form gives
 * finishForm one callback to redraw the preview and one to save. The choices and the preview live
 * in two host widgets that are emptied and refilled on a change, so m_kind, m_shownAfter and the
 * request hold the state and the widgets hold none. save() gathers amount, currency, kind and note
 * into one record and passes it to the request's submit action through book().
 */
#include "features/customers/view/give_sheet.h"

#include "core/money/format.h"
#include "features/customers/face/detail_overview.h"
#include "features/customers/view/sheet_support.h"
#include "ui/catalogue.h"
#include "ui/controls/adaptive_sheet.h"
#include "ui/controls/amount_field.h"
#include "ui/controls/choice_pill.h"
#include "ui/controls/currency_picker.h"
#include "ui/controls/form_sheet.h"
#include "ui/controls/money_text.h"
#include "ui/controls/sheet_hint.h"
#include "ui/controls/text_field.h"
#include "ui/fonts.h"
#include "ui/forms/text_controller.h"
#include "ui/forms/unsaved_input.h"
#include "ui/icons.h"
#include "ui/kit_icons.h"
#include "ui/styled_label.h"
#include "ui/theme_scope.h"

#include <QAbstractButton>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include <algorithm>

namespace tarlex::customers {

namespace {

constexpr char32_t kGiveSubmitIcon = 0xE204; // wallet

// One choice of the kind group: a rounded box with a mark and the label, and the reason
// under it while it cannot be chosen.
class GiveChoiceRow final : public QAbstractButton {
public:
    // The look is settled here once: a row does not change its mark or border later, as
    // rebuildKinds replaces the rows after a choice. An empty reason adds no second line.
    GiveChoiceRow(const QString& label, const QString& reason, bool selected, bool enabled, QWidget* parent)
        : QAbstractButton(parent)
        , m_selected(selected)
    {
        setEnabled(enabled);
        setCheckable(true);
        setChecked(selected);
        // Exclusivity comes from m_kind and the rebuild, not from Qt's button groups.
        setAutoExclusive(false);
        setAccessibleName(label);
        setCursor(enabled ? Qt::PointingHandCursor : Qt::ArrowCursor);
        const ui::TarlexTheme& theme = ui::themeOf(parent);
        const QColor muted = theme.palette().mutedForeground;
        auto* row = new QHBoxLayout(this);
        row->setContentsMargins(12, 10, 12, 10);
        row->setSpacing(12);
        auto* mark = new ui::ChoiceMark(selected, this);
        // The mark and the labels let the mouse through, so a press on them lands on the button
        // itself and the whole box reacts as one target.
        mark->setAttribute(Qt::WA_TransparentForMouseEvents);
        row->addWidget(mark, 0, Qt::AlignTop);
        auto* lines = new QVBoxLayout();
        lines->setSpacing(2);
        QLabel* text = ui::plainTextLabel(
            label, enabled ? theme.text().bodyMedium : theme.text().bodyMedium.withColor(muted), this);
        text->setWordWrap(true);
        text->setAttribute(Qt::WA_TransparentForMouseEvents);
        lines->addWidget(text);
        if (!reason.isEmpty()) {
            QLabel* why
                = ui::plainTextLabel(reason, theme.text().bodySmall.withColor(theme.palette().warningForeground), this);
            why->setObjectName(QStringLiteral("give-cash-reason"));
            why->setWordWrap(true);
            why->setAttribute(Qt::WA_TransparentForMouseEvents);
            lines->addWidget(why);
        }
        row->addLayout(lines, 1);
        setMinimumHeight(48);
    }
    // Raises the height to at least 48 and leaves the layout's width alone.
    QSize sizeHint() const override { return layout()->sizeHint().expandedTo(QSize(0, 48)); }
    bool hasHeightForWidth() const override { return true; }
    // The wrapped labels need more height as the row gets narrower. A layout that needs 40 still
    // gets 48, one that needs 70 gets 70.
    int heightForWidth(int width) const override { return std::max(48, layout()->heightForWidth(width)); }

protected:
    // QAbstractButton leaves painting to its subclass, so the border is drawn here and the child
    // widgets supply the rest. It follows m_selected rather than isChecked(), which a click
    // toggles by itself.
    void paintEvent(QPaintEvent*) override
    {
        const ui::TarlexPalette& p = ui::paletteOf(this);
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const double width = m_selected ? 2 : 1;
        painter.setPen(QPen(m_selected ? p.primary : p.border, width));
        painter.setBrush(Qt::NoBrush);
        // The stroke is centred on its path, so the box is inset by half the pen: 1 for the
        // selected width of 2, 0.5 for the plain width of 1. Without that the outer half would be
        // clipped.
        painter.drawRoundedRect(QRectF(rect()).adjusted(width / 2, width / 2, -width / 2, -width / 2), 12, 12);
    }

private:
    bool m_selected;
};

} // namespace

// The first entry with the code wins. A result of 0 can therefore mean a settled account as well
// as a currency that is not in the list. The payment form uses this too.
int64_t balanceOf(const OrderedBalances& balances, const QString& code)
{
    for (const auto& [currency, amount] : balances) {
        if (currency == code)
            return amount;
    }
    return 0;
}

// The base class is initialised first and reads the front currency while the request is still
// whole; the move into m_request comes after. An empty currency list yields an empty code instead
// of reading past the vector.
GiveForm::GiveForm(GiveSheetRequest request, ui::SheetSubmit& submit, QWidget* parent)
    : BookingForm(request.currencies.empty() ? QString() : request.currencies.front(), parent)
    , m_request(std::move(request))
{
    setObjectName(QStringLiteral("give-form"));
    const AppLocalizations t = ui::catalogueOf(parent);
    const ui::TarlexTheme& theme = ui::themeOf(parent);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    addCurrencyPicker(column, m_request.currencies, m_request.labelOf);
    addAmount(column);
    column->addSpacing(16);
    column->addWidget(ui::plainTextLabel(
        t.customersGiveWhat(), theme.text().labelLarge.withColor(theme.palette().mutedForeground), this));
    column->addSpacing(8);
    // The host keeps its place in the column while its rows are swapped, so a rebuild does not
    // have to find the position again.
    m_kindsHost = new QWidget(this);
    auto* kinds = new QVBoxLayout(m_kindsHost);
    kinds->setContentsMargins(0, 0, 0, 0);
    kinds->setSpacing(8);
    column->addWidget(m_kindsHost);
    column->addSpacing(12);
    m_previewHost = new QWidget(this);
    auto* preview = new QVBoxLayout(m_previewHost);
    preview->setContentsMargins(0, 0, 0, 0);
    preview->setSpacing(8);
    column->addWidget(m_previewHost);
    column->addSpacing(16);
    m_note = bookingNoteField(this, QStringLiteral("give-note"));
    column->addWidget(m_note);
    column->addSpacing(12);
    addFailure(column);
    finishForm(
        submit, true, [this] { refreshPreview(); }, [this] { return asSheetValue(save()); });
    // The first fill comes last because both calls need what was made above: the hosts with their
    // layouts, the amount field and the failure line.
    rebuildKinds();
    refreshPreview();
    // A typed amount or a note with more than blanks counts as unsaved input. A changed kind or
    // currency alone does not.
    ui::declareUnsavedInput(*this, ui::unsaved_input::debtGiven,
        [this] { return typedAmount() > 0 || !m_note->text().trimmed().isEmpty(); });
}

// Replaces the choice rows to match m_kind. The hosts' layouts survive clearHost, as the new rows
// are added to them straight away.
void GiveForm::rebuildKinds()
{
    clearHost(m_kindsHost);
    const AppLocalizations t = ui::catalogueOf(this);
    struct Choice {
        QString kind;
        QString label;
        QString reason;
        bool enabled;
    };
    // The kind strings are data as well as names: the chosen one goes into the record, and the
    // rows' object names are built from them. Debt can be chosen at any time; cash is disabled and
    // shows its reason while a shift is needed.
    const Choice choices[] { { QStringLiteral("MANUAL_CHARGE"), t.customersGiveDebt(), {}, true },
        { QStringLiteral("CASH_OUT"), t.customersGiveCash(),
            m_request.cashNeedsShift ? t.customersGiveCashNeedsShift() : QString(), !m_request.cashNeedsShift } };
    for (const Choice& choice : choices) {
        auto* row = new GiveChoiceRow(choice.label, choice.reason, choice.kind == m_kind, choice.enabled, m_kindsHost);
        row->setObjectName(QStringLiteral("give-") + choice.kind);
        // The handler outlives this function's local array, so it captures its own copy of the
        // kind.
        const QString kind = choice.kind;
        connect(row, &QAbstractButton::clicked, this, [this, kind] { chooseKind(kind); });
        m_kindsHost->layout()->addWidget(row);
    }
    if (m_kind == QLatin1String("CASH_OUT") && !m_request.cashNeedsShift) {
        auto* hint = new ui::SheetHint(t.customersGiveCashHint(), ui::kSheetHintIcon, m_kindsHost);
        hint->setObjectName(QStringLiteral("give-cash-hint"));
        m_kindsHost->layout()->addWidget(hint);
    }
}

// Works in minor units and adds the typed amount to the balance in the chosen currency. With 5000
// owed and 2000 typed the preview goes from 5000 to 7000, and a limit of 6000 in that currency
// brings the warning line.
void GiveForm::refreshPreview()
{
    clearHost(m_previewHost);
    const int64_t amount = typedAmount();
    const int64_t before = balanceOf(m_request.balances, currency());
    const int64_t after = before + amount;
    m_previewHost->layout()->addWidget(ui::afterSavePreview(before, after, currency(), m_previewHost, m_shownAfter));
    // Stored after the preview is built, since the call above needs the previous value to fade
    // from. The currency is kept with it because the amount means nothing without one.
    m_shownAfter = ui::ShownBalance { after, currency() };
    // The limit is compared just in its own currency, with no conversion. Reaching it exactly does
    // not warn: 6000 against 6000 is silent, 6001 is not. With no amount typed the line stays
    // away, even for a customer who is already past the limit.
    if (amount > 0 && m_request.creditLimitMinor > 0 && currency() == m_request.limitCurrency
        && after > m_request.creditLimitMinor) {
        const ui::TarlexTheme& theme = ui::themeOf(this);
        const QColor warn = theme.palette().warningForeground;
        auto* line = new QWidget(m_previewHost);
        line->setObjectName(QStringLiteral("over-limit-warn"));
        auto* row = new QHBoxLayout(line);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(8);
        auto* icon = new QLabel(ui::iconText(ui::icons::triangleAlert.codePoint), line);
        icon->setFont(ui::iconFont(16));
        QPalette colours = icon->palette();
        colours.setColor(QPalette::WindowText, warn);
        icon->setPalette(colours);
        row->addWidget(icon);
        const QString limit
            = formatMoney(m_request.creditLimitMinor, m_request.limitCurrency, ui::moneyLocaleTag(this));
        QLabel* text = ui::plainTextLabel(
            ui::catalogueOf(this).customersOverLimitWarn(limit), theme.text().bodySmall.withColor(warn), line);
        text->setWordWrap(true);
        row->addWidget(text, 1);
        m_previewHost->layout()->addWidget(line);
    }
}

// The choice rows do not depend on the currency, so the preview is enough.
void GiveForm::currencyChanged()
{
    refreshPreview();
}

// The guard repeats the disabled state of the row, because this method is public and can be called
// without a click. An old failure is cleared as it may belong to the kind chosen before. The
// preview stays, since the kind does not enter the sum.
void GiveForm::chooseKind(const QString& kind)
{
    if (kind == QLatin1String("CASH_OUT") && m_request.cashNeedsShift)
        return;
    m_kind = kind;
    failure()->clear();
    rebuildKinds();
}

// Stops before booking when there is no positive amount. The credit limit is not tested here, so
// passing it does not hold the entry back.
std::optional<GiveRecord> GiveForm::save()
{
    const std::optional<int64_t> amount = positiveAmount();
    if (!amount)
        return std::nullopt;
    GiveRecord record;
    record.amountMinor = *amount;
    record.currency = currency();
    record.kind = m_kind;
    // A note of blanks counts as none, and record.note then keeps its default.
    const QString note = m_note->text().trimmed();
    if (!note.isEmpty())
        record.note = note;
    if (!book([&] { m_request.submit(record); }))
        return std::nullopt;
    return record;
}

ui::AdaptiveSheet* showGiveSheet(
    const QWidget* context, GiveSheetRequest request, std::function<void(std::optional<GiveRecord>)> done)
{
    // The title reads the customer's name before the request is moved into the builder below; the
    // other order would read a moved-from string.
    const AppLocalizations t = ui::catalogueOf(context);
    ui::FormSheetOptions options;
    options.title = t.customersGiveTitle(request.customerName);
    options.submitLabel = t.commonSave();
    options.submitIcon = kGiveSubmitIcon;
    // The lambda is mutable because it moves its captured request on into the form. The first call
    // uses the request up.
    options.builder = [request = std::move(request)](QWidget& parent, ui::SheetSubmit& submit) mutable {
        return new GiveForm(std::move(request), submit, &parent);
    };
    return showRecordSheet<GiveRecord>(context, std::move(options), std::move(done));
}

} // namespace tarlex::customers
