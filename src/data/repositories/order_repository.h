#pragma once

// The sales of the till: booking a confirmed payment as an order with its lines, payments,
// stock movements and debt; invoice numbers; voids that give stock and debt back; and the
// reads of single orders.

#include "data/repositories/order_loader.h"
#include "data/repositories/order_models.h"
#include "data/repositories/repo_support.h"

#include <functional>
#include <memory>
#include <optional>

namespace tarlex {

class StepUpApprovals;

class OrderRepository final {
public:
    // Without a clock or session the repository uses its own (offset 0; nobody signed in).
    explicit OrderRepository(AppDatabase& database, AppClock* clock = nullptr, const SessionActor* session = nullptr);

    // Books the sale in one transaction, for the member signed in, who needs "pos.checkout" and
    // is recorded as the cashier whatever the draft names. A draft whose id is booked already
    // returns the stored order's number with `replayed` and writes nothing. The draft is
    // checked first (lines, amounts, debt and status) and its totals against its lines (a
    // total the lines do not give is refused, never booked as an unseen discount); inside the
    // transaction the member's discount policy, an owner's approval redeemed on this device and
    // the customer's credit limit are checked.
    SaleResult createSale(const SaleDraft& draft);
    // The same for the system's own set-up paths (SetupAuthority), which book sales no member
    // made and so skip the member checks; a member named here must be the one signed in.
    SaleResult createSale(const SaleDraft& draft, const Actor& actor);

    // True when voided now, false when it was voided already. The session's member voids and
    // is recorded as the voider; it needs "order.void" (nobody signed in may not void). Stock
    // comes back, debt is reversed; payments and the number stay. A member whose role must
    // step up (and any call that names an approver) needs an active owner whose approval was
    // given on this device just now: the PIN of an owner who has one, or the tap of an owner
    // who signs in without a PIN. The grant is redeemed by the void, so it approves one void.
    bool voidOrder(const QString& orderId, const std::optional<QString>& approvedByUserId, const QString& reason);

    std::optional<OrderDetail> orderDetail(const QString& orderId);
    // Read anew after every change of `orders` (not of lines or payments alone).
    Watch<std::optional<OrderDetail>> watchOrderDetail(
        const QString& orderId, WatchListener<std::optional<OrderDetail>> listener);

    // One stock movement and its outbox mark.
    struct Movement {
        int64_t deltaMilli = 0;
        std::optional<QString> lotId;
        QString productId;
        QString refId;
        QString refType;
        QString storeId;
        QString typeKey;
        std::optional<QString> userId;
        // Given for a record that every device derives alike (a void's returns); a record of
        // that id already here is the same one and is not written again.
        std::optional<QString> id;
    };
    void movement(const Movement& movement, const QDateTime& at);
    // One ledger entry (positive raises the customer's debt) and its outbox mark.
    struct LedgerEntry {
        int64_t amountMinor = 0;
        QString currencyCode;
        QString customerId;
        std::optional<int64_t> rateMicros;
        QString refId;
        QString refType;
        QString storeId;
        QString typeKey;
        std::optional<QString> userId;
        std::optional<QString> note;
        std::optional<QString> id; // as for a movement
    };
    void ledger(const LedgerEntry& entry, const QDateTime& at);

    // The device-local record of where a void was made: the terminal id of this device, empty
    // when it has none. The drawer that paid a refund is the one of that terminal.
    static QString voidTerminalKey(const QString& orderId);
    // The ids of a void's stock return for one line and of its debt reversal in one currency,
    // the same on every device (the sale's time keeps them in the sale's place among ids).
    static QString voidReturnId(const QString& orderId, const QString& itemId, int64_t soldAtMillis);
    // The id of the part of a line's return that goes back to one lot the sale took it from.
    static QString voidLotReturnId(
        const QString& orderId, const QString& itemId, const QString& lotId, int64_t soldAtMillis);
    static QString voidReversalId(const QString& orderId, const QString& currencyCode, int64_t soldAtMillis);

    RepoContext& context() { return m_context; }
    // The approvals that voids redeem; without them no void needing one goes through.
    void setStepUpApprovals(std::shared_ptr<StepUpApprovals> approvals) { m_approvals = std::move(approvals); }

private:
    SaleResult book(const SaleDraft& draft, const Actor& actor);
    // The steps of a booking, in the order of their effects inside its transaction.
    void writeOrder(const SaleDraft& draft, const StoreRow& store, const QString& invoice, const QDateTime& now);
    void writeLines(const SaleDraft& draft);
    void writePayments(const SaleDraft& draft);
    void writeStockMovements(const SaleDraft& draft, const StoreRow& store, const QDateTime& now);
    void writeDebt(const SaleDraft& draft, const StoreRow& store, const QDateTime& now);

    // Refuses (throws) unless the approver may approve this void right now.
    void checkVoidApproval(const QString& actingUserId, const std::optional<QString>& approvedByUserId);

    RepoContext m_context;
    std::shared_ptr<StepUpApprovals> m_approvals;
};

} // namespace tarlex
