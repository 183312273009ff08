#pragma once

// Restaurant table bills. A bill has no row of its own: it is the set of a table's orders
// whose payment status is "open", each round a `table_rounds` row that its lines name. The
// repository reads the bills, books rounds and line reductions with their stock, stamps
// rounds done in the kitchen and turns a bill into one paid order.

#include "data/repositories/repo_support.h"
#include "data/repositories/table_models.h"

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>

namespace tarlex {

class StepUpApprovals;

// The repository's reads on `db`, the program's connection or a worker's (a print reads a
// bill aside, so that the till's thread holds none of it); `tables` names the tables.
OpenTables readOpenTables(Database& db, const SchemaTables& tables);
std::optional<TableBill> readTableBill(Database& db, const SchemaTables& tables, const QString& tableId);

class TableBillRepository final {
public:
    // The writes act for the session's member, who must hold "pos.checkout" and is recorded as
    // the one who made them, whatever a draft names; nobody signed in, or a member unknown or
    // deactivated, is refused with "forbidden".
    explicit TableBillRepository(
        AppDatabase& database, AppClock* clock = nullptr, const SessionActor* session = nullptr);

    // Every table with an open order; no transaction.
    OpenTables openTables();
    // Again after every change of orders, their lines, rounds, members or stores.
    Watch<OpenTables> watchOpenTables(WatchListener<OpenTables> listener);
    // None when the table has no open order.
    std::optional<TableBill> bill(const QString& tableId);
    Watch<std::optional<TableBill>> watchBill(const QString& tableId, WatchListener<std::optional<TableBill>> listener);

    // Books a round, opening an order on a free table; a round id stored already writes
    // nothing. Stock leaves with the round.
    RoundResult addRound(const TableRoundDraft& draft);
    // Reduces a line to `newQuantityMilli` (0 removes it) and puts its stock back; none when
    // the change id is stored already.
    std::optional<LineChangeResult> changeLine(const QString& changeId, const QString& lineId, int64_t newQuantityMilli,
        const QString& tableId, const QString& userId);
    // Stamps the round's kitchen ticket as printed; the number of rounds stamped (0 or 1).
    int64_t markKitchenDone(const QString& tableId, const QString& roundId);

    // Merges the table's open orders into the earliest and pays it; a settlement id stored
    // already answers the earlier result and writes nothing. The figures must be those of the
    // bill's lines, and the settlement passes the checks of a sale: the member's discount
    // policy, an owner's approval redeemed on this device, the customer's credit limit.
    SettleResult settle(const TableSettlementDraft& draft);
    // Whether this device may take payment for the bill.
    bool canSettleHere(const TableBill& bill);

    // The approvals that settlements with a discount beyond the member's policy redeem.
    void setStepUpApprovals(std::shared_ptr<StepUpApprovals> approvals) { m_approvals = std::move(approvals); }

private:
    // The id of the member signed in, once it may write; refuses otherwise.
    QString requireRight() const;
    std::vector<OrderRow> openOrders(const QString& tableId);
    std::optional<QString> kv(const QString& key);

    int64_t nextSortOrder(const QString& orderId);
    void movement(int64_t deltaMilli, const QDateTime& at, const QString& productId, const QString& roundId,
        const QString& storeId, const QString& userId);
    bool roundUnsent(const std::optional<QString>& roundId);

    bool serverless();
    bool anyStale(const std::vector<QString>& orderIds);

    RepoContext m_ctx;
    AppDatabase& m_app;
    std::shared_ptr<StepUpApprovals> m_approvals;
};

} // namespace tarlex
