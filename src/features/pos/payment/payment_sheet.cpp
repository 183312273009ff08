/*
 * Takes the payment for a cart or a table bill, books it and then shows the success view in the
 * same widget. Keys, pad, tiles and chips mostly go through update(), which replaces the session
 * value m_s and redraws the form from the fields. confirm() books, and booked() runs the follow-up
 * steps and sets m_result, which swaps the form for the success view. update() and the mode
 * methods refuse changes while m_busy or m_result is set. On compact windows the confirm button
 * sits outside the sheet and follows a shared dock.
 */
#include "features/pos/payment/payment_sheet.h"

#include "app_state/timer/app_timer.h"
#include "core/customers/ledger.h"
#include "core/i18n_field.h"
#include "core/money/currency.h"
#include "core/money/input.h"
#include "core/state/provider_container.h"
#include "data/providers/data_providers.h"
#include "features/pos/dialogs/pos_scoped.h"
#include "features/pos/payment/payment_controls.h"
#include "features/pos/payment/payment_sheet_services.h"
#include "features/pos/state/after_sale_error.h"
#include "features/pos/state/kitchen_pending.h"
#include "features/pos/state/pos_cart_controller.h"
#include "features/pos/state/pos_providers.h"
#include "features/pos/state/sale_draft_builder.h"
#include "features/pos/state/table_bill_drafts.h"
#include "features/printing/print_outcome_notice.h"
#include "l10n/gen/app_localizations.h"
#include "services/print_service/print_service_providers.h"
#include "services/sync/sync_status.h"
#include "ui/catalogue.h"
#include "ui/controls/adaptive_sheet.h"
#include "ui/controls/app_button.h"
#include "ui/controls/money_text.h"
#include "ui/controls/num_pad.h"
#include "ui/provider_subscriber.h"
#include "ui/responsive.h"
#include "ui/styled_label.h"
#include "ui/theme_scope.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <memory>
#include <set>

namespace tarlex::pos {

namespace {

// Longest gap between two keys that still counts as one burst: 30000 microseconds, so a key after
// 25 ms continues the burst and one after 40 ms starts a new one.
constexpr std::chrono::microseconds kPayBurstGap { 30000 };
// Width from which the form has two columns: 719 gives the narrow form, 720 the wide one.
constexpr int kPayWideFrom = 720;
constexpr char32_t kPayCloseIcon = 0xE1B2; // x

QLabel* payCaption(const QString& text, const ui::TarlexTextStyle& style, QWidget* parent)
{
    QLabel* label = ui::plainTextLabel(text, style, parent);
    label->setWordWrap(true);
    return label;
}

// Keeps the keyboard on the sheet: its controls answer taps, never the focus.
void payWithoutFocus(QWidget* root)
{
    // The search covers the whole subtree, nested buttons included, but not controls added
    // afterwards, so this must run once the form is complete. A button that took the focus would
    // keep digits from keyPressEvent().
    for (QWidget* child : root->findChildren<QWidget*>()) {
        child->setFocusPolicy(Qt::NoFocus);
    }
}

} // namespace

// Shared by the form and the dock, so both buttons look alike and carry the same object name.
// Callers pass an empty onPressed while canConfirm() is false.
ui::AppButton* paymentConfirmButton(bool busy, std::function<void()> onPressed, QWidget* parent)
{
    const AppLocalizations texts = ui::catalogueOf(parent);
    auto* button = new ui::AppButton({ .label = busy ? texts.posBooking() : texts.uiSgCompleteSale(),
                                         .onPressed = std::move(onPressed),
                                         .size = ui::AppButtonSize::pos,
                                         .busy = busy,
                                         .expand = true },
        parent);
    button->setObjectName(QStringLiteral("pos-confirm"));
    button->setFixedHeight(64);
    button->setFocusPolicy(Qt::NoFocus);
    return button;
}

// The session opened in the initializer list is a placeholder with a total of 0; the body replaces
// it once mode, tax and cart total are known. A request without a cart gets an empty one, which
// canConfirm() refuses to book.
PaymentSheet::PaymentSheet(state::ProviderContainer& container, PaymentRequest request, PaymentDock* dock,
    std::function<void(std::optional<SaleResult>)> finish, QWidget* parent)
    : QWidget(parent)
    , m_container(container)
    , m_timers(container.read(app_state::timerFactoryProvider))
    , m_request(std::move(request))
    , m_dock(dock)
    , m_finish(std::move(finish))
    , m_s(PaymentSession::open(*container.read(appClockProvider), CashRoundingMode::up, 0, m_request.setup.currency,
          std::nullopt, std::nullopt, 0))
    , m_cart(m_request.cart ? m_request.cart : PosCart::empty())
{
    setObjectName(QStringLiteral("pos-payment-sheet"));
    setFocusPolicy(Qt::StrongFocus);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    if (m_request.table) {
        // The rounds this bill covers. confirm() sends them with the settlement, and
        // reloadTableBill() replaces them when the bill has changed.
        m_roundIds = m_request.table->roundIds;
    }
    // A request for debt falls back to cash when the setup has credit switched off.
    const bool startOnCredit = m_request.method == u"debt" && creditOn();
    m_mode = startOnCredit ? PayMode::debt : PayMode::cash;
    const PosTax payTax = tax();
    m_s = openSession(
        m_cart->totals(&payTax).totalMinor, startOnCredit ? QStringLiteral("debt") : QStringLiteral("cash"));
    // Comes after the choice of method, so an exact request wins: with method debt and exact both
    // set, the sheet opens in cash mode with the exact amount.
    if (m_request.exact) {
        m_mode = PayMode::cash;
        m_s = m_s.exactCash(*m_container.read(appClockProvider));
    }
    m_subscriber = new ui::ProviderSubscriber(
        m_container, [this] { refresh(); }, this);
    // The success view shows the count of pending kitchen tickets, so a change there has to reach
    // refresh().
    m_subscriber->watch(kitchenPendingProvider);
    loadBalance();
    // The parent's width serves as a first guess for the form; resizeEvent() corrects it when the
    // sheet's own width falls on the other side of the limit.
    if (parent && parent->width() > 0) {
        m_wide = parent->width() >= kPayWideFrom;
    }
    rebuild();
    // On a compact screen the only confirm button is the docked one: it must be there from
    // the start, not only after the first change of the sheet.
    syncDock();
}

PaymentSheet::~PaymentSheet() = default;

bool PaymentSheet::creditOn() const
{
    return m_request.setup.creditEnabled();
}

// Once a customer's credit limit is exceeded, these two roles may still confirm; for other roles
// canConfirm() stays false even if the session's override is set.
bool PaymentSheet::mayOverride() const
{
    return m_request.user.role == u"OWNER" || m_request.user.role == u"MANAGER";
}

// A table bill brings its own tax, which takes the place of the setup's. The total shown and the
// draft booked must use the same one, or the amount asked for would differ from the amount stored.
PosTax PaymentSheet::tax() const
{
    return m_request.table ? m_request.table->tax : m_request.setup.tax();
}

// Rate and secondary currency are passed together or not at all: a rate without a currency, or a
// currency without a rate, opens the session with neither.
PaymentSession PaymentSheet::openSession(int64_t total, const QString& method) const
{
    const PosSetup& setup = m_request.setup;
    const bool rated = setup.rate.has_value() && setup.secondary.has_value();
    return PaymentSession::open(*m_container.read(appClockProvider), setup.cashRoundingMode(),
        setup.store.cashRoundingStep, setup.currency,
        rated ? std::optional<int64_t>(setup.rate->rateMicros) : std::nullopt, rated ? setup.secondary : std::nullopt,
        total, method);
}

// Tells whether typed digits have an amount to go to. A debt tender has none. In the simple view
// that leaves cash in cash mode, in the advanced view whichever other tender is active. True also
// means that there is an active tender, which buildDetails() relies on.
bool PaymentSheet::typing() const
{
    const std::optional<TenderEntry> active = m_s.active();
    if (!active || active->isDebt()) {
        return false;
    }
    return m_advanced || (m_mode == PayMode::cash && active->isCash());
}

// An empty answer means that there is no limit to check, not that a limit is kept: no customer,
// nothing left on credit, a limit of 0 or less, or a limit in another currency, which cannot be
// compared with the amounts here.
std::optional<CreditCheck> PaymentSheet::credit() const
{
    if (!m_cart->customer) {
        return std::nullopt;
    }
    const Settlement settlement = m_s.settlement();
    const PosCustomerRef& customer = *m_cart->customer;
    if (settlement.debtMinor <= 0 || customer.creditLimitMinor <= 0) {
        return std::nullopt;
    }
    if (customer.creditLimitCurrency && *customer.creditLimitCurrency != m_request.setup.currency) {
        return std::nullopt;
    }
    return checkCredit(m_balance.value_or(0), settlement.debtMinor, customer.creditLimitMinor);
}

// The common gate for booking. The form's button, the dock and confirm() itself ask it, so Enter
// cannot book what the button refuses.
bool PaymentSheet::canConfirm() const
{
    if (m_busy || m_result) {
        return false;
    }
    if (m_cart->lines.empty()) {
        return false;
    }
    // buildNotices() shows a warning for this same condition, so the cashier sees why confirming
    // is not possible.
    if (m_s.changeWithoutCash()) {
        return false;
    }
    const Settlement settlement = m_s.settlement();
    // A fully covered payment passes without a look at customer or limit. The checks below concern
    // a remainder left on credit, which needs a customer who owes it.
    if (settlement.plan.complete) {
        return true;
    }
    if (!(settlement.onCredit && m_cart->customer)) {
        return false;
    }
    const std::optional<CreditCheck> check = credit();
    if (!check || !check->over) {
        return true;
    }
    // Over the limit both are needed, the role and the switch set in this session. An owner who
    // has not set it is refused, and so is another role with the switch on.
    return mayOverride() && m_s.creditOverride();
}

// Keeps two cases apart: an empty m_balance means no customer or a failed read, while 0 means that
// the customer has no entry in the sale's currency. Balances in other currencies are ignored, not
// converted.
void PaymentSheet::loadBalance()
{
    if (!m_cart->customer) {
        m_balance = std::nullopt;
        return;
    }
    const QString customerId = m_cart->customer->id;
    try {
        const std::map<QString, int64_t> balances = m_container.read(paymentBookingProvider).balanceOf(customerId);
        if (!m_cart->customer || m_cart->customer->id != customerId) {
            return;
        }
        const auto found = balances.find(m_request.setup.currency);
        m_balance = found == balances.end() ? 0 : found->second;
    } catch (const std::exception&) {
        // Unknown: the credit check counts from 0, as for a new customer.
        m_balance = std::nullopt;
    }
}

// The usual path for the cashier's edits. The change receives the present session and returns the
// next one. Messages about a failed booking or a dropped scan belong to the state before the edit
// and go away with it. m_noRounds may stay set, since buildNotices() looks at it together with
// m_failed and confirm() clears it.
void PaymentSheet::update(const std::function<PaymentSession(const PaymentSession&)>& change)
{
    if (m_busy || m_result) {
        return;
    }
    m_s = change(m_s);
    m_failed = false;
    m_unknownNames.reset();
    m_scanDropped = false;
    refresh();
}

// Picks one of the simple ways to pay and has the session rewritten to match, so amounts entered
// before are replaced. It also leaves the advanced view and discards its snapshot, because the
// chosen mode takes the place of both.
void PaymentSheet::chooseMode(PayMode mode)
{
    if (m_busy || m_result || (mode == PayMode::debt && !creditOn())) {
        return;
    }
    m_mode = mode;
    m_advanced = false;
    m_beforeAdvanced.reset();
    const std::shared_ptr<AppClock> clock = m_container.read(appClockProvider);
    const QString provider = m_provider;
    update([clock, mode, provider](const PaymentSession& s) {
        switch (mode) {
        case PayMode::cash:
            return s.exactCash(*clock);
        case PayMode::electronic:
            return s.electronicOnly(*clock, provider);
        case PayMode::debt:
            return s.creditOnly(*clock);
        }
        return s;
    });
}

// Books the whole amount as cash in one step. chooseMode() changes the session before it returns,
// so confirm() checks and books the exact amount, not whatever had been typed.
void PaymentSheet::payExact()
{
    if (m_busy || m_result) {
        return;
    }
    chooseMode(PayMode::cash);
    confirm();
}

// Unlike payExact() this does not confirm: the sheet stays open so that customer, balance and
// limit can be looked at first. Without a customer the picker opens at once.
void PaymentSheet::payOnCredit()
{
    if (m_busy || m_result || !creditOn()) {
        return;
    }
    chooseMode(PayMode::debt);
    if (!m_cart->customer) {
        chooseCustomer();
    }
}

void PaymentSheet::chooseCustomer()
{
    const PaymentCustomerPicker picker = m_container.read(paymentCustomerPickerProvider);
    if (!picker) {
        return;
    }
    // The picker may answer after the sheet was closed or destroyed, hence the guarded pointer and
    // the m_closed check. An empty answer leaves the present customer in place.
    QPointer<PaymentSheet> self(this);
    picker(this, m_request.setup.currency, [self](std::optional<PosCustomerRef> chosen) {
        if (!self || !chosen || self->m_closed) {
            return;
        }
        // The choice goes into two carts. The till's cart keeps it when the sheet closes without a
        // sale; the sheet's own cart is the one the booking is built from.
        self->m_container.notifier(posCartProvider).setCustomer(*chosen);
        PosCart next = *self->m_cart;
        next.customer = *chosen;
        self->m_cart = makeCart(std::move(next));
        self->m_balance = std::nullopt;
        // An override was given for the former customer's debt. The new customer's limit has to be
        // judged afresh, with the balance loaded on the next line.
        self->m_s = self->m_s.withCreditOverride(false);
        self->loadBalance();
        self->refresh();
    });
}

// The key is remembered in m_provider, so a cashier who switches to cash and back to electronic
// payment gets the same provider again through chooseMode().
void PaymentSheet::chooseProvider(const QString& key)
{
    if (m_busy || m_result) {
        return;
    }
    m_provider = key;
    const std::shared_ptr<AppClock> clock = m_container.read(appClockProvider);
    update([clock, key](const PaymentSession& s) { return s.electronicOnly(*clock, key); });
}

// Opening the advanced view keeps a snapshot of the session, and closing it puts the snapshot
// back, so a split made there is discarded. For example, exact cash of 5000 split into 3000 and
// 2000 becomes 5000 in cash again when the view is closed.
void PaymentSheet::toggleAdvanced()
{
    if (m_busy || m_result) {
        return;
    }
    if (!m_advanced) {
        m_beforeAdvanced = m_s;
        m_advanced = true;
        refresh();
        return;
    }
    m_advanced = false;
    const PaymentSession kept = m_beforeAdvanced.value_or(m_s);
    m_beforeAdvanced.reset();
    update([kept](const PaymentSession&) { return kept; });
}

// Booking runs synchronously and can go on in three ways: to booked(), to reloadTableBill() when
// the table's bill has changed, or back to the form with m_failed set. Whichever is taken has to
// clear m_busy, or the sheet would go on refusing input.
void PaymentSheet::confirm()
{
    if (!canConfirm()) {
        return;
    }
    // Set before the booking starts, so another request to confirm finds canConfirm() false.
    m_busy = true;
    m_failed = false;
    m_noRounds = false;
    m_unknownNames.reset();
    syncDock();
    const PaymentBooking booking = m_container.read(paymentBookingProvider);
    const PosSetup& setup = m_request.setup;
    SaleResult result;
    try {
        if (!m_request.table) {
            const SaleDraft draft = buildSaleDraft(*m_cart, m_request.user.userId, m_s, m_request.shiftId, setup.tax(),
                setup.terminalId, m_request.channel, setup.deviceId);
            result = booking.createSale(draft);
        } else {
            // Uses m_roundIds rather than the list in the request, because the bill may have been
            // reloaded since the sheet opened.
            const TablePayment& table = *m_request.table;
            const TableSettlementDraft draft = buildTableSettlement(*m_cart, table.tax, m_request.user.userId,
                m_roundIds, m_s, m_request.shiftId, table.tableId, setup.terminalId);
            const SettleResult settled = booking.settle(draft);
            // Brought into the shape of a sale result, so the success view and the printing steps
            // treat a settled table like a sale.
            result = SaleResult { settled.orderId, settled.invoiceNumber, settled.replayed };
        }
    } catch (const TableBillChangedException&) {
        // Not shown as a failure: the new bill is loaded and the cashier confirms its total.
        // reloadTableBill() also clears m_busy.
        reloadTableBill();
        return;
    } catch (const TableBillWithoutRoundsException&) {
        m_busy = false;
        m_failed = true;
        m_noRounds = true;
        refresh();
        return;
    } catch (const UnknownProductsException& unknown) {
        m_busy = false;
        m_failed = true;
        const std::set<QString> ids(unknown.productIds().begin(), unknown.productIds().end());
        const QString language = ui::catalogueOf(this).localeName();
        // Names are taken from the cart lines, in their order; lines without a product id are
        // passed over. If no line matches, the list stays empty and the general failure text is
        // shown instead.
        std::vector<QString> names;
        for (const PosCartLine& line : m_cart->lines) {
            if (line.productId && ids.contains(*line.productId)) {
                names.push_back(pickI18n(line.nameI18n, language));
            }
        }
        m_unknownNames = std::move(names);
        refresh();
        return;
    } catch (const std::exception&) {
        // The booking may have been written before the failure (a reply lost after the
        // commit): a sale stored under this session's id is booked, whatever was thrown.
        std::optional<SaleResult> stored;
        // The lookup is optional and is made for plain sales, not for tables. If it is not set,
        // finds nothing or throws as well, the payment counts as failed. The session is left
        // untouched, so confirming again without an edit carries the same id.
        if (!m_request.table && booking.bookedSale) {
            try {
                stored = booking.bookedSale(m_s.id());
            } catch (const std::exception&) {
                stored.reset();
            }
        }
        if (!stored) {
            m_busy = false;
            m_failed = true;
            refresh();
            return;
        }
        result = *stored;
    }
    booked(result);
}

// Runs the follow-up in order: the request's callback, clearing the cart, sync, then the success
// view and printing. The first three have their own try blocks, so a standard exception in one
// does not stop the next and cannot turn a booked sale back into a failed one.
void PaymentSheet::booked(const SaleResult& result)
{
    // From here on the sale is booked: what fails now is reported as failing after it.
    const AppLocalizations texts = ui::catalogueOf(this);
    std::vector<QString> failures;
    if (!m_afterSaleRan) {
        // Set before the callback is called, so a callback that throws is not run a second time
        // either.
        m_afterSaleRan = true;
        try {
            if (m_request.table) {
                if (m_request.table->onSettled) {
                    m_request.table->onSettled();
                }
            } else if (m_request.onPaid) {
                m_request.onPaid(result, m_cart);
            }
        } catch (const AfterSaleError& error) {
            for (const AfterSaleStep step : error.steps()) {
                failures.push_back(
                    step == AfterSaleStep::kitchen ? texts.posAfterSaleKitchen() : texts.posAfterSaleDisplay());
            }
        } catch (const std::exception&) {
            // An exception without named steps does not tell which one failed, so both are
            // reported.
            failures.push_back(texts.posAfterSaleKitchen());
            failures.push_back(texts.posAfterSaleDisplay());
        }
    }
    try {
        // This empties the till's cart. The sheet's own m_cart stays, because the success view
        // still takes the customer's name from it.
        m_container.notifier(posCartProvider).clear();
    } catch (const std::exception&) {
        failures.push_back(texts.posAfterSaleCart());
    }
    try {
        if (const std::shared_ptr<SyncService> sync = m_container.read(syncServiceProvider)) {
            sync->syncNow();
        }
    } catch (const std::exception&) {
        // Sync catches up on its own schedule.
    }
    for (QString& failure : failures) {
        // The texts are joined into one note later, so a step that is already listed is not added
        // again.
        if (std::find(m_afterSaleFailures.begin(), m_afterSaleFailures.end(), failure) == m_afterSaleFailures.end()) {
            m_afterSaleFailures.push_back(std::move(failure));
        }
    }
    m_busy = false;
    m_result = result;
    // Change and debt are taken from the session once, at the moment of booking; successInput()
    // reads these fields on later refreshes.
    m_change = m_s.changeInChangeCurrency();
    m_changeCurrency = m_s.changeCurrency();
    m_debt = m_s.settlement().debtMinor;
    // m_result is set by now, so this refresh creates the success view. Printing starts after it,
    // so its progress and outcome have a view to appear in.
    refresh();
    autoPrint();
}

// Called from confirm() with m_busy still set. A failed read keeps the sheet open with the failure
// notice, a bill that is gone closes it without a sale, and a bill that was found starts the
// payment over. These three outcomes clear m_busy.
void PaymentSheet::reloadTableBill()
{
    if (!m_request.table) {
        return;
    }
    std::optional<TableBill> bill;
    try {
        bill = m_container.read(paymentBookingProvider).bill(m_request.table->tableId);
    } catch (const std::exception&) {
        m_busy = false;
        m_failed = true;
        refresh();
        return;
    }
    if (!bill) {
        m_busy = false;
        if (m_request.table->onBillGone) {
            m_request.table->onBillGone();
        }
        close(std::nullopt);
        return;
    }
    const PosCartPtr current = m_container.read(posCartProvider);
    m_cart = tableBillCart(bill, *current, m_request.setup.tax());
    const PosTax payTax = tax();
    const int64_t total = m_cart->totals(&payTax).totalMinor;
    m_busy = false;
    m_roundIds = bill->roundIds();
    // Once set, buildEntry() shows the new total in a notice above the form. Nothing is booked
    // until the cashier confirms again.
    m_newTotal = total;
    m_mode = PayMode::cash;
    m_advanced = false;
    m_beforeAdvanced.reset();
    // Tenders entered for the old total do not fit the new one: 4000 given for a bill of 4000
    // would no longer cover 5500. The session therefore starts over in cash, whatever mode was
    // chosen before.
    m_s = openSession(total, QStringLiteral("cash"));
    refresh();
}

// Started by booked(). m_autoPrinting is set until the outcome arrives, and successInput() passes
// it on as part of the paused flag.
void PaymentSheet::autoPrint()
{
    if (!m_result) {
        return;
    }
    m_autoPrinting = true;
    refresh();
    QPointer<PaymentSheet> self(this);
    // Used both directly and as the printer's answer, which may come after the sheet is gone. An
    // empty outcome means that nothing was printed or opened: the flag is cleared and the receipt
    // state stays as it was.
    auto finished = [self](std::optional<PrintResult> outcome) {
        if (!self || self->m_closed) {
            return;
        }
        self->m_autoPrinting = false;
        if (outcome) {
            self->m_receiptState = ReceiptState::done;
            self->m_printOutcome = outcome;
            showPrintOutcome(self, *outcome);
        }
        self->refresh();
    };
    try {
        const std::shared_ptr<SaleReceiptPrinter> printer = m_container.read(saleReceiptPrinterProvider);
        if (!printer) {
            finished(std::nullopt);
            return;
        }
        printer->afterSale(m_result->orderId, [finished](AfterSaleResult result) {
            // The receipt's job when one ran; else a drawer opened on its own.
            finished(result.receipt ? result.receipt : result.drawer);
        });
    } catch (const std::exception&) {
        // The sale is already booked, so an exception here ends as a failed print in the success
        // view and not as a failed payment.
        finished(PrintResult::failedWith(std::nullopt));
    }
}

// Prints the receipt on request. A second request is ignored while one is under way. Unlike
// autoPrint() it leaves the outcome to the success view and does not call showPrintOutcome().
void PaymentSheet::print()
{
    if (!m_result || m_receiptState == ReceiptState::printing) {
        return;
    }
    m_receiptState = ReceiptState::printing;
    refresh();
    QPointer<PaymentSheet> self(this);
    auto finished = [self](PrintResult outcome) {
        if (!self || self->m_closed) {
            return;
        }
        self->m_receiptState = ReceiptState::done;
        self->m_printOutcome = outcome;
        self->refresh();
    };
    try {
        m_container.read(printServiceProvider)->printReceipt(m_result->orderId, false, finished);
    } catch (const std::exception&) {
        finished(PrintResult::failedWith(std::nullopt));
    }
}

// Hands over the result once; further calls do nothing. m_closed is set before m_finish runs,
// because that callback closes the surrounding sheet and could lead back here. Late answers from
// the picker and the printers check the same flag.
void PaymentSheet::close(std::optional<SaleResult> result)
{
    if (m_closed) {
        return;
    }
    m_closed = true;
    if (m_finish) {
        m_finish(std::move(result));
    }
}

void PaymentSheet::closeForScan(const QString& code)
{
    if (m_closed) {
        return;
    }
    // Copied before close(), which may lead to the end of this object; after close() no member may
    // be touched. The finished sale is handed over first, and then the scanned code goes to the
    // caller.
    const std::function<void(const QString&)> next = m_request.onNextCode;
    close(m_result);
    if (next) {
        next(code);
    }
}

// Puts the session back to where it was before the first key of the burst. With 5000 entered and a
// scan starting 4, 0, 1, the first two digits reach the amount, the third calls this and 5000 is
// back. m_s is assigned directly because update() would clear the flag that shows the notice.
void PaymentSheet::dropScan()
{
    if (m_burstStart) {
        m_s = *m_burstStart;
    }
    m_scanDropped = true;
    refresh();
}

// Tells a scanner, which types quickly and ends with Enter, from a person at the keys, before a
// key can change the payment. Characters and Enter are timed first; shortcuts, editing keys and
// digits follow, and the rest goes to the base class. Once there is a result, keys no longer
// concern the payment.
void PaymentSheet::keyPressEvent(QKeyEvent* event)
{
    if (m_result) {
        QWidget::keyPressEvent(event);
        return;
    }
    const int key = event->key();
    const bool enter = key == Qt::Key_Return || key == Qt::Key_Enter;
    // Arabic-Indic digits and the Arabic decimal separator type as ASCII digits and ".".
    const QString text = normalizeDigits(event->text());
    // Codes below 32 are control characters. Backspace and Tab carry such a text and must not
    // count as typed characters.
    const bool character = !enter && !text.isEmpty() && text.at(0).unicode() >= 32;
    if (enter || character) {
        // A held key repeats quickly without being a scanner, so repeats are left out of the count
        // and reset the timing. A held digit still types, while a held Enter does not confirm
        // again.
        if (event->isAutoRepeat()) {
            m_lastKeyAt.reset();
        } else {
            const PosKeyClock clock = m_container.read(posKeyClockProvider);
            const std::chrono::microseconds now = clock ? clock() : std::chrono::microseconds(0);
            const bool fast = m_lastKeyAt && now - *m_lastKeyAt <= kPayBurstGap;
            m_lastKeyAt = now;
            // m_burst counts the present key too. A slow key starts again at 1 and saves the
            // session before that key is applied, which is the state dropScan() returns to.
            if (fast) {
                ++m_burst;
            } else {
                m_burst = 1;
                m_burstStart = m_s;
            }
            if (enter) {
                // Enter right behind another key is taken as the end of a scan: one character and
                // Enter within the gap already make 2. Enter on its own, or after a pause, makes 1
                // and confirms the payment.
                const bool scanned = fast && m_burst >= 2;
                m_burst = 0;
                m_lastKeyAt.reset();
                if (scanned) {
                    dropScan();
                } else if (!m_busy) {
                    confirm();
                }
                event->accept();
                return;
            }
            // The third quick key decides. Two quick digits, such as 5 and 0, still go in as
            // typed; a third within the gap takes the whole burst back.
            if (m_burst == 3) {
                dropScan();
                event->accept();
                return;
            }
            // The rest of the code is swallowed, or it would be typed into the amount just
            // restored.
            if (m_burst > 3) {
                event->accept();
                return;
            }
        }
    } else if (!event->isAutoRepeat()) {
        // A key that is neither a character nor Enter ends the burst, so characters before and
        // after it do not add up to a scan.
        m_burst = 0;
        m_lastKeyAt.reset();
    }
    if (key == Qt::Key_F8) {
        payExact();
        event->accept();
        return;
    }
    // On macOS, Qt reports Command as ControlModifier and Control as MetaModifier, so accepting
    // both covers either key there.
    if (key == Qt::Key_D && (event->modifiers() & (Qt::ControlModifier | Qt::MetaModifier)) && creditOn()) {
        payOnCredit();
        event->accept();
        return;
    }
    // Accepted even when there is no amount to edit, so the key does not travel on to a parent
    // widget. Delete and the digits below do the same.
    if (key == Qt::Key_Backspace) {
        if (typing()) {
            update([](const PaymentSession& s) { return s.backspace(); });
        }
        event->accept();
        return;
    }
    if (key == Qt::Key_Delete) {
        if (typing()) {
            update([](const PaymentSession& s) { return s.clearActive(); });
        }
        event->accept();
        return;
    }
    // Takes one digit or the point. Other characters, such as letters, have counted towards the
    // burst above but change no amount and go to the base class.
    if (character && (text == u"." || (text.at(0) >= u'0' && text.at(0) <= u'9' && text.size() == 1))) {
        if (typing()) {
            update([text](const PaymentSession& s) { return s.input(text); });
        }
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

void PaymentSheet::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    const bool wide = width() >= kPayWideFrom;
    // Acts when the width crosses the limit, not on each resize: 800 to 900 changes nothing, 800
    // to 700 rebuilds. With a result there is no form left to rebuild.
    if (wide != m_wide) {
        m_wide = wide;
        if (!m_result) {
            // After this event: the form is rebuilt for the new width.
            QPointer<PaymentSheet> self(this);
            QTimer::singleShot(0, this, [self] {
                if (self) {
                    self->rebuild();
                }
            });
        }
    }
}

void PaymentSheet::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Keys go to whichever part is in front: the success view once it exists, otherwise the sheet
    // with its own key handling.
    if (m_success) {
        m_success->setFocus(Qt::OtherFocusReason);
    } else {
        setFocus(Qt::OtherFocusReason);
    }
}

// The success view is updated in place and so keeps its focus. The form is thrown away and built
// again from the fields, so no control has to be kept in step by hand.
void PaymentSheet::refresh()
{
    if (m_result && m_success) {
        m_success->setInput(successInput());
    } else {
        rebuild();
    }
    syncDock();
}

// Tells the docked button what to show; without a dock the form has its own button. An empty
// value, used once there is a result, hides the button. A value with an empty onPressed keeps it
// there with nothing to call.
void PaymentSheet::syncDock()
{
    if (!m_dock) {
        return;
    }
    std::optional<PaymentDock::Value> wanted;
    if (!m_result) {
        QPointer<PaymentSheet> self(this);
        wanted = PaymentDock::Value { m_busy,
            canConfirm() ? std::function<void()>([self] {
                if (self) {
                    self->confirm();
                }
            })
                         : std::function<void()> {} };
    }
    const std::optional<PaymentDock::Value>& current = m_dock->value();
    // Functions cannot be compared with each other, so whether one is set stands in for them; the
    // non-empty ones all lead to confirm().
    const bool same = current.has_value() == wanted.has_value()
        && (!wanted || (current->busy == wanted->busy && bool(current->onPressed) == bool(wanted->onPressed)));
    if (same) {
        return;
    }
    // After the present frame, so that the dock never changes while the sheet is built.
    QPointer<PaymentSheet> self(this);
    // Sheet and dock may each be gone by the time the timer fires, so both are held by guarded
    // pointers.
    QPointer<PaymentDock> dock(m_dock);
    QTimer::singleShot(0, this, [self, dock, wanted] {
        if (self && dock && !self->m_closed) {
            dock->setValue(wanted);
        }
    });
}

// Gathers the whole state of the success view from the fields, for its creation and for later
// refreshes. The sheet's own callbacks hold a guarded pointer, so a late tap or scan does nothing
// once the sheet is gone.
SaleSuccessInput PaymentSheet::successInput()
{
    QPointer<PaymentSheet> self(this);
    SaleSuccessInput in;
    in.invoiceNumber = m_result ? m_result->invoiceNumber : QString();
    in.duplicate = m_result && m_result->replayed;
    in.onCredit = m_debt > 0;
    in.creditMinor = m_debt;
    in.creditCurrency = m_request.setup.currency;
    if (m_cart->customer) {
        in.customerName = m_cart->customer->name;
    }
    in.changeMinor = m_change;
    in.changeCurrency = m_changeCurrency;
    in.receiptState = m_receiptState;
    in.printOutcome = m_printOutcome;
    // Either kind of printing counts, the automatic one after the sale or one asked for by hand.
    in.paused = m_receiptState == ReceiptState::printing || m_autoPrinting;
    try {
        in.kitchenTickets = kitchenPendingTickets(m_container.read(kitchenPendingProvider));
    } catch (const std::exception&) {
        // A failed read of the kitchen list must not keep a booked sale from being shown, so it
        // counts as no tickets.
        in.kitchenTickets = 0;
    }
    if (!m_afterSaleFailures.empty()) {
        QStringList steps;
        for (const QString& step : m_afterSaleFailures) {
            steps << step;
        }
        in.afterSaleNote = ui::catalogueOf(this).posAfterSaleFailed(steps.join(QStringLiteral(", ")));
    }
    in.onPrintKitchen = m_request.onPrintKitchenPending;
    in.onPrintReceipt = [self] {
        if (self) {
            self->print();
        }
    };
    in.onNewSale = [self] {
        if (self) {
            // Unlike the way back from electronic payment, this hands the booked sale to the
            // caller.
            self->close(self->m_result);
        }
    };
    in.onScan = [self](const QString& code) {
        if (self) {
            self->closeForScan(code);
        }
    };
    return in;
}

// Builds the form anew, or puts the success view in its place on the first call with a result. The
// success view is created once and kept.
void PaymentSheet::rebuild()
{
    // Asked before the old body is hidden, because hiding moves the focus away. Afterwards the
    // sheet takes the focus back if it had it, or on the first build, so a refresh from elsewhere
    // does not pull the focus out of another widget.
    const bool hadFocus = hasFocus() || (m_body && m_body->isAncestorOf(focusWidget()));
    if (m_body) {
        // Later, not now: a rebuild can come from a tap on one of the old controls.
        m_body->hide();
        m_body->deleteLater();
        m_body = nullptr;
    }
    if (m_result) {
        if (!m_success) {
            m_success = new SaleSuccessView(*m_timers, m_container.read(posKeyClockProvider), successInput(), this);
            layout()->addWidget(m_success);
            m_success->show();
            m_success->setFocus(Qt::OtherFocusReason);
        }
        m_body = nullptr;
        return;
    }
    m_body = buildEntry(m_wide);
    layout()->addWidget(m_body);
    m_body->show();
    if (hadFocus || !m_built) {
        setFocus(Qt::OtherFocusReason);
    }
    m_built = true;
}

QWidget* PaymentSheet::buildHeader(QWidget* parent, bool wide)
{
    const AppLocalizations texts = ui::catalogueOf(this);
    const ui::TarlexTheme& theme = ui::themeOf(this);
    auto* header = new QWidget(parent);
    auto* row = new QHBoxLayout(header);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(12);
    QLabel* title = ui::plainTextLabel(texts.posPay(), theme.text().titleLarge.withWeight(QFont::Bold), header);
    row->addWidget(title, 1);
    ui::MoneyTextOptions total { .minor = m_s.total(),
        .currency = m_request.setup.currency,
        .size = wide ? ui::MoneySize::total : ui::MoneySize::title };
    // The second amount needs both a secondary currency in the session and a cart that asks for
    // it; otherwise the total stands alone.
    if (m_s.secondary() && m_cart->needsSecondary()) {
        total.approxMinor = m_request.setup.secondaryOf(m_s.total());
        total.approxCurrency = m_s.secondary();
    }
    auto* money = new ui::MoneyText(total, header);
    money->setObjectName(QStringLiteral("pos-pay-total"));
    row->addWidget(money);
    if (wide) {
        QPointer<PaymentSheet> self(this);
        auto* close
            = new ui::AppButton({ .label = QString(),
                                    .onPressed = m_busy ? std::function<void()> {} : std::function<void()>([self] {
                                        if (self) {
                                            self->close(self->m_result);
                                        }
                                    }),
                                    .variant = ui::AppButtonVariant::tertiary,
                                    .icon = kPayCloseIcon },
                header);
        close->setObjectName(QStringLiteral("pos-pay-close"));
        close->setToolTip(texts.commonClose());
        close->setAccessibleName(texts.commonClose());
        row->addWidget(close);
    }
    return header;
}

// Serves two places: the details in simple debt mode, and the status in the advanced view. The
// override goes through update(), so it obeys the same gates as other edits.
QWidget* PaymentSheet::buildCreditSection(QWidget* parent)
{
    QPointer<PaymentSheet> self(this);
    CreditSectionInput in;
    in.customer = m_cart->customer;
    in.balanceMinor = m_balance;
    in.currency = m_request.setup.currency;
    in.credit = credit();
    in.mayOverride = mayOverride();
    in.overrideSet = m_s.creditOverride();
    in.onChooseCustomer = [self] {
        if (self) {
            self->chooseCustomer();
        }
    };
    in.onOverride = [self](bool on) {
        if (self) {
            self->update([on](const PaymentSession& s) { return s.withCreditOverride(on); });
        }
    };
    return creditSection(in, parent);
}

// The advanced view gets method chips and the list of tenders, simple cash gets the amount given.
// In other cases the answer is null, which addIf in buildEntry() skips.
QWidget* PaymentSheet::buildChoice(QWidget* parent)
{
    QPointer<PaymentSheet> self(this);
    const std::vector<QString> currencies = m_request.setup.cashCurrencies();
    if (m_advanced) {
        auto* box = new QWidget(parent);
        auto* column = new QVBoxLayout(box);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(8);
        const std::shared_ptr<AppClock> clock = m_container.read(appClockProvider);
        column->addWidget(methodChips(
            m_s, currencies,
            [self, clock](const QString& method, const QString& currency) {
                if (self) {
                    // Capturing by reference is enough here, because update() runs the change
                    // before it returns.
                    self->update([&](const PaymentSession& s) { return s.select(*clock, method, currency); });
                }
            },
            !m_wide, creditOn(), box));
        column->addWidget(tenderRows(
            m_s, currencies,
            [self](const QString& id) {
                if (self) {
                    self->update([id](const PaymentSession& s) { return s.withActive(id); });
                }
            },
            [self](const QString& id) {
                if (self) {
                    self->update([id](const PaymentSession& s) { return s.remove(id); });
                }
            },
            box));
        return box;
    }
    const std::optional<TenderEntry> active = m_s.active();
    if (m_mode == PayMode::cash && active && active->isCash()) {
        return givenRow(*active, parent);
    }
    return nullptr;
}

QWidget* PaymentSheet::buildStatus(QWidget* parent)
{
    // Simple electronic payment has no status; buildDetails() asks there whether the customer has
    // paid.
    if (!m_advanced && m_mode == PayMode::electronic) {
        return nullptr;
    }
    QPointer<PaymentSheet> self(this);
    const bool secondaryChange = m_s.secondary() && m_s.canGiveChangeIn(*m_s.secondary());
    auto* box = new QWidget(parent);
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    column->addWidget(paymentStanding(
        m_s, secondaryChange,
        [self](const QString& code) {
            if (self) {
                self->update([code](const PaymentSession& s) { return s.withChangeCurrency(code); });
            }
        },
        box));
    const Settlement settlement = m_s.settlement();
    // Simple debt mode has its credit section in the details, so this one is limited to the
    // advanced view and the section does not appear twice.
    if (m_advanced && m_s.onCredit() && settlement.debtMinor > 0) {
        column->addWidget(buildCreditSection(box));
    }
    return box;
}

// The order of the checks matters. typing() covers simple cash and the typed tenders of the
// advanced view, and gives them the pad. An advanced view without such a tender gets nothing, and
// after that the simple mode decides.
QWidget* PaymentSheet::buildDetails(QWidget* parent, bool compact)
{
    QPointer<PaymentSheet> self(this);
    const AppLocalizations texts = ui::catalogueOf(this);
    if (typing()) {
        auto* box = new QWidget(parent);
        auto* column = new QVBoxLayout(box);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(10);
        // There may be no quick amounts to offer; the pad then stands alone in the box.
        if (QWidget* quick = quickTenders(
                m_s,
                [self](int64_t amount) {
                    if (self) {
                        self->update([amount](const PaymentSession& s) { return s.setAmount(amount); });
                    }
                },
                compact, compact && !m_advanced, box)) {
            column->addWidget(quick);
        }
        // typing() was true above, so there is an active tender to read.
        const QString currency = m_s.active()->currency;
        const std::optional<Currency> known = tryGetCurrency(currency);
        // A currency with 2 minor units gets a decimal key. One with 0, or a code that is not
        // known, gets the double zero instead.
        const bool decimals = known && known->minorUnits > 0;
        auto* pad
            = new ui::NumPad({ .onKey =
                                     [self](const QString& key) {
                                         // Asked again at the tap, as keyPressEvent() does, so a
                                         // key from a pad that is about to be replaced cannot type
                                         // into a debt tender.
                                         if (self && self->typing()) {
                                             self->update([key](const PaymentSession& s) { return s.input(key); });
                                         }
                                     },
                                 .onBackspace =
                                     [self] {
                                         if (self && self->typing()) {
                                             self->update([](const PaymentSession& s) { return s.backspace(); });
                                         }
                                     },
                                 .onClear =
                                     [self] {
                                         if (self && self->typing()) {
                                             self->update([](const PaymentSession& s) { return s.clearActive(); });
                                         }
                                     },
                                 .extraKey = decimals ? ui::NumPadExtraKey::decimal : ui::NumPadExtraKey::doubleZero,
                                 .keyHeight = compact ? 48 : 56,
                                 .enabled = !m_busy },
                box);
        pad->setObjectName(QStringLiteral("pos-numpad"));
        column->addWidget(pad);
        return box;
    }
    if (m_advanced) {
        return nullptr;
    }
    switch (m_mode) {
    case PayMode::debt:
        return buildCreditSection(parent);
    case PayMode::cash:
        return nullptr;
    case PayMode::electronic: {
        auto* box = new QWidget(parent);
        auto* column = new QVBoxLayout(box);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(10);
        column->addWidget(providerChoice(
            m_provider,
            [self](const QString& key) {
                if (self) {
                    self->chooseProvider(key);
                }
            },
            box));
        column->addWidget(payCaption(texts.posCustomerPaidQuestion(), ui::themeOf(this).text().bodyMedium, box));
        auto* back
            = new ui::AppButton({ .label = texts.posNotPaidBack(),
                                    .onPressed = m_busy ? std::function<void()> {} : std::function<void()>([self] {
                                        if (self) {
                                            // Closes without a sale. The cart is not cleared on
                                            // this path, so it can be paid later.
                                            self->close(std::nullopt);
                                        }
                                    }),
                                    .variant = ui::AppButtonVariant::secondary,
                                    .size = ui::AppButtonSize::pos,
                                    .expand = true },
                box);
        back->setObjectName(QStringLiteral("pos-not-paid"));
        column->addWidget(back);
        return box;
    }
    }
    return nullptr;
}

// The two warnings can appear together. The failures exclude each other, from the particular cause
// to the general one, and share one object name.
QWidget* PaymentSheet::buildNotices(QWidget* parent)
{
    const AppLocalizations texts = ui::catalogueOf(this);
    auto* box = new QWidget(parent);
    box->setObjectName(QStringLiteral("pos-pay-notices"));
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    auto add = [&](ui::StatusTone tone, const QString& text, const char* key) {
        auto* notice = new PosNotice(tone, text, box);
        notice->setObjectName(QString::fromLatin1(key));
        column->addWidget(notice);
    };
    if (m_s.changeWithoutCash()) {
        add(ui::StatusTone::warn, texts.posChangeNeedsCash(), "pos-notice-change-needs-cash");
    }
    if (m_scanDropped) {
        add(ui::StatusTone::warn, texts.posScanIgnoredWhilePaying(), "pos-notice-scan-ignored");
    }
    if (m_failed && m_noRounds) {
        add(ui::StatusTone::danger, texts.tablesSettleOnWeb(), "pos-notice-failed");
    } else if (m_failed && m_unknownNames && !m_unknownNames->empty()) {
        QStringList names;
        for (const QString& name : *m_unknownNames) {
            names << name;
        }
        add(ui::StatusTone::danger, texts.posSaleUnknownProducts(names.join(QStringLiteral(" · "))),
            "pos-notice-failed");
    } else if (m_failed) {
        add(ui::StatusTone::danger, texts.posSaleFailed() + QStringLiteral(" — ") + texts.posSaleFailedHint(),
            "pos-notice-failed");
    }
    if (column->count() == 0) {
        // A hidden box takes no room or spacing in the layout. Since it is hidden explicitly,
        // showing the body later does not bring it back.
        box->hide();
    }
    return box;
}

// Lays out the whole form from the present fields. The wide form has the choices on the left and
// the pad with the confirm button on the right; the narrow one stacks the same parts. The body is
// returned without a focusable child.
QWidget* PaymentSheet::buildEntry(bool wide)
{
    const AppLocalizations texts = ui::catalogueOf(this);
    const ui::TarlexTheme& theme = ui::themeOf(this);
    QPointer<PaymentSheet> self(this);
    auto* body = new QWidget(this);
    body->setObjectName(wide ? QStringLiteral("pos-pay-wide") : QStringLiteral("pos-pay-narrow"));
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    column->addWidget(buildHeader(body, wide));
    if (m_newTotal) {
        auto* changed = new PosNotice(ui::StatusTone::warn,
            texts.posTablesChanged(ui::defaultMoneyFormat(this, *m_newTotal, m_request.setup.currency)), body);
        changed->setObjectName(QStringLiteral("pos-table-bill-changed"));
        column->addWidget(changed);
    }
    const bool compact = !wide;
    QuickChoicesInput quick;
    quick.creditOn = creditOn();
    quick.cashTotalMinor = m_s.cashTotalMinor();
    quick.currency = m_request.setup.currency;
    // Follows the amount as well as the mode: typing another amount in cash mode removes this
    // mark, while the cash tile below stays selected.
    quick.exactSelected = !m_advanced && m_mode == PayMode::cash && m_s.isExactCash();
    quick.creditSelected = !m_advanced && m_mode == PayMode::debt;
    if (m_cart->customer) {
        quick.customerName = m_cart->customer->name;
    }
    quick.keyHints = wide && ui::windowFormFactor(this) == ui::FormFactor::expanded;
    // An empty cart cannot be confirmed, so the shortcuts are not offered for it either.
    quick.enabled = !m_busy && !m_cart->lines.empty();
    quick.compact = compact;
    quick.onExact = [self] {
        if (self) {
            self->payExact();
        }
    };
    quick.onCredit = [self] {
        if (self) {
            self->payOnCredit();
        }
    };
    auto tiles = [&](QWidget* parent) {
        return payModeTiles(
            !m_advanced && m_mode == PayMode::cash, !m_advanced && m_mode == PayMode::electronic,
            [self] {
                if (self) {
                    self->chooseMode(PayMode::cash);
                }
            },
            [self] {
                if (self) {
                    self->chooseMode(PayMode::electronic);
                }
            },
            parent);
    };
    auto toggle = [&](QWidget* parent) {
        return payOtherToggle(
            m_advanced,
            [self] {
                if (self) {
                    self->toggleAdvanced();
                }
            },
            parent);
    };
    auto addIf = [](QVBoxLayout* layout, QWidget* widget) {
        if (widget) {
            layout->addWidget(widget);
        }
    };
    if (wide) {
        auto* columns = new QHBoxLayout;
        columns->setSpacing(20);
        auto* left = new QVBoxLayout;
        left->setSpacing(12);
        auto* right = new QVBoxLayout;
        right->setSpacing(12);
        left->addWidget(paymentQuickChoices(quick, body));
        left->addWidget(
            payCaption(texts.posHowToPay(), theme.text().labelLarge.withColor(theme.palette().mutedForeground), body));
        left->addWidget(tiles(body));
        // In the simple view choice and status stand above the toggle; in the advanced view they
        // stand below it, so what the toggle opens appears underneath it.
        if (!m_advanced) {
            addIf(left, buildChoice(body));
            addIf(left, buildStatus(body));
        }
        left->addWidget(toggle(body));
        if (m_advanced) {
            addIf(left, buildChoice(body));
            addIf(left, buildStatus(body));
        }
        left->addWidget(buildNotices(body));
        left->addStretch(1);
        addIf(right, buildDetails(body, false));
        right->addStretch(1);
        right->addWidget(paymentConfirmButton(m_busy,
            canConfirm() ? std::function<void()>([self] {
                if (self) {
                    self->confirm();
                }
            })
                         : std::function<void()> {},
            body));
        // The columns share the width 11 to 9: of 1000 pixels, about 550 go to the left and 450 to
        // the right.
        columns->addLayout(left, 11);
        columns->addLayout(right, 9);
        column->addLayout(columns, 1);
    } else {
        column->addWidget(paymentQuickChoices(quick, body));
        column->addWidget(tiles(body));
        // Keeps choice, status and details together as one block, which goes above the toggle in
        // the simple view and below it in the advanced one.
        auto way = [&] {
            addIf(column, buildChoice(body));
            addIf(column, buildStatus(body));
            addIf(column, buildDetails(body, true));
        };
        if (!m_advanced) {
            way();
        }
        column->addWidget(toggle(body));
        if (m_advanced) {
            way();
        }
        column->addWidget(buildNotices(body));
        // With a dock the button sits in the bottom sheet's action area; adding one here too would
        // show two.
        if (!m_dock) {
            column->addWidget(paymentConfirmButton(m_busy,
                canConfirm() ? std::function<void()>([self] {
                    if (self) {
                        self->confirm();
                    }
                })
                             : std::function<void()> {},
                body));
        }
    }
    payWithoutFocus(body);
    return body;
}

namespace {

// The confirm button in a bottom sheet's fixed action area, following the dock.
class PaymentDockButton final : public QWidget {
public:
    // Rebuilds its button when the dock reports a change. This widget is the connection's context,
    // so the connection ends with it, and the dock is held by a guarded pointer because it is
    // owned elsewhere.
    PaymentDockButton(PaymentDock& dock, QWidget* parent)
        : QWidget(parent)
        , m_dock(&dock)
    {
        setObjectName(QStringLiteral("pos-dock"));
        auto* row = new QVBoxLayout(this);
        row->setContentsMargins(0, 0, 0, 0);
        QObject::connect(&dock, &PaymentDock::changed, this, [this] { rebuild(); });
        rebuild();
    }

private:
    void rebuild()
    {
        if (m_button) {
            m_button->hide();
            // Deleted later, not now: the change may come from a tap on this very button.
            m_button->deleteLater();
            m_button = nullptr;
        }
        // Before the sheet posts its first value, and again once a sale is booked, there is
        // nothing to confirm, so the whole area is hidden.
        if (!m_dock || !m_dock->value()) {
            setVisible(false);
            return;
        }
        m_button = paymentConfirmButton(m_dock->value()->busy, m_dock->value()->onPressed, this);
        layout()->addWidget(m_button);
        setVisible(true);
    }

    QPointer<PaymentDock> m_dock;
    QWidget* m_button = nullptr;
};

} // namespace

// Opens the sheet and returns at once; the answer comes through done. The builder, the dock button
// and the answer outlive this call, so they share one object on the heap. The container is
// captured by reference and must outlive the sheet.
void showPaymentSheet(QWidget* context, state::ProviderContainer& container, PaymentRequest request,
    std::function<void(std::optional<SaleResult>)> done)
{
    struct Shared {
        std::optional<SaleResult> result;
        bool answered = false;
        std::shared_ptr<PaymentDock> dock;
        QPointer<PaymentSheet> sheet;
    };
    auto shared = std::make_shared<Shared>();
    const bool compact = ui::windowFormFactor(context) == ui::FormFactor::compact;
    if (compact) {
        shared->dock = std::make_shared<PaymentDock>();
    }
    const QWidget* window = context ? context->window() : nullptr;
    ui::AdaptiveSheetOptions options;
    // A window of 900 or more allows 920 pixels, enough for the two-column form. A narrower one,
    // or none, is limited to 560, which is below the limit of 720 and gives the narrow form.
    options.maxWidth = window && window->width() >= 900 ? 920 : 560;
    options.builder = [&container, request, shared](QWidget& parent, ui::AdaptiveSheet& sheet) -> QWidget* {
        QPointer<ui::AdaptiveSheet> shown(&sheet);
        auto* content = new PaymentSheet(
            container, request, shared->dock.get(),
            [shared, shown](std::optional<SaleResult> result) {
                // Stored before the sheet is closed, because closing leads to the answer, which
                // reads it.
                shared->result = std::move(result);
                if (shown) {
                    shown->close(QVariant(true));
                }
            },
            &parent);
        shared->sheet = content;
        return content;
    };
    if (shared->dock) {
        options.actions.push_back([shared](QWidget& parent, ui::AdaptiveSheet&) -> QWidget* {
            return new PaymentDockButton(*shared->dock, &parent);
        });
    }
    auto answer = [shared, done](std::optional<QVariant>) {
        // The answer can be asked for by the closing sheet and by the fallback below; done hears
        // it once.
        if (shared->answered) {
            return;
        }
        shared->answered = true;
        // A dismissed sheet still hands over a sale it has booked.
        if (!shared->result && shared->sheet) {
            shared->result = shared->sheet->result();
        }
        if (done) {
            done(shared->result);
        }
    };
    ui::AdaptiveSheet* sheet = ui::showAdaptiveSheet(context, std::move(options), answer);
    // When no sheet could be shown, the caller still gets an answer, without a sale.
    if (!sheet) {
        answer(std::nullopt);
    }
}

// Looks up the container from the widget and passes on to the overload above. Without a container
// it answers at once with no sale, so a caller waiting for done is not left hanging.
void showPaymentSheet(QWidget* context, PaymentRequest request, std::function<void(std::optional<SaleResult>)> done)
{
    state::ProviderContainer* container = posContainerOf(context);
    if (!container) {
        if (done) {
            done(std::nullopt);
        }
        return;
    }
    showPaymentSheet(context, *container, std::move(request), std::move(done));
}

} // namespace tarlex::pos
