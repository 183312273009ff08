/*
 * Settles one payment: it keeps the tenders in a PaymentSession, books a sale or a table's bill
 * from them and runs the steps that follow. confirm() raises m_busy and leads to tryBooking, which
 * books through a writer, in place, or in repeated tries while a lock is held elsewhere. All three
 * ways pass outcomeOf, which sorts the errors, and a success goes on to booked(). m_busy, and
 * later m_result, keep the tenders from changing under a booking. Late answers test m_alive first,
 * since sheet and till may be gone by then.
 */
#include "features/pos/flow/payment_flow.h"

#include "app_state/timer/app_timer.h"
#include "core/errors.h"
#include "core/time/app_clock.h"
#include "data/repositories/table_models.h"
#include "features/pos/state/after_sale_error.h"
#include "features/pos/state/sale_draft_builder.h"
#include "features/pos/state/table_bill_drafts.h"
#include "services/print_service/print_service.h"

#include <algorithm>
#include <chrono>
#include <map>
#include <set>

namespace tarlex::pos {

namespace {

// Between two tries of a booking at a write lock held elsewhere: short, so that the sale goes in
// soon after the lock is let go; a try that finds it held costs a refused BEGIN.
constexpr std::chrono::milliseconds kLockTryGap { 5 };

} // namespace

std::shared_ptr<PaymentFlow> startTillPayment(PaymentFlowServices services, PaymentRequest request)
{
    // The events start out empty because the sheet attaches itself later; what changes before that
    // is told to nobody. Ownership by shared_ptr matters here: bookAside takes a second reference
    // through weak_from_this to outlive the till.
    return std::make_shared<PaymentFlow>(std::move(services), std::move(request), PaymentFlowEvents {},
        std::function<void(std::optional<SaleResult>)> {});
}

// The class has to declare m_services, m_request and m_cart ahead of m_s, whose first value calls
// cartTotal() and openSession() on them.
PaymentFlow::PaymentFlow(PaymentFlowServices services, PaymentRequest request, PaymentFlowEvents events,
    std::function<void(std::optional<SaleResult>)> finish)
    : m_services(std::move(services))
    , m_request(std::move(request))
    , m_events(std::move(events))
    , m_finish(std::move(finish))
    , m_cart(m_request.cart ? m_request.cart : PosCart::empty())
    , m_s(openSession(
          cartTotal(), m_request.method == u"debt" && creditOn() ? QStringLiteral("debt") : QStringLiteral("cash")))
{
    if (m_request.table) {
        m_roundIds = m_request.table->roundIds;
    }
    m_mode = m_request.method == u"debt" && creditOn() ? PayMode::debt : PayMode::cash;
    // Exact wins over the method: a request with "debt" and exact set starts in cash mode.
    if (m_request.exact) {
        m_mode = PayMode::cash;
        m_s = m_s.exactCash(*m_services.clock);
    }
    loadBalance();
}

PaymentFlow::~PaymentFlow() = default;

void PaymentFlow::attachSheet(PaymentFlowEvents events, PaymentCustomerPick pickCustomer)
{
    m_events = std::move(events);
    m_services.pickCustomer = std::move(pickCustomer);
}

void PaymentFlow::detachSheet()
{
    // Without events and picker a booking under way goes on unseen, and chooseCustomer does
    // nothing.
    attachSheet({}, {});
}

bool PaymentFlow::creditOn() const
{
    return m_request.setup.creditEnabled();
}

bool PaymentFlow::mayOverride() const
{
    return m_request.user.role == u"OWNER" || m_request.user.role == u"MANAGER";
}

PosTax PaymentFlow::tax() const
{
    return m_request.table ? m_request.table->tax : m_request.setup.tax();
}

int64_t PaymentFlow::cartTotal() const
{
    // A named copy, because totals() takes a pointer and tax() returns by value.
    const PosTax payTax = tax();
    return m_cart->totals(&payTax).totalMinor;
}

PaymentSession PaymentFlow::openSession(int64_t total, const QString& method) const
{
    const PosSetup& setup = m_request.setup;
    // Rate and second currency go in together or not at all; with one of them missing the session
    // opens without either.
    const bool rated = setup.rate.has_value() && setup.secondary.has_value();
    return PaymentSession::open(*m_services.clock, setup.cashRoundingMode(), setup.store.cashRoundingStep,
        setup.currency, rated ? std::optional<int64_t>(setup.rate->rateMicros) : std::nullopt,
        rated ? setup.secondary : std::nullopt, total, method);
}

bool PaymentFlow::typing() const
{
    const std::optional<TenderEntry> active = m_s.active();
    if (!active || active->isDebt()) {
        return false;
    }
    // In the advanced view each entry but a debt can be typed; in the simple view only a cash
    // entry in cash mode. An electronic entry in the simple view gives false.
    return m_advanced || (m_mode == PayMode::cash && active->isCash());
}

// An empty answer means that no limit applies, not that credit is refused, and canConfirm lets it
// pass. A limit of 0 or less counts as no limit, and one kept in another currency is not compared,
// as nothing is converted here.
std::optional<CreditCheck> PaymentFlow::credit() const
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

bool PaymentFlow::canConfirm() const
{
    if (m_busy || m_result) {
        return false;
    }
    if (m_cart->lines.empty()) {
        return false;
    }
    if (m_s.changeWithoutCash()) {
        return false;
    }
    const Settlement settlement = m_s.settlement();
    // A complete plan passes without a look at customer or credit. A rest on credit needs a
    // customer: with 500 left open and none chosen the answer is no.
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
    // The override flag alone does not do: the role is asked again, so a user who is neither owner
    // nor manager stays stopped over the limit.
    return mayOverride() && m_s.creditOverride();
}

void PaymentFlow::notifyChanged()
{
    if (m_events.changed) {
        m_events.changed();
    }
}

void PaymentFlow::loadBalance()
{
    if (!m_cart->customer) {
        m_balance = std::nullopt;
        return;
    }
    const QString customerId = m_cart->customer->id;
    try {
        const std::map<QString, int64_t> balances = m_services.booking().balanceOf(customerId);
        // Compared again after the call, so that a balance is kept only for the customer it was
        // asked for.
        if (!m_cart->customer || m_cart->customer->id != customerId) {
            return;
        }
        // No entry in the sale's currency means a known balance of 0, unlike the unknown one after
        // a failed read. What is owed in other currencies is not counted.
        const auto found = balances.find(m_request.setup.currency);
        m_balance = found == balances.end() ? 0 : found->second;
    } catch (const std::exception&) {
        // Unknown: the credit check counts from 0, as for a new customer.
        m_balance = std::nullopt;
    }
}

void PaymentFlow::update(const std::function<PaymentSession(const PaymentSession&)>& change)
{
    if (m_busy || m_result) {
        return;
    }
    // The change gets the old session and returns the new one. The failure, the unknown products
    // and the scan note are cleared with it, since they speak of the state before the edit.
    m_s = change(m_s);
    m_failure = PaymentFailure::none;
    m_unknownProducts.clear();
    m_scanDropped = false;
    notifyChanged();
}

void PaymentFlow::chooseMode(PayMode mode)
{
    if (m_busy || m_result || (mode == PayMode::debt && !creditOn())) {
        return;
    }
    // Set before update(), whose notification makes the sheet redraw with them. The session saved
    // for the advanced view is dropped, so a later toggle cannot bring back tenders from before
    // the mode change.
    m_mode = mode;
    m_advanced = false;
    m_beforeAdvanced.reset();
    const std::shared_ptr<AppClock> clock = m_services.clock;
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

void PaymentFlow::payExact()
{
    if (m_busy || m_result) {
        return;
    }
    // confirm() still asks canConfirm, so an empty cart is not booked by this shortcut either.
    chooseMode(PayMode::cash);
    confirm();
}

void PaymentFlow::payOnCredit()
{
    if (m_busy || m_result || !creditOn()) {
        return;
    }
    chooseMode(PayMode::debt);
    // Nothing is confirmed here: the picker may answer much later, and the cashier confirms once
    // the customer is known.
    if (!m_cart->customer) {
        chooseCustomer();
    }
}

void PaymentFlow::chooseCustomer()
{
    if (m_busy || !m_services.pickCustomer) {
        return;
    }
    // The picker can answer after this payment has been destroyed, so the token is tested before
    // any member is read, m_closed included.
    const std::weak_ptr<bool> alive = m_alive;
    m_services.pickCustomer(m_request.setup.currency, [this, alive](std::optional<PosCustomerRef> chosen) {
        if (alive.expired() || !chosen || m_closed) {
            return;
        }
        if (m_services.setTillCustomer) {
            m_services.setTillCustomer(*chosen);
        }
        // The cart is copied and replaced, not edited, because others may hold the same pointer,
        // such as the display and the till.
        PosCart next = *m_cart;
        next.customer = *chosen;
        m_cart = makeCart(std::move(next));
        m_balance = std::nullopt;
        // An override was granted for the earlier customer's limit and must not carry over to the
        // next one.
        m_s = m_s.withCreditOverride(false);
        loadBalance();
        notifyChanged();
    });
}

void PaymentFlow::chooseProvider(const QString& key)
{
    if (m_busy || m_result) {
        return;
    }
    // Remembered, so that a later chooseMode(electronic) takes up the same provider.
    m_provider = key;
    const std::shared_ptr<AppClock> clock = m_services.clock;
    update([clock, key](const PaymentSession& s) { return s.electronicOnly(*clock, key); });
}

void PaymentFlow::toggleAdvanced()
{
    if (m_busy || m_result) {
        return;
    }
    // Opening the advanced view saves the session and closing it puts that copy back. For example,
    // cash 50 split there into 30 and 20 is cash 50 again after closing.
    if (!m_advanced) {
        m_beforeAdvanced = m_s;
        m_advanced = true;
        notifyChanged();
        return;
    }
    m_advanced = false;
    const PaymentSession kept = m_beforeAdvanced.value_or(m_s);
    m_beforeAdvanced.reset();
    update([kept](const PaymentSession&) { return kept; });
}

void PaymentFlow::dropScan(const std::optional<PaymentSession>& beforeBurst)
{
    // Set directly and not through update(), which would clear the scan note. Without an earlier
    // session the entries stay as they are and only the note appears.
    if (beforeBurst) {
        m_s = *beforeBurst;
    }
    m_scanDropped = true;
    notifyChanged();
}

void PaymentFlow::confirm()
{
    if (!canConfirm()) {
        return;
    }
    // Raised before the event and the booking, so that a second press during either is refused by
    // canConfirm.
    m_busy = true;
    m_failure = PaymentFailure::none;
    m_unknownProducts.clear();
    if (m_events.bookingStarted) {
        m_events.bookingStarted();
    }
    m_lockTry = lockTries();
    tryBooking();
}

BookingTry PaymentFlow::lockTries() const
{
    // Repeated tries need a timer, so without one the empty answer sends tryBooking to the writer
    // or to a booking in place.
    if (!m_services.timers) {
        return {};
    }
    try {
        const PaymentBooking booking = m_services.booking();
        return booking.lockTries ? booking.lockTries() : BookingTry {};
    } catch (const std::exception&) {
        // The booking cannot be reached: its own try fails the same way.
        return {};
    }
}

// A booking handed to the writer: what it booked, or the error it raised. Until the booking
// ran, the error of one that never ran.
struct PaymentFlow::AsideOutcome {
    std::optional<SaleResult> result;
    std::exception_ptr error = std::make_exception_ptr(StateError(QStringLiteral("Buchung nicht gelaufen")));
};

bool PaymentFlow::bookAside()
{
    std::function<SaleResult(const PaymentBooking&)> book;
    PaymentBooking booking;
    try {
        booking = m_services.booking();
        if (!booking.aside) {
            return false;
        }
        // The draft is built before the hand-over, so the writer books the state at confirmation
        // and reads no member of this payment.
        book = bookingOfNow();
    } catch (const std::exception&) {
        // The booking in place meets the same failure and reports it.
        return false;
    }
    auto outcome = std::make_shared<AsideOutcome>();
    // The answer reaches the payment also when the sheet and the till that started it are gone
    // (a lock, a closed sheet): the steps after the sale run once all the same.
    const std::shared_ptr<PaymentFlow> keep = weak_from_this().lock();
    const std::weak_ptr<bool> alive = m_alive;
    // Set before the hand-over: an answer given during the call clears it again, and setting it
    // afterwards would undo that.
    m_waitingForLock = true;
    notifyChanged();
    booking.aside(
        [book = std::move(book), outcome](const PaymentBooking& side) {
            try {
                outcome->result = book(side);
                outcome->error = nullptr;
                return true;
            } catch (...) {
                // The error is stored and not thrown through the writer; bookedAside raises it
                // again. Returning false tells the writer that the booking failed.
                outcome->error = std::current_exception();
                return false;
            }
        },
        [this, keep, alive, outcome](bool) {
            // The flag passed in is not needed, as outcome says more: it keeps its preset error if
            // the booking did not run. The token still matters for a payment not owned by a
            // shared_ptr, where keep is empty.
            if (!alive.expired()) {
                bookedAside(*outcome);
            }
        });
    return true;
}

void PaymentFlow::bookedAside(const AsideOutcome& outcome)
{
    m_waitingForLock = false;
    // Raised again inside outcomeOf, so that an error from the writer is sorted in the same way as
    // one from a booking in place.
    const std::optional<SaleResult> result = outcomeOf([&]() -> std::optional<SaleResult> {
        if (outcome.error) {
            std::rethrow_exception(outcome.error);
        }
        return outcome.result;
    });
    if (result) {
        booked(*result);
    }
}

void PaymentFlow::tryBooking()
{
    // bookAside returns false only when nothing was handed over, so going on in place cannot book
    // the same draft twice.
    if (!m_lockTry && bookAside()) {
        return;
    }
    bool lockHeld = false;
    const std::optional<SaleResult> result = book(lockHeld);
    if (lockHeld) {
        // The timer factory exists here: lockHeld is set only with m_lockTry present, and
        // lockTries gives one only when there are timers.
        if (!m_lockTimer) {
            m_lockTimer = m_services.timers->createTimer();
        }
        // Each refused try starts the timer anew for 5 ms. m_busy stays set in between, so the
        // tenders cannot change while the payment waits.
        m_lockTimer->start(kLockTryGap, false, [this] {
            if (!m_closed) {
                tryBooking();
            }
        });
        if (!m_waitingForLock) {
            // The sheet shows the booking under way while the till goes on.
            m_waitingForLock = true;
            notifyChanged();
        }
        return;
    }
    m_waitingForLock = false;
    m_lockTry = {};
    if (result) {
        booked(*result);
    }
}

// Turns the current cart, session and shift into a draft and returns the call that books it. The
// draft is captured by value, so the returned function can run without this payment.
std::function<SaleResult(const PaymentBooking&)> PaymentFlow::bookingOfNow() const
{
    const PosSetup& setup = m_request.setup;
    if (!m_request.table) {
        const SaleDraft draft = buildSaleDraft(*m_cart, m_request.user.userId, m_s, m_request.shiftId, setup.tax(),
            setup.terminalId, m_request.channel, setup.deviceId);
        return [draft](const PaymentBooking& booking) { return booking.createSale(draft); };
    }
    const TablePayment& table = *m_request.table;
    const TableSettlementDraft draft = buildTableSettlement(
        *m_cart, table.tax, m_request.user.userId, m_roundIds, m_s, m_request.shiftId, table.tableId, setup.terminalId);
    return [draft](const PaymentBooking& booking) {
        const SettleResult settled = booking.settle(draft);
        // Put into the shape of a sale's result, so that both kinds take the same path afterwards.
        return SaleResult { settled.orderId, settled.invoiceNumber, settled.replayed };
    };
}

std::optional<SaleResult> PaymentFlow::book(bool& lockHeld)
{
    return outcomeOf([&]() -> std::optional<SaleResult> {
        const PaymentBooking booking = m_services.booking();
        if (!m_lockTry) {
            return bookingOfNow()(booking);
        }
        std::optional<SaleResult> result;
        // False means that the lock was held. That is no failure: the caller sees lockHeld and
        // tries again, and no error is shown.
        if (!m_lockTry([&] { result = bookingOfNow()(booking); })) {
            lockHeld = true;
            return std::nullopt;
        }
        return result;
    });
}

// After a caught error an empty answer needs nothing more from the caller, as the failure has been
// reported or the bill reloaded. An attempt that met a held lock also returns empty; lockHeld
// tells the two apart.
std::optional<SaleResult> PaymentFlow::outcomeOf(const std::function<std::optional<SaleResult>()>& attempt)
{
    try {
        return attempt();
    } catch (const TableBillChangedException&) {
        reloadTableBill();
    } catch (const TableBillWithoutRoundsException&) {
        failWith(PaymentFailure::noRounds);
    } catch (const UnknownProductsException& unknown) {
        // The names are collected before failWith, whose notification makes the sheet show them.
        markUnknown(unknown.productIds());
        failWith(PaymentFailure::unknownProducts);
    } catch (const std::exception&) {
        if (std::optional<SaleResult> stored = storedAfterFailure()) {
            return stored;
        }
        failWith(PaymentFailure::failed);
    }
    return std::nullopt;
}

std::optional<SaleResult> PaymentFlow::storedAfterFailure()
{
    // The booking may have been written before the failure (a reply lost after the commit): a
    // sale stored under this session's id is booked, whatever was thrown. A settlement has no
    // such look-up; settling the same session again answers it as replayed.
    if (m_request.table) {
        return std::nullopt;
    }
    try {
        const PaymentBooking booking = m_services.booking();
        if (!booking.bookedSale) {
            return std::nullopt;
        }
        return booking.bookedSale(m_s.id());
    } catch (const std::exception&) {
        // A failed look-up counts as no stored sale, and outcomeOf then reports the booking as
        // failed.
        return std::nullopt;
    }
}

void PaymentFlow::markUnknown(const std::vector<QString>& productIds)
{
    const std::set<QString> ids(productIds.begin(), productIds.end());
    m_unknownProducts.clear();
    // Goes by lines and not by products: with A unknown and the lines A, B, A the name is listed
    // twice. Lines without a product id are passed over.
    for (const PosCartLine& line : m_cart->lines) {
        if (line.productId && ids.contains(*line.productId)) {
            m_unknownProducts.push_back(line.nameI18n);
        }
    }
}

void PaymentFlow::failWith(PaymentFailure failure)
{
    // Lowered before the notification, so that the sheet redraws with the payment open for another
    // try.
    m_busy = false;
    m_failure = failure;
    notifyChanged();
}

void PaymentFlow::reloadTableBill()
{
    if (!m_request.table) {
        return;
    }
    std::optional<TableBill> bill;
    try {
        bill = m_services.booking().bill(m_request.table->tableId);
    } catch (const std::exception&) {
        failWith(PaymentFailure::failed);
        return;
    }
    if (!bill) {
        m_busy = false;
        // Told before close(), because closing leads to afterTableSheet, which reads this mark to
        // choose its message.
        if (m_request.table->onBillGone) {
            m_request.table->onBillGone();
        }
        close(std::nullopt);
        return;
    }
    const PosCartPtr current = m_services.tillCart ? m_services.tillCart() : PosCart::empty();
    m_cart = tableBillCart(bill, current ? *current : *PosCart::empty(), m_request.setup.tax());
    // Counted after m_cart was replaced, as cartTotal() reads it. A bill of 3000 that a new round
    // raised to 3800 opens a fresh cash session over 3800; the old tenders were entered against
    // 3000, so the cashier has to confirm anew.
    const int64_t total = cartTotal();
    m_busy = false;
    // Renewed with the cart, or the next settlement would name rounds that no longer match its
    // lines.
    m_roundIds = bill->roundIds();
    m_newTotal = total;
    m_mode = PayMode::cash;
    m_advanced = false;
    m_beforeAdvanced.reset();
    m_s = openSession(total, QStringLiteral("cash"));
    notifyChanged();
}

void PaymentFlow::booked(const SaleResult& result)
{
    // From here on the sale is booked: what fails now is reported as failing after it.
    runAfterSale(result);
    // Each step has its own try, so that one failing neither stops the next nor makes the booked
    // sale look unbooked.
    try {
        if (m_services.takePaidFromTillCart) {
            // A table's bill is not the till's cart: the till's cart is emptied as it was.
            m_services.takePaidFromTillCart(m_request.table ? nullptr : m_cart);
        }
    } catch (const std::exception&) {
        keepFailure(AfterSaleFailure::cart);
    }
    try {
        if (m_services.nudgeSync) {
            m_services.nudgeSync();
        }
    } catch (const std::exception&) {
        // Sync catches up on its own schedule.
    }
    // From here m_result takes over from m_busy in refusing edits and a second confirmation.
    m_busy = false;
    m_result = result;
    m_change = m_s.changeInChangeCurrency();
    m_changeCurrency = m_s.changeCurrency();
    m_debt = m_s.settlement().debtMinor;
    notifyChanged();
    // Comes last, so that the sheet already shows the sale as booked while the printer works.
    autoPrint();
}

void PaymentFlow::runAfterSale(const SaleResult& result)
{
    if (m_afterSaleRan) {
        return;
    }
    // Set before the callbacks run, so that one that throws is not repeated by a later call.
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
        // The error names the steps that failed, and each one other than the kitchen counts as the
        // display.
        for (const AfterSaleStep step : error.steps()) {
            keepFailure(step == AfterSaleStep::kitchen ? AfterSaleFailure::kitchen : AfterSaleFailure::display);
        }
    } catch (const std::exception&) {
        // Any other exception does not tell which step failed, so both are reported.
        keepFailure(AfterSaleFailure::kitchen);
        keepFailure(AfterSaleFailure::display);
    }
}

void PaymentFlow::keepFailure(AfterSaleFailure failure)
{
    if (std::find(m_afterSaleFailures.begin(), m_afterSaleFailures.end(), failure) == m_afterSaleFailures.end()) {
        m_afterSaleFailures.push_back(failure);
    }
}

void PaymentFlow::autoPrint()
{
    if (!m_result) {
        return;
    }
    m_autoPrinting = true;
    notifyChanged();
    const std::weak_ptr<bool> alive = m_alive;
    auto finished = [this, alive](std::optional<PrintResult> outcome) {
        if (alive.expired() || m_closed) {
            return;
        }
        m_autoPrinting = false;
        // An empty outcome means that there was nothing to report, and the receipt state stays as
        // it was.
        if (outcome) {
            m_receiptState = ReceiptState::done;
            m_printOutcome = outcome;
            if (m_events.autoPrinted) {
                m_events.autoPrinted(*outcome);
            }
        }
        notifyChanged();
    };
    try {
        const std::shared_ptr<SaleReceiptPrinter> printer
            = m_services.receiptPrinter ? m_services.receiptPrinter() : nullptr;
        if (!printer) {
            finished(std::nullopt);
            return;
        }
        printer->afterSale(m_result->orderId, [finished](AfterSaleResult done) {
            // The receipt's job when one ran; else a drawer opened on its own.
            finished(done.receipt ? done.receipt : done.drawer);
        });
    } catch (const std::exception&) {
        // A throw is shown as a failed print; the sale itself stays booked.
        finished(PrintResult::failedWith(std::nullopt));
    }
}

void PaymentFlow::print()
{
    printWith(false);
}

void PaymentFlow::printThroughDialog()
{
    printWith(true);
}

void PaymentFlow::printWith(bool throughDialog)
{
    // A running print blocks another one, but a finished one does not, so a receipt can be printed
    // again.
    if (!m_result || m_receiptState == ReceiptState::printing) {
        return;
    }
    m_receiptState = ReceiptState::printing;
    notifyChanged();
    const std::weak_ptr<bool> alive = m_alive;
    auto finished = [this, alive](PrintResult outcome) {
        if (alive.expired() || m_closed) {
            return;
        }
        // Done says that the job has ended, not that it worked; m_printOutcome tells which.
        m_receiptState = ReceiptState::done;
        m_printOutcome = outcome;
        notifyChanged();
        // Printed and shared both count as having reached the customer; another outcome goes to
        // receiptNotPrinted.
        const bool reached = outcome.outcome == PrintOutcome::printed || outcome.outcome == PrintOutcome::shared;
        if (!reached && m_events.receiptNotPrinted) {
            m_events.receiptNotPrinted(outcome);
        }
    };
    try {
        const std::shared_ptr<PrintService> service = m_services.printService ? m_services.printService() : nullptr;
        if (!service) {
            // Without a print service the receipt cannot print: a failed print, not a
            // receipt that stays "printing" for good.
            finished(PrintResult::failedWith(std::nullopt));
            return;
        }
        if (throughDialog) {
            service->printReceiptThroughDialog(m_result->orderId, finished);
        } else {
            service->printReceipt(m_result->orderId, false, finished);
        }
    } catch (const std::exception&) {
        finished(PrintResult::failedWith(std::nullopt));
    }
}

void PaymentFlow::openPrinterSettings()
{
    // Copied before close(), which can lead the till to drop its reference to this payment; no
    // member may be read after that.
    const std::function<void()> open = m_request.openPrinterSettings;
    if (!m_result || !open) {
        return;
    }
    close(m_result);
    open();
}

void PaymentFlow::close(std::optional<SaleResult> result)
{
    if (m_closed) {
        return;
    }
    // Set before the callbacks, so that a close() called from within one of them returns at once.
    m_closed = true;
    // A booking still waiting for the lock in place ends here, nothing of it written; one handed
    // to the writer goes on, and its answer still reaches this payment.
    if (m_lockTimer) {
        m_lockTimer->stop();
    }
    // A copy: the sheet detaches itself as it closes, which replaces the events.
    const std::function<void(const std::optional<SaleResult>&)> closed = m_events.closed;
    if (m_finish) {
        m_finish(result);
    }
    if (closed) {
        closed(result);
    }
}

void PaymentFlow::closeForScan(const QString& code)
{
    if (m_closed) {
        return;
    }
    // Copied ahead of close() as in openPrinterSettings. The code is passed on even when nothing
    // was booked and m_result is empty.
    const std::function<void(const QString&)> next = m_request.onNextCode;
    close(m_result);
    if (next) {
        next(code);
    }
}

} // namespace tarlex::pos
