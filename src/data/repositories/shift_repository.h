#pragma once

// The cashier shifts of the till: opening with the opening cash per currency, the open shift of
// a terminal or member, closing with the counted cash, and the inputs of the drawer's expected
// cash (payments, debt payments, cash-outs, drawer expenses and refunds) with their signs.

#include "core/back_office/shift.h"
#include "data/db/generated/shift_tables.g.h"
#include "data/db/table_rules/shift_close.h"
#include "data/repositories/order_loader.h"
#include "data/repositories/repo_support.h"

#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace tarlex {

struct ShiftDetail {
    ShiftRow shift;
    std::vector<ShiftCountRow> counts; // by currency code
    // Currency code -> opening amount, in the order of `counts`.
    std::vector<std::pair<QString, int64_t>> openingByCurrency() const;
    bool operator==(const ShiftDetail&) const = default;
};

struct ShiftPaymentRow {
    OrderPaymentRow payment;
    OrderRow order;
    bool operator==(const ShiftPaymentRow&) const = default;
};

// The payments as the drawer sees them: those of orders not voided (a voided order's money
// reaches a drawer as a refund, if at all), each with its change.
std::vector<ShiftPayment> drawerPaymentsOf(const std::vector<ShiftPaymentRow>& rows);
// The orders as the shift's summary counts them: total, void time (ISO-8601 in UTC) and
// each payment with its change.
std::vector<ShiftOrder> shiftOrdersOf(const std::vector<OrderDetail>& orders);

// The repository's reads on `db`, the program's connection or a worker's (a shift's report is
// read aside, so that the till's thread holds none of it); `tables` names the tables. Each
// answers as the repository's method of the same meaning does.
std::optional<ShiftDetail> readShiftDetail(Database& db, const SchemaTables& tables, const QString& shiftId);
std::vector<ShiftPaymentRow> readShiftPayments(Database& db, const SchemaTables& tables, const QString& shiftId);
std::vector<OrderDetail> readShiftOrders(Database& db, const SchemaTables& tables, const QString& shiftId);
std::vector<DrawerDebtPayment> readShiftDebtPayments(Database& db, const QString& shiftId);
std::vector<DrawerDebtPayment> readShiftCashOuts(Database& db, const QString& shiftId);
std::vector<DrawerOutflow> readShiftExpenses(
    Database& db, const QString& shiftId, const std::optional<QDateTime>& closedAt);
std::vector<ShiftPayment> readShiftRefunds(
    Database& db, const SchemaTables& tables, const QString& shiftId, const std::optional<QString>& terminalId);

// A refusal of the shift repository; its one code is "forbidden".
class ShiftException : public RepositoryException {
public:
    explicit ShiftException(QString code)
        : RepositoryException(QStringLiteral("ShiftException"), std::move(code))
    {
    }
};

class ShiftRepository final {
public:
    explicit ShiftRepository(AppDatabase& database, AppClock* clock = nullptr, const SessionActor* session = nullptr);

    // The newest open shift of the terminal when one is given, else of the member when one is
    // given, else of the store.
    std::optional<ShiftRow> currentOpenShift(
        const std::optional<QString>& terminalId, const std::optional<QString>& userId = std::nullopt);
    Watch<std::optional<ShiftRow>> watchCurrentOpenShift(const std::optional<QString>& terminalId,
        const std::optional<QString>& userId, WatchListener<std::optional<ShiftRow>> listener);

    // The id of the terminal's open shift when it has one (of the member's shift without a
    // terminal, for a device without one), else of a new shift with the opening cash. The
    // session's member needs "shift.own.open_close" and opens its own shift only: a `userId`
    // other than the member signed in is refused.
    QString openShift(const std::vector<std::pair<QString, int64_t>>& openingCash,
        const std::optional<QString>& terminalId, const QString& userId);
    QString openShift(const std::vector<std::pair<QString, int64_t>>& openingCash,
        const std::optional<QString>& terminalId, const QString& userId, const Actor& actor);
    // Closes an open shift with its counts (an opening amount stays); null notes keep the
    // stored ones. The session's member needs "shift.own.open_close"; a cashier closes its own
    // shift only, an owner or a manager any shift.
    void closeShift(
        const QString& shiftId, const std::vector<ShiftCloseCount>& counts, const std::optional<QString>& notes);
    void closeShift(const QString& shiftId, const std::vector<ShiftCloseCount>& counts,
        const std::optional<QString>& notes, const Actor& actor);

    std::optional<ShiftDetail> shiftDetail(const QString& shiftId);
    // The payments of the shift's orders (voided and open ones too), by order creation, then
    // as stored.
    std::vector<ShiftPaymentRow> paymentsForShift(const QString& shiftId);
    // The shift's orders that are not open table bills, voided ones included.
    std::vector<OrderDetail> ordersForShift(const QString& shiftId);
    // Debt payments booked to the shift, as the drawer received them (positive).
    std::vector<DrawerDebtPayment> debtPaymentsForShift(const QString& shiftId);
    // Cash handed to customers from the drawer (positive).
    std::vector<DrawerDebtPayment> cashOutsForShift(const QString& shiftId);
    // Drawer expenses of the shift not voided, or voided after the closing time.
    std::vector<DrawerOutflow> expensesForShift(const QString& shiftId, const std::optional<QDateTime>& closedAt);
    // The payments of orders of other shifts (or none) voided on this device while the shift
    // ran, when the shift belongs to `terminalId`; empty otherwise.
    std::vector<ShiftPayment> refundsForShift(const QString& shiftId, const std::optional<QString>& terminalId);

    RepoContext& context() { return m_context; }

private:
    std::optional<ShiftRow> shiftById(const QString& shiftId);
    // The member the write acts as (the one signed in, or the system), once it holds
    // "shift.own.open_close"; refuses otherwise.
    Actor requireAccess(const Actor& actor);

    RepoContext m_context;
};

} // namespace tarlex
