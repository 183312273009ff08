/*
 * Builds the form that records a customer's payment and opens it in a sheet. The form starts in a
 * currency with a debt where there is one, then fills three hosts: quick amounts, a balance
 * preview and payment methods. A change of currency refills the first two, a change of method the
 * third. A quick amount is written into the amount field, so it reaches save() by the same way as
 * a typed one, and save() passes the finished record to the request's submit action through
 * book().
 */
#include "features/customers/view/payment_sheet.h"

#include "core/money/format.h"
#include "core/sale/payment_methods.h"
#include "features/customers/face/detail_overview.h"
#include "features/customers/view/give_sheet.h"
#include "features/customers/view/sheet_support.h"
#include "l10n/labels.h"
#include "ui/catalogue.h"
#include "ui/controls/adaptive_sheet.h"
#include "ui/controls/amount_field.h"
#include "ui/controls/choice_pill.h"
#include "ui/controls/currency_picker.h"
#include "ui/controls/form_sheet.h"
#include "ui/controls/money_text.h"
#include "ui/controls/sheet_hint.h"
#include "ui/controls/text_field.h"
#include "ui/controls/wrap_layout.h"
#include "ui/forms/text_controller.h"
#include "ui/forms/unsaved_input.h"
#include "ui/kept_place.h"
#include "ui/styled_label.h"
#include "ui/theme_scope.h"

#include <QLabel>
#include <QVBoxLayout>

namespace tarlex::customers {

namespace {

constexpr char32_t kPaymentSubmitIcon = 0xE5B8; // hand-coins

// Pills flow into further lines with the wrapping layout; the preview stacks in a column. Either
// way the host has a layout, which the rebuild methods use without a check.
QWidget* paymentHost(QWidget* parent, bool wrap)
{
    auto* host = new QWidget(parent);
    if (wrap) {
        new ui::WrapLayout(host, 8, 8, Qt::AlignLeading);
    } else {
        auto* column = new QVBoxLayout(host);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(8);
    }
    return host;
}

// The currency the customer most likely pays in: the first one with a debt.
QString firstOwedCurrency(const PaymentSheetRequest& request)
{
    for (const QString& code : request.currencies) {
        if (balanceOf(request.balances, code) > 0)
            return code;
    }
    // With no balance above 0, credit included, the first offered currency is taken. An empty list
    // gives an empty code.
    return request.currencies.empty() ? QString() : request.currencies.front();
}

} // namespace

const std::vector<QString>& paymentMethodKeys()
{
    // Built on the first call and shared afterwards, so the returned reference stays valid. Its
    // order is the order of the method pills.
    static const std::vector<QString> keys = paymentMethodsOffered(PaymentOffer::accountPayment);
    return keys;
}

// Returns two round amounts in minor units. With 2 digits the scale is 100, giving 2500 and 5000,
// which read as 25.00 and 50.00. A currency without minor units takes the factor 1000 instead,
// giving 25000 and 50000.
std::pair<int64_t, int64_t> quickAmounts(const QString& currencyCode)
{
    const int digits = ui::minorUnitsOf(currencyCode);
    int64_t factor = 1;
    int64_t scale = 1;
    if (digits == 0) {
        factor = 1000;
    } else {
        for (int i = 0; i < digits; ++i)
            scale *= 10;
    }
    return { 25 * factor * scale, 50 * factor * scale };
}

// The starting currency is picked from the request before the request is moved into m_request, as
// the base class is initialised first.
PaymentForm::PaymentForm(PaymentSheetRequest request, ui::SheetSubmit& submit, QWidget* parent)
    : BookingForm(firstOwedCurrency(request), parent)
    , m_request(std::move(request))
{
    setObjectName(QStringLiteral("payment-form"));
    // Registered before the note field is made, hence the test of m_note inside the predicate.
    ui::declareUnsavedInput(*this, ui::unsaved_input::payment,
        [this] { return typedAmount() > 0 || (m_note && !m_note->text().trimmed().isEmpty()); });
    const AppLocalizations t = ui::catalogueOf(parent);
    const ui::TarlexTheme& theme = ui::themeOf(parent);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    addCurrencyPicker(column, m_request.currencies, m_request.labelOf);
    addAmount(column);
    column->addSpacing(12);
    m_chipsHost = paymentHost(this, true);
    m_chipsHost->setObjectName(QStringLiteral("payment-chips"));
    column->addWidget(m_chipsHost);
    column->addSpacing(12);
    m_previewHost = paymentHost(this, false);
    column->addWidget(m_previewHost);
    column->addSpacing(20);
    column->addWidget(ui::plainTextLabel(
        t.customersPaymentMethod(), theme.text().labelLarge.withColor(theme.palette().mutedForeground), this));
    column->addSpacing(8);
    m_methodsHost = paymentHost(this, true);
    m_methodsHost->setObjectName(QStringLiteral("payment-methods"));
    column->addWidget(m_methodsHost);
    column->addSpacing(20);
    m_note = bookingNoteField(this, QStringLiteral("payment-note"), t.customersPaymentNoteHint());
    column->addWidget(m_note);
    column->addSpacing(12);
    addFailure(column);
    finishForm(
        submit, true, [this] { refreshPreview(); }, [this] { return asSheetValue(save()); });
    // These fill the hosts for the first time and need the hosts and the amount field to exist.
    // The currency hook does not do it for the starting currency here.
    rebuildChips();
    rebuildMethods();
    refreshPreview();
}

// The amounts depend on both the currency and its debt. With 3000 open and 2 digits the chips are
// the full 3000 and 2500; 5000 is left out.
void PaymentForm::rebuildChips()
{
    clearHost(m_chipsHost);
    const AppLocalizations t = ui::catalogueOf(this);
    const QString tag = ui::moneyLocaleTag(this);
    auto chip = [&](const QString& key, const QString& label, int64_t amount) {
        auto* pill
            = new ui::KChoicePill({ .onTap = [this, amount] { setAmount(amount); }, .label = label }, m_chipsHost);
        pill->setObjectName(key);
        m_chipsHost->layout()->addWidget(pill);
    };
    const int64_t open = balanceOf(m_request.balances, currency());
    if (open > 0)
        chip(QStringLiteral("quick-all"), t.customersQuickAll(formatMoney(open, currency(), tag)), open);
    // On an open debt a one-tap amount stays below it: the full debt has its own chip, and a
    // tap should never book more than is owed. Without a debt the amounts stand as they are.
    const auto [first, second] = quickAmounts(currency());
    for (const int64_t amount : { first, second }) {
        // The comparison is strict, so a debt of exactly 2500 does not show that amount twice: the
        // full-debt chip covers it.
        if (open <= 0 || amount < open)
            chip(QStringLiteral("quick-") + QString::number(amount), formatMoney(amount, currency(), tag), amount);
    }
}

// Pills are made again so that exactly the one whose key equals m_method is marked. The key is
// captured by value because the handler outlives the loop.
void PaymentForm::rebuildMethods()
{
    clearHost(m_methodsHost);
    const AppLocalizations t = ui::catalogueOf(this);
    for (const QString& key : paymentMethodKeys()) {
        auto* pill = new ui::KChoicePill({ .selected = key == m_method,
                                             .onTap = [this, key] { chooseMethod(key); },
                                             .label = paymentMethodLabel(t, key),
                                             .exclusive = true },
            m_methodsHost);
        pill->setObjectName(QStringLiteral("method-") + key);
        m_methodsHost->layout()->addWidget(pill);
    }
}

// Subtracts the typed amount from the open balance. With 3000 open and 1000 typed the preview ends
// at 2000; with 30000 typed it ends at -27000, a credit, and the hint appears.
void PaymentForm::refreshPreview()
{
    clearHost(m_previewHost);
    const int64_t amount = typedAmount();
    const int64_t open = balanceOf(m_request.balances, currency());
    m_previewHost->layout()->addWidget(
        ui::afterSavePreview(open, open - amount, currency(), m_previewHost, m_shownAfter));
    // Replaced after the preview has been built from the old value, so the next one fades from
    // what is shown now.
    m_shownAfter = ui::ShownBalance { open - amount, currency() };
    // On an open debt the hint's place is kept while the amount stays within it: the hint that
    // comes with one digit too many moves nothing below (the methods, the note) under the pointer.
    if (open > 0) {
        auto* hint = new ui::SheetHint(ui::catalogueOf(this).customersOverpayHint(), ui::kSheetHintIcon, m_previewHost);
        hint->setObjectName(QStringLiteral("overpay-hint"));
        ui::keepPlaceWhileHidden(*hint);
        // Paying the debt exactly is not overpaying. The hint informs without blocking: save()
        // does not compare the amount with the debt.
        hint->setVisible(amount > open);
        m_previewHost->layout()->addWidget(hint);
    }
}

// Chips and preview both read the balance in the new currency. The methods are the same for any
// currency and stay.
void PaymentForm::currencyChanged()
{
    rebuildChips();
    refreshPreview();
}

// The key is taken as given; one outside paymentMethodKeys() would leave no pill marked.
void PaymentForm::chooseMethod(const QString& key)
{
    m_method = key;
    rebuildMethods();
}

void PaymentForm::setAmount(int64_t amountMinor)
{
    // Converts minor units to input text in the current currency, so the amount must belong to
    // that currency. The chips meet this because they are rebuilt when it changes.
    setAmountText(ui::amountToInput(amountMinor, currency()));
}

// Gives nothing back when the amount is not positive or the booking does not succeed, and the
// record just after book() accepts it.
std::optional<PaymentRecord> PaymentForm::save()
{
    const std::optional<int64_t> amount = positiveAmount();
    if (!amount)
        return std::nullopt;
    PaymentRecord record;
    record.amountMinor = *amount;
    record.currency = currency();
    record.methodKey = m_method;
    // The note is trimmed first, so blanks alone leave record.note at its default.
    const QString note = m_note->text().trimmed();
    if (!note.isEmpty())
        record.note = note;
    if (!book([&] { m_request.submit(record); }))
        return std::nullopt;
    return record;
}

ui::AdaptiveSheet* showPaymentSheet(
    const QWidget* context, PaymentSheetRequest request, std::function<void(std::optional<PaymentRecord>)> done)
{
    const AppLocalizations t = ui::catalogueOf(context);
    ui::FormSheetOptions options;
    // Uses the customer's name while the request is still here; the capture below moves it away.
    options.title = t.customersReceiveTitle(request.customerName);
    options.submitLabel = t.commonSave();
    options.submitIcon = kPaymentSubmitIcon;
    // Moving the request out of the capture needs a mutable lambda, and the first form built takes
    // it.
    options.builder = [request = std::move(request)](QWidget& parent, ui::SheetSubmit& submit) mutable {
        return new PaymentForm(std::move(request), submit, &parent);
    };
    return showRecordSheet<PaymentRecord>(context, std::move(options), std::move(done));
}

} // namespace tarlex::customers
