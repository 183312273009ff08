/*
 * Carries a booking sheet from a typed amount to a booking or a failure text. A form derived from
 * BookingForm adds its rows in its constructor and ends with finishForm, which makes the amount
 * field and hands the save action to the frame. The typed text sits in a controller owned by the
 * form, so a currency change can replace the field while the edit handling stays connected. Submit
 * actions go through runBooking, which turns an exception into a line in SheetFailure.
 */
#include "features/customers/view/sheet_support.h"

#include "core/errors.h"
#include "features/customers/flow/account_writes.h"
#include "ui/body_swap.h"
#include "ui/catalogue.h"
#include "ui/controls/adaptive_sheet.h"
#include "ui/controls/amount_field.h"
#include "ui/controls/currency_picker.h"
#include "ui/controls/state_views.h"
#include "ui/controls/text_field.h"
#include "ui/forms/text_controller.h"
#include "ui/icons.h"

#include <QPushButton>
#include <QVBoxLayout>

namespace tarlex::customers {

ui::KTextField* bookingNoteField(QWidget* form, const QString& objectName, const QString& hint)
{
    ui::KTextFieldOptions note;
    note.label = ui::catalogueOf(form).commonNote();
    note.hint = hint;
    note.optional = true;
    note.textInputAction = ui::TextInputAction::done;
    note.chain = false;
    note.onSubmitted = [form](const QString&) { pressFormSave(form); };
    auto* field = new ui::KTextField(std::move(note), form);
    field->setObjectName(objectName);
    return field;
}

// Walks up from `form` to the nearest AdaptiveSheet and stops there, even when that sheet has no
// such button. click() does nothing on a disabled button, so the done key cannot save while the
// button is off.
void pressFormSave(QWidget* form)
{
    for (QWidget* at = form; at; at = at->parentWidget()) {
        if (auto* sheet = qobject_cast<ui::AdaptiveSheet*>(at)) {
            if (auto* save = sheet->findChild<QPushButton*>(QStringLiteral("form-save")))
                save->click();
            return;
        }
    }
}

// Rethrows the stored exception to sort it by type, so `error` must hold one. A StateError with
// another message leaves the try block and gets the generic text.
QString bookingFailureText(const QWidget* context, const std::exception_ptr& error)
{
    const AppLocalizations t = ui::catalogueOf(context);
    try {
        std::rethrow_exception(error);
    } catch (const StateError& e) {
        if (e.message() == kNoOpenShift)
            return t.customersGiveCashNeedsShift();
    } catch (...) {
    }
    return t.commonErrorGeneric();
}

SheetFailure::SheetFailure(QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("sheet-failure"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    setVisible(false);
}

void SheetFailure::showText(const QString& text)
{
    // Drops the earlier note first, so that two failures in a row leave one line.
    clear();
    m_text = text;
    auto* note = new ui::DangerNote(ui::icons::circleAlert.codePoint, text, this);
    note->setObjectName(QStringLiteral("sheet-failure-note"));
    layout()->addWidget(note);
    m_note = note;
    setVisible(true);
}

void SheetFailure::clear()
{
    m_text.clear();
    if (m_note) {
        ui::retireWidget(m_note);
        m_note = nullptr;
    }
    setVisible(false);
}

// Catches whatever `submit` throws, so nothing reaches the caller but the false. With `failure`
// null the result is the same and no text is shown.
bool runBooking(SheetFailure* failure, const std::function<void()>& submit)
{
    try {
        submit();
    } catch (...) {
        if (failure)
            failure->showText(bookingFailureText(failure, std::current_exception()));
        return false;
    }
    if (failure)
        failure->clear();
    return true;
}

void clearHost(QWidget* host)
{
    ui::clearLayout(*host->layout());
}

BookingForm::BookingForm(QString currency, QWidget* parent)
    : QWidget(parent)
    , m_currency(std::move(currency))
    , m_amountText(new ui::TextController({}, this))
{
}

ui::KTextField* BookingForm::amountField() const
{
    return m_amount ? m_amount->field() : nullptr;
}

void BookingForm::addCurrencyPicker(
    QVBoxLayout* column, const std::vector<QString>& codes, const std::function<QString(const QString&)>& labelOf)
{
    column->addWidget(new ui::CurrencyPicker({ .codes = codes,
                                                 .selected = m_currency,
                                                 .onSelect = [this](const QString& code) { chooseCurrency(code); },
                                                 .labelOf = labelOf,
                                                 .caption = ui::catalogueOf(this).commonCurrency() },
        this));
    if (codes.size() >= 2)
        column->addSpacing(16);
}

// Only reserves the place in the column: the field also depends on m_enterSaves, which finishForm
// sets.
void BookingForm::addAmount(QVBoxLayout* column)
{
    m_amountHost = new QWidget(this);
    auto* host = new QVBoxLayout(m_amountHost);
    host->setContentsMargins(0, 0, 0, 0);
    column->addWidget(m_amountHost);
}

void BookingForm::addFailure(QVBoxLayout* column)
{
    m_failure = new SheetFailure(this);
    column->addWidget(m_failure);
}

// addAmount and addFailure must come first, as this fills the amount host and its edit handler
// uses the failure line. The handler hangs on the controller, so one connection serves each later
// field too.
void BookingForm::finishForm(ui::SheetSubmit& submit, bool enterSaves, std::function<void()> edited,
    std::function<std::optional<QVariant>()> save)
{
    m_enterSaves = enterSaves;
    connect(m_amountText, &ui::TextController::textChanged, this, [this, edited = std::move(edited)] {
        clearAmountError();
        m_failure->clear();
        if (edited)
            edited();
    });
    rebuildAmount();
    submit.setAction(std::move(save));
}

void BookingForm::rebuildAmount()
{
    clearHost(m_amountHost);
    ui::AmountFieldOptions options { .controller = m_amountText,
        .currencyCode = m_currency,
        .label = ui::catalogueOf(this).commonAmount(),
        .autofocus = true };
    if (m_enterSaves)
        options.onSubmit = [this] { pressFormSave(this); };
    m_amount = new ui::AmountField(std::move(options), m_amountHost);
    m_amountHost->layout()->addWidget(m_amount);
}

void BookingForm::chooseCurrency(const QString& code)
{
    if (code == m_currency)
        return;
    // Set before the text is cleared, because clearing can run the form's `edited` handler, which
    // would otherwise read the amount in the old currency. currencyChanged comes last, when
    // amountField() is already the new field.
    m_currency = code;
    m_amountText->setText({});
    rebuildAmount();
    currencyChanged();
}

int64_t BookingForm::typedAmount() const
{
    return ui::readAmount(m_amountText->text(), m_currency);
}

// Zero counts as missing: 0 sets the error and gives none, 1 removes the error and is returned.
std::optional<int64_t> BookingForm::positiveAmount()
{
    const int64_t amount = typedAmount();
    m_amount->field()->setErrorText(amount > 0 ? QString() : ui::catalogueOf(this).customersAmountPositive());
    if (amount <= 0)
        return std::nullopt;
    return amount;
}

void BookingForm::setAmountText(const QString& text)
{
    m_amountText->setText(text);
    // Cleared here too, so that the error goes without relying on a change signal from the
    // controller.
    clearAmountError();
}

void BookingForm::clearAmountError()
{
    if (m_amount)
        m_amount->field()->setErrorText({});
}

} // namespace tarlex::customers
