/*
 * Carries out what the user picks on a customer's account. Each action first takes a fresh
 * snapshot through data() and stops quietly if there is none or the screen is gone, except
 * print(), which needs only the customer id. The sheet actions fill a request from the snapshot
 * and give it a function that writes through the customer ports, plus a callback that shows a
 * notice when a result comes back. Work that finishes later holds the screen in a QPointer and
 * tests it before touching any widget.
 */
#include "features/customers/view/customer_detail_actions.h"

#include "core/format/phone.h"
#include "core/state/provider_container.h"
#include "core/time/app_clock.h"
#include "data/db/app_database.h"
#include "data/providers/customer_providers.h"
#include "data/providers/data_providers.h"
#include "features/customers/face/customer_chrome.h"
#include "features/customers/face/customer_texts.h"
#include "features/customers/flow/account_writes.h"
#include "features/customers/flow/customer_writes.h"
#include "features/customers/state/accounts_features.h"
#include "features/customers/state/customer_ports.h"
#include "features/customers/view/correction_sheet.h"
#include "features/customers/view/customer_form_sheet.h"
#include "features/customers/view/give_sheet.h"
#include "features/customers/view/payment_sheet.h"
#include "services/print_service/print_service.h"
#include "services/print_service/print_service_providers.h"
#include "ui/catalogue.h"
#include "ui/controls/money_text.h"

namespace tarlex::customers {

CustomerDetailActions::CustomerDetailActions(state::ProviderContainer& container, QWidget& screen, QString customerId,
    std::function<std::optional<QRect>()> menuRect)
    : m_container(container)
    , m_screen(&screen)
    , m_customerId(std::move(customerId))
    , m_menuRect(std::move(menuRect))
{
}

// Gives nullopt while the provider has no value to offer. The value is returned as a copy, so an
// action keeps working on one consistent snapshot even if the provider changes meanwhile.
std::optional<CustomerDetailData> CustomerDetailActions::data() const
{
    const auto value = m_container.read(customerDetailProvider(m_customerId));
    if (!value.hasValue())
        return std::nullopt;
    return value.value();
}

// Without a screen there is no locale to ask for, so Arabic is used.
QString CustomerDetailActions::languageTag() const
{
    return m_screen ? ui::moneyLocaleTag(m_screen) : QStringLiteral("ar");
}

// The returned function owns copies of the environment and the language tag, so a sheet can go on
// calling it after the snapshot it came from is gone. A language change while the sheet is open
// does not reach it.
std::function<QString(const QString&)> CustomerDetailActions::labeler(const CustomersEnv& env) const
{
    return [env, language = languageTag()](const QString& code) { return env.currencyLabel(code, language); };
}

// The result arrives by callback, possibly after the screen has closed. self is a raw pointer to
// an object the screen owns, so it may be used only after the screen pointer has been found alive.
void CustomerDetailActions::print()
{
    QPointer<QWidget> screen = m_screen;
    CustomerDetailActions* self = this;
    m_container.read(printServiceProvider)->printCustomerStatement(m_customerId, [screen, self](PrintResult result) {
        if (!screen)
            return;
        const AppLocalizations t = ui::catalogueOf(screen);
        switch (result.outcome) {
        case PrintOutcome::printed:
            ui::showCustomerMessage(screen, t.customersPrintSent(), ui::NoticeKind::success);
            break;
        case PrintOutcome::noPrinter:
            // The notice offers sharing as its action. The button can be pressed much later, so
            // the screen is tested once more before self is used.
            ui::showCustomerMessage(
                screen, t.customersNoPrinter(), ui::NoticeKind::info, t.customersShareInstead(), [screen, self] {
                    if (screen)
                        self->share();
                });
            break;
        case PrintOutcome::failed:
            ui::showCustomerMessage(screen, t.customersPrintFailed(), ui::NoticeKind::error);
            break;
        // Neither of these outcomes shows a notice.
        case PrintOutcome::shared:
        case PrintOutcome::cancelled:
            break;
        }
    });
}

// Sends the statement as plain text. The entries are loaded straight from the database,
// independent of the journal page on show, while the balances and customer come from the snapshot.
void CustomerDetailActions::share()
{
    const std::optional<CustomerDetailData> detail = data();
    if (!detail || !m_screen)
        return;
    // One load of at most a statement's worth of entries; the page's total goes along with them,
    // so the text builder has both the entries and the full count.
    const LedgerPage page
        = loadLedgerPage(m_container.read(appDatabaseProvider)->db(), m_customerId, ui::kStatementEntries, 1);
    const AppLocalizations t = ui::catalogueOf(m_screen);
    ui::StatementInput input;
    input.balances = detail->balances;
    input.customer = detail->customer;
    input.orderNumbers = page.orderNumbers;
    input.localeTag = languageTag();
    input.now = m_container.read(appClockProvider)->now();
    input.primaryCurrency = detail->env.primaryCode();
    input.storeName = detail->env.store.name;
    input.storeTimeZone = detail->env.timeZone();
    input.entries = page.entries;
    input.total = page.total;
    const QString text = ui::buildStatementText(t, input);
    // The share call gets an empty rectangle when there is no menu button to anchor to.
    const QRect anchor = m_menuRect ? m_menuRect().value_or(QRect()) : QRect();
    const ui::ShareResult shared = m_container.read(customerLinksProvider)
                                       ->shareText(text, anchor, t.customersStatementTitle(detail->customer.name));
    // Copied, the text waits on the clipboard: the user is told so, or nothing seems to happen.
    if (shared == ui::ShareResult::copied)
        ui::showCustomerMessage(m_screen, t.commonCopied(), ui::NoticeKind::success);
    else if (shared == ui::ShareResult::failed)
        ui::showCustomerMessage(m_screen, t.customersOpenFailed(), ui::NoticeKind::error);
}

// Does nothing without a phone number; a notice appears only if the link service reports failure.
void CustomerDetailActions::call()
{
    const std::optional<CustomerDetailData> detail = data();
    if (!detail || !detail->customer.phone || !m_screen)
        return;
    if (!m_container.read(customerLinksProvider)->call(*detail->customer.phone))
        ui::showCustomerMessage(m_screen, ui::catalogueOf(m_screen).customersOpenFailed(), ui::NoticeKind::error);
}

void CustomerDetailActions::whatsApp()
{
    const std::optional<CustomerDetailData> detail = data();
    if (!detail || !m_screen)
        return;
    // Stops here if no usable number can be made from the phone. The detail screen applies the
    // same test before it offers the action.
    const std::optional<QString> digits = whatsappNumber(detail->customer.phone);
    if (!digits)
        return;
    // Only positive balances are debts to remind about. With 500 in one currency and -200 in
    // another, the reminder names just the 500.
    OrderedBalances owed;
    for (const auto& [currency, amount] : detail->balances) {
        if (amount > 0)
            owed.emplace_back(currency, amount);
    }
    const AppLocalizations t = ui::catalogueOf(m_screen);
    // Stays nullopt when nothing is owed, so the chat is opened without a prepared reminder.
    std::optional<QString> text;
    if (!owed.empty())
        text = ui::buildReminderText(t, owed, languageTag(), detail->customer.name);
    if (!m_container.read(customerLinksProvider)->whatsapp(*digits, text))
        ui::showCustomerMessage(m_screen, t.customersOpenFailed(), ui::NoticeKind::error);
}

// Opens the payment sheet with the balances, the currencies to choose from and a function that
// books the payment.
void CustomerDetailActions::pay()
{
    const std::optional<CustomerDetailData> detail = data();
    if (!detail || !m_screen)
        return;
    // debtCurrencies wants the Balances container, while the sheet takes the ordered list as it
    // stands in the snapshot.
    Balances balances(detail->balances.begin(), detail->balances.end());
    PaymentSheetRequest request;
    request.balances = detail->balances;
    request.currencies = detail->env.debtCurrencies(balances);
    request.labelOf = labeler(detail->env);
    request.customerName = detail->customer.name;
    state::ProviderContainer* container = &m_container;
    const QString id = m_customerId;
    // Captures the container and the id instead of this, so booking does not depend on this
    // object. The ports are fetched at the moment of booking, not when the sheet opens; the
    // container itself must outlive the sheet.
    request.submit = [container, id](const PaymentRecord& record) {
        CustomerAccountWrites(customerPortsOf(*container)).pay(id, record);
    };
    QPointer<QWidget> screen = m_screen;
    const QString name = detail->customer.name;
    // An empty record means nothing was booked, so no notice is shown.
    showPaymentSheet(m_screen, std::move(request), [screen, name](std::optional<PaymentRecord> record) {
        if (screen && record)
            ui::showCustomerMessage(
                screen, ui::catalogueOf(screen).customersPaymentBooked(name), ui::NoticeKind::success);
    });
}

void CustomerDetailActions::give()
{
    const std::optional<CustomerDetailData> detail = data();
    if (!detail || !m_screen)
        return;
    Balances balances(detail->balances.begin(), detail->balances.end());
    GiveSheetRequest request;
    request.balances = detail->balances;
    // Asked once as the sheet opens; the form works with this answer for as long as it is up.
    request.cashNeedsShift = CustomerAccountWrites(customerPortsOf(m_container)).cashNeedsShift();
    request.currencies = detail->env.debtCurrencies(balances);
    request.labelOf = labeler(detail->env);
    request.customerName = detail->customer.name;
    // A customer without a limit currency of their own is measured in the store's primary
    // currency. The limit itself is passed on as it is, whether or not one is set.
    request.limitCurrency = detail->customer.creditLimitCurrency.value_or(detail->env.primaryCode());
    request.creditLimitMinor = detail->customer.creditLimitMinor;
    state::ProviderContainer* container = &m_container;
    const QString id = m_customerId;
    request.submit = [container, id](const GiveRecord& record) {
        CustomerAccountWrites(customerPortsOf(*container)).give(id, record);
    };
    QPointer<QWidget> screen = m_screen;
    const QString name = detail->customer.name;
    showGiveSheet(m_screen, std::move(request), [screen, name](std::optional<GiveRecord> record) {
        if (screen && record)
            ui::showCustomerMessage(screen, ui::catalogueOf(screen).customersGiveBooked(name), ui::NoticeKind::success);
    });
}

// Serves both the ordinary correction and the opening balance. The mode decides the form's rules
// and, after booking, the wording of the notice; the write goes through the same function for
// both.
void CustomerDetailActions::correct(CorrectionMode mode)
{
    const std::optional<CustomerDetailData> detail = data();
    if (!detail || !m_screen)
        return;
    Balances balances(detail->balances.begin(), detail->balances.end());
    CorrectionSheetRequest request;
    request.currencies = detail->env.debtCurrencies(balances);
    request.labelOf = labeler(detail->env);
    request.mode = mode;
    state::ProviderContainer* container = &m_container;
    const QString id = m_customerId;
    request.submit = [container, id](const CorrectionRecord& record) {
        CustomerAccountWrites(customerPortsOf(*container)).correct(id, record);
    };
    QPointer<QWidget> screen = m_screen;
    // The mode is captured by value, because this runs after correct() has returned.
    showCorrectionSheet(m_screen, std::move(request), [screen, mode](std::optional<CorrectionRecord> record) {
        if (!screen || !record)
            return;
        const AppLocalizations t = ui::catalogueOf(screen);
        ui::showCustomerMessage(screen,
            mode == CorrectionMode::opening ? t.customersOpeningBooked() : t.customersCorrectionBooked(),
            ui::NoticeKind::success);
    });
}

void CustomerDetailActions::edit()
{
    const std::optional<CustomerDetailData> detail = data();
    if (!detail || !m_screen)
        return;
    std::vector<CustomerStatusRow> statuses = customerStatusesNow(m_container);
    const CustomerWrites writes(customerPortsOf(m_container));
    CustomerFormRequest request;
    // No balances are passed here, unlike in the other sheets; the customer's limit currency is
    // handed over instead, so the form can take it into account.
    request.currencies = detail->env.debtCurrencies({}, detail->customer.creditLimitCurrency);
    request.labelOf = labeler(detail->env);
    // Holds its own copy of the writer, so saving needs neither this object nor the local variable
    // above.
    request.save = [writes](const CustomerDraft& draft) { return writes.save(draft); };
    request.primaryCurrency = detail->env.primaryCode();
    request.statuses = std::move(statuses);
    // Passing the present customer makes this an edit of that customer.
    request.existing = detail->customer;
    QPointer<QWidget> screen = m_screen;
    // An id comes back only when the form was saved.
    showCustomerFormSheet(m_screen, std::move(request), [screen](std::optional<QString> id) {
        if (screen && id)
            ui::showCustomerMessage(screen, ui::catalogueOf(screen).commonSaved(), ui::NoticeKind::success);
    });
}

} // namespace tarlex::customers
