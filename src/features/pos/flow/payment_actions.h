#pragma once

// Starting a payment: the checks before the payment sheet opens (an open shift, the discount
// approval, the coupon, the table bill), the request and the PaymentFlow that settles it (this
// action owns it; the sheet is handed it), the customer display and what comes back from the
// sheet; and the header's shift button.

#include "features/pos/flow/till_context.h"
#include "features/pos/state/payment_request.h"

#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace tarlex::pos {

class CodeEntryActions;
class DiscountActions;
class KitchenActions;
class PaymentFlow;
class TableActions;

class PaymentActions final {
public:
    PaymentActions(TillContext& till, DiscountActions& discounts, TableActions& tables, KitchenActions& kitchen,
        CodeEntryActions& codes);

    void pay(bool canCheckout, bool exact = false, const QString& method = QStringLiteral("cash"), Done done = {});
    void sendAndPay(bool canCheckout, Done done = {});
    void shiftTap();
    bool paying() const { return m_paying; }

private:
    // What one payment run keeps until the sheet has closed.
    struct PayRun;
    using ShiftReady = std::function<void(const std::optional<QString>& shiftId)>;

    void setPaying(bool paying);
    // Always afterwards, also when a step stopped: the display closes, the till is idle again
    // and a code scanned on the success view starts the next sale.
    Done paymentEnd(const std::shared_ptr<PayRun>& run, Done finish);
    // The member has an open shift where the store keeps shifts (asking to open one); then
    // `then` with the open shift's id, else `stop`.
    void shiftReady(const PosSetup& setup, DoneBool done);
    void readyShift(const PosSetup& setup, ShiftReady then, Done stop);
    // The request every payment sheet starts from.
    PaymentRequest request(const PosSetup& setup, const PosCartPtr& cart, const app_state::SessionUser& user,
        const std::optional<QString>& shiftId, const QString& method, bool exact, const std::shared_ptr<PayRun>& run);

    // The walk-in sale: the discount and the coupon are checked, then the sheet opens.
    void checkSale(Done end, Done open);
    void openSaleSheet(const std::shared_ptr<PayRun>& run, Done end, bool exact, const QString& method,
        const std::optional<QString>& shiftId);

    // The table's bill: settled here unless another device must, after the same checks.
    void payTable(bool exact, const QString& method, Done done);
    void openTableSheet(const QString& tableId, const QString& label, const PosTax& billTax, bool exact,
        const QString& method, const std::optional<QString>& shiftId, Done done);
    void afterTableSheet(const std::shared_ptr<PayRun>& run, const QString& tableId, const QString& label, Done done);
    // Starts the payment of the request and hands it to the sheet; `closed` once it has closed.
    void showPayment(PaymentRequest request, PosDone<SaleResult> closed);

    TillContext& m_till;
    DiscountActions& m_discounts;
    TableActions& m_tables;
    KitchenActions& m_kitchen;
    CodeEntryActions& m_codes;
    bool m_paying = false;
    // The payment under way, from the sheet's opening until the till is idle again.
    std::shared_ptr<PaymentFlow> m_payment;
};

} // namespace tarlex::pos
