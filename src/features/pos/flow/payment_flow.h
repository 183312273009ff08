#pragma once

// How the open sale or a table's bill is paid, without the sheet's widgets: the payment being
// entered, the one confirmation that books the sale or settles the bill, what each failure of
// the booking leaves behind, a sale found booked after its reply was lost, the table bill read
// again when it changed, the till's steps after the sale, the customer's balance and the
// receipt prints. The till's pay action starts and owns it; the payment sheet it is handed
// builds and paints from this state and forwards the cashier's taps and keys here.

#include "core/customers/ledger.h"
#include "core/i18n_field.h"
#include "data/repositories/order_models.h"
#include "features/pos/flow/receipt_state.h"
#include "features/pos/state/payment_booking.h"
#include "features/pos/state/payment_flow_services.h"
#include "features/pos/state/payment_request.h"
#include "features/pos/state/payment_session.h"
#include "services/print_service/print_outcome.h"

#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace tarlex::app_state {
class AppTimer;
}

namespace tarlex::pos {

enum class PayMode { cash, electronic, debt };

// Why the last confirmation booked nothing.
enum class PaymentFailure {
    none,
    failed, // nothing was recorded; the cashier may try again
    noRounds, // the table bill has no rounds this device may settle
    unknownProducts, // lines name products this shop does not have
};

// A step after the booking that failed; the sale itself stands.
enum class AfterSaleFailure { kitchen, display, cart };

struct PaymentFlowEvents {
    std::function<void()> changed; // what the sheet shows changed
    std::function<void()> bookingStarted; // the confirm button turns busy
    std::function<void(const PrintResult&)> autoPrinted; // the outcome of the print after the sale
    // A receipt asked for by the cashier that did not print (failed, no printer, cancelled).
    std::function<void(const PrintResult&)> receiptNotPrinted;
    // The payment closed with this result (none without a sale): the sheet showing it goes.
    std::function<void(const std::optional<SaleResult>&)> closed;
};

class PaymentFlow;

// The payment of the till whose services these are, as its pay action starts it; the sheet
// that shows it attaches itself.
std::shared_ptr<PaymentFlow> startTillPayment(PaymentFlowServices services, PaymentRequest request);

class PaymentFlow final : public std::enable_shared_from_this<PaymentFlow> {
public:
    // `finish` is called once, when the payment closes: with the booked sale's result, or
    // none without one.
    PaymentFlow(PaymentFlowServices services, PaymentRequest request, PaymentFlowEvents events,
        std::function<void(std::optional<SaleResult>)> finish);
    ~PaymentFlow();
    PaymentFlow(const PaymentFlow&) = delete;
    PaymentFlow& operator=(const PaymentFlow&) = delete;

    // The sheet that shows this payment: it hears the events in place of those given at the
    // start, and the customer picker opens over it. Detached, the flow goes on without one.
    void attachSheet(PaymentFlowEvents events, PaymentCustomerPick pickCustomer);
    void detachSheet();

    const PaymentRequest& request() const { return m_request; }
    const PaymentSession& session() const { return m_s; }
    const PosCartPtr& cart() const { return m_cart; }
    PayMode mode() const { return m_mode; }
    bool busy() const { return m_busy; }
    bool failed() const { return m_failure != PaymentFailure::none; }
    PaymentFailure failure() const { return m_failure; }
    // The names of the cart lines whose products are unknown, in cart order (last failure).
    const std::vector<LocalizedText>& unknownProducts() const { return m_unknownProducts; }
    bool advanced() const { return m_advanced; }
    const QString& provider() const { return m_provider; }
    const std::optional<SaleResult>& result() const { return m_result; }
    // Captured when the sale was booked.
    int64_t change() const { return m_change; }
    const QString& changeCurrency() const { return m_changeCurrency; }
    int64_t debt() const { return m_debt; }
    std::optional<int64_t> balance() const { return m_balance; }
    ReceiptState receiptState() const { return m_receiptState; }
    bool autoPrinting() const { return m_autoPrinting; }
    const std::optional<PrintResult>& printOutcome() const { return m_printOutcome; }
    bool closed() const { return m_closed; }
    bool scanDropped() const { return m_scanDropped; }
    // The total of a table bill read again after it changed.
    std::optional<int64_t> newTotal() const { return m_newTotal; }
    const std::vector<AfterSaleFailure>& afterSaleFailures() const { return m_afterSaleFailures; }

    bool creditOn() const;
    bool mayOverride() const;
    // The keys type into the active tender's amount.
    bool typing() const;
    std::optional<CreditCheck> credit() const;
    bool canConfirm() const;

    // Each does nothing while the booking runs or once the sale is booked.
    void update(const std::function<PaymentSession(const PaymentSession&)>& change);
    void chooseMode(PayMode mode);
    void payExact();
    void payOnCredit();
    void chooseProvider(const QString& key);
    void toggleAdvanced();
    void confirm();

    void chooseCustomer();
    // A scanner's burst typed into the sheet: the session from before it comes back.
    void dropScan(const std::optional<PaymentSession>& beforeBurst);
    // The receipt again, once the sale is booked and no print of it runs.
    void print();
    // The receipt once through the system's print dialog, the same way.
    void printThroughDialog();
    // Whether the printer settings can be opened from here (the member may manage printers).
    bool canOpenPrinterSettings() const { return static_cast<bool>(m_request.openPrinterSettings); }
    // Closes with the booked sale and opens the printer settings.
    void openPrinterSettings();
    void close(std::optional<SaleResult> result);
    // Closes with the result, then hands the code to the till as the next sale's first scan.
    void closeForScan(const QString& code);

private:
    PosTax tax() const;
    int64_t cartTotal() const;
    PaymentSession openSession(int64_t total, const QString& method) const;
    void notifyChanged();
    void loadBalance();
    void failWith(PaymentFailure failure);
    // The tries of this booking at the write lock, where they can be made again from the event
    // loop; none to wait for the lock in place.
    BookingTry lockTries() const;
    // One try: the sale booked, or the failure's outcome set, or (the lock held by another
    // connection, nothing written) the next try a moment later.
    void tryBooking();
    // Whether the booking went to a writer of its own, off the interface thread; its end comes
    // back to bookedAside, also once the sheet or the payment's owner is gone.
    bool bookAside();
    struct AsideOutcome;
    void bookedAside(const AsideOutcome& outcome);
    // The booked sale; none when it failed, with the failure's outcome set, or when another
    // connection held the write lock (`lockHeld` set; nothing was written).
    std::optional<SaleResult> book(bool& lockHeld);
    // What `attempt` booked; none when it failed (or booked nothing), the failure's outcome set.
    std::optional<SaleResult> outcomeOf(const std::function<std::optional<SaleResult>()>& attempt);
    // The sale or the table's settlement as confirmed now, to be booked with a booking.
    std::function<SaleResult(const PaymentBooking&)> bookingOfNow() const;
    std::optional<SaleResult> storedAfterFailure();
    void markUnknown(const std::vector<QString>& productIds);
    void reloadTableBill();
    void booked(const SaleResult& result);
    void runAfterSale(const SaleResult& result);
    void keepFailure(AfterSaleFailure failure);
    void autoPrint();
    void printWith(bool throughDialog);

    PaymentFlowServices m_services;
    PaymentRequest m_request;
    PaymentFlowEvents m_events;
    std::function<void(std::optional<SaleResult>)> m_finish;
    // Answers of prints and pickers that arrive after the flow is gone change nothing.
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);

    PosCartPtr m_cart;
    PaymentSession m_s;
    PayMode m_mode = PayMode::cash;
    std::vector<QString> m_roundIds;
    bool m_busy = false;
    // While the write lock is held elsewhere the booking is tried again a timer's step apart,
    // the interface going on meanwhile; the flow's end ends the tries with nothing written.
    BookingTry m_lockTry;
    std::unique_ptr<app_state::AppTimer> m_lockTimer;
    bool m_waitingForLock = false;
    PaymentFailure m_failure = PaymentFailure::none;
    std::vector<LocalizedText> m_unknownProducts;
    bool m_advanced = false;
    std::optional<PaymentSession> m_beforeAdvanced;
    QString m_provider = QStringLiteral("fib");
    std::optional<SaleResult> m_result;
    int64_t m_change = 0;
    QString m_changeCurrency;
    int64_t m_debt = 0;
    std::optional<int64_t> m_balance;
    ReceiptState m_receiptState = ReceiptState::idle;
    bool m_autoPrinting = false;
    std::optional<PrintResult> m_printOutcome;
    bool m_closed = false;
    bool m_scanDropped = false;
    std::optional<int64_t> m_newTotal;
    // The till's after-sale action ran for this payment's sale: it never runs twice, and a
    // confirmation that finds the sale booked already still runs it once.
    bool m_afterSaleRan = false;
    std::vector<AfterSaleFailure> m_afterSaleFailures;
};

} // namespace tarlex::pos
