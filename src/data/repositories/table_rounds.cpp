// The writes of a table bill before it is paid: rounds, line reductions and kitchen marks.

#include "core/catalog/pack.h"
#include "core/ids.h"
#include "core/money/checked_math.h"
#include "data/db/table_access.h"
#include "data/db/table_rules/invoice_number.h"
#include "data/db/table_rules/kitchen_payload.h"
#include "data/repositories/order_repository.h"
#include "data/repositories/sale_checks.h"
#include "data/repositories/table_bill_repository.h"
#include "data/sync/kv_keys.h"
#include "data/sync/table_bill_totals.h"

#include <algorithm>
#include <iterator>

namespace tarlex {

// Everything from the repeat check to the stock movements runs in one transaction, so the order,
// its items, the round and the totals are stored together or not at all. The first round of a
// table also creates the order; a later round adds its lines to the first open order found. The
// returned RoundResult is empty both for a new round and for a repeated one, so the caller cannot
// tell them apart by it.
RoundResult TableBillRepository::addRound(const TableRoundDraft& draft)
{
    if (draft.lines.empty())
        throw ArgumentError(QString(), QString(), QStringLiteral("Runde ohne Positionen"));
    return m_app.db().transaction([&]() -> RoundResult {
        const QString member = requireRight();
        // The round id guards against repeats: a second call with the same id leaves here before
        // it adds items, takes stock or draws an invoice number.
        if (!selectRows(m_app.db(), m_app.tableRounds(), QStringLiteral("WHERE \"id\" = ? LIMIT 1"), { draft.roundId })
                 .empty())
            return RoundResult {};
        const StoreRow store = requireStore(m_app);
        requireKnownProducts(m_app.db(), draft.lines, store.id);
        const std::vector<OrderRow> open = openOrders(draft.tableId);
        // The first round draws the bill's invoice number, so it is stamped as a sale is; a later
        // round is never stamped before the bill it adds to.
        QDateTime now = saleStamp(m_app, m_ctx.now(), store.id, draft.shiftId, draft.originDeviceId);
        QString orderId;
        if (!open.empty()) {
            orderId = open.front().id;
            // A clock set back since the bill was opened must not date the round before its order:
            // with an order created at 12:05 and a clock at 12:01, the round is stamped 12:05.
            now = std::max(now, open.front().createdAt);
        } else {
            const QString invoice = drawInvoiceNumber(m_app.db(), store.invoicePrefix);
            orderId = newId(m_ctx.clock());
            OrdersCompanion order
                = OrdersCompanion::insert(orderId, store.id, invoice, member, store.primaryCurrencyCode, now, now);
            order.channelKey = draft.channelKey;
            // changeLine() accepts a line only while its order has this status, and settle()
            // refuses it as the status of a payment.
            order.paymentStatusKey = QStringLiteral("open");
            // Null until settle() stamps the time of payment.
            order.settledAt = std::optional<QDateTime>();
            order.shiftId = draft.shiftId;
            order.terminalId = draft.terminalId;
            order.tableId = std::optional<QString>(draft.tableId);
            order.originDeviceId = draft.originDeviceId;
            insert(m_app.db(), m_app.orders(), order);
        }

        // New lines continue the bill's numbering: if the highest number so far is 4, a round of
        // two lines gets 5 and 6.
        int64_t sortOrder = nextSortOrder(orderId);
        std::vector<RoundKitchenLine> kitchen;
        for (const SaleLineDraft& line : draft.lines) {
            OrderItemsCompanion item = orderItemOf(line, orderId, sortOrder++);
            // The link back to the round lets changeLine() find out whether the round was sent,
            // and whether any of its lines are left.
            item.roundId = std::optional<QString>(draft.roundId);
            insert(m_app.db(), m_app.orderItems(), item);
            kitchen.push_back(
                RoundKitchenLine { .nameI18n = line.productNameI18n, .quantityMilli = line.quantityMilli });
        }

        TableRoundsCompanion round = TableRoundsCompanion::insert(draft.roundId, orderId, now);
        round.tableId = std::optional<QString>(draft.tableId);
        round.payload = kitchenPayload(kitchen);
        // A null printedAt is what markKitchenDone() looks for, so the round counts as open for
        // the kitchen from here on.
        round.printedAt = std::optional<QDateTime>();
        round.createdByUserId = std::optional<QString>(member);
        round.originDeviceId = draft.originDeviceId;
        insert(m_app.db(), m_app.tableRounds(), round);

        // Comes after the inserts above, so the new lines are already in the table when the bill's
        // totals are worked out.
        recomputeOpenBill(m_app, orderId, billMoneyOf(store));
        OrdersCompanion touched;
        touched.updatedAt = now;
        update(m_app.db(), m_app.orders(), touched, QStringLiteral("\"id\" = ?"), { orderId });
        // roundUnsent() later looks for the outbox row by this kind and this round id.
        m_ctx.mark(SyncKind::tableRounds, draft.roundId, now);

        for (const SaleLineDraft& line : draft.lines) {
            // A line without a product has no stock to take from, and a zero quantity would leave
            // a movement that changes nothing.
            if (!line.productId || line.quantityMilli == 0)
                continue;
            // A sale takes stock away, so a stock amount of 2000 is booked as -2000; changeLine()
            // books its returns with a positive amount.
            movement(checkedNeg(stockMilliOf(line.quantityMilli, line.packQty)), now, *line.productId, draft.roundId,
                store.id, member);
        }
        return RoundResult {};
    });
}

// Books one SALE movement that refers to the round and puts it in line for the sync. The delta is
// stored with the sign the caller gives it. Each call draws a new id, so two calls book twice; the
// round check at the start of addRound() is what keeps a repeated round from doing so.
void TableBillRepository::movement(int64_t deltaMilli, const QDateTime& at, const QString& productId,
    const QString& roundId, const QString& storeId, const QString& userId)
{
    const QString id = newId(m_ctx.clock());
    StockMovementsCompanion row
        = StockMovementsCompanion::insert(id, storeId, productId, QStringLiteral("SALE"), deltaMilli, at);
    row.lotId = std::optional<QString>();
    row.refType = std::optional<QString>(QStringLiteral("tableRound"));
    row.refId = std::optional<QString>(roundId);
    row.userId = std::optional<QString>(userId);
    insert(m_app.db(), m_app.stockMovements(), row);
    m_ctx.mark(SyncKind::stockMovements, id, at);
}

int64_t TableBillRepository::nextSortOrder(const QString& orderId)
{
    const std::vector<ResultRow> rows = m_app.db().select(
        QStringLiteral("SELECT MAX(\"sort_order\") FROM \"order_items\" WHERE \"order_id\" = ?"), { orderId });
    // MAX over no rows still yields one row, holding NULL, so it is the type test that recognises
    // an order without items and starts it at 0.
    if (rows.empty() || !std::holds_alternative<int64_t>(rows.front().values().front()))
        return 0;
    // Taking the highest number plus one, not the count of lines, keeps numbers distinct when
    // there are gaps: with 0 and 2 in use the next is 3, where a count would give 2 again.
    return checkedAdd(std::get<int64_t>(rows.front().values().front()), 1);
}

// A round is still unsent while its outbox row waits untaken and no frozen body of it is
// kept: a push that took it may have booked it on the server already, and from then on a
// reduction has to travel as a line change of its own, or the server would keep the full
// quantity and a later pull would bring it back.
bool TableBillRepository::roundUnsent(const std::optional<QString>& roundId)
{
    // A line without a round has no waiting push its reduction could join, so it is treated like a
    // sent one.
    if (!roundId)
        return false;
    // A round with no outbox row at all also fails this test and counts as sent.
    const bool waiting = !m_app.db()
                              .select(QStringLiteral("SELECT 1 FROM \"outbox\" WHERE \"kind\" = 'tableRounds' AND "
                                                     "\"entity_id\" = ? AND \"batch_id\" IS NULL LIMIT 1"),
                                  { *roundId })
                              .empty();
    return waiting && !kv(KvKeys::tableRoundBody(*roundId));
}

// Lowers the quantity of one line of an open bill and returns the removed stock. If the line's
// round is still unsent, the smaller quantity belongs to that round and no change of its own is
// sent; otherwise the change is queued as a separate record. A change id already stored gives
// nullopt and alters nothing.
std::optional<LineChangeResult> TableBillRepository::changeLine(const QString& changeId, const QString& lineId,
    int64_t newQuantityMilli, const QString& tableId, const QString& /*userId: the member signed in is recorded*/)
{
    return m_app.db().transaction([&]() -> std::optional<LineChangeResult> {
        const QString member = requireRight();
        if (!selectRows(m_app.db(), m_app.tableLineChanges(), QStringLiteral("WHERE \"id\" = ? LIMIT 1"), { changeId })
                 .empty())
            return std::nullopt;
        const std::vector<OrderItemRow> items
            = selectRows(m_app.db(), m_app.orderItems(), QStringLiteral("WHERE \"id\" = ? LIMIT 1"), { lineId });
        // A line that is gone is reported to the caller like a closed bill.
        if (items.empty())
            throw TableBillClosedException();
        const OrderItemRow line = items.front();
        const std::vector<OrderRow> orders
            = selectRows(m_app.db(), m_app.orders(), QStringLiteral("WHERE \"id\" = ? LIMIT 1"), { line.orderId });
        if (orders.empty() || orders.front().paymentStatusKey != QLatin1String("open")
            || orders.front().tableId != std::optional<QString>(tableId))
            throw TableBillClosedException();
        // Reductions alone pass: for a line of 3000, the values 0 to 2999 are accepted, while 3000
        // or more is refused. The amount removed is therefore at least 1.
        if (newQuantityMilli < 0 || newQuantityMilli >= line.quantityMilli)
            throw ArgumentError(QStringLiteral("quantityMilli"), QString::number(newQuantityMilli),
                QStringLiteral("Menge muss kleiner als die bisherige und nicht negativ sein"));
        const StoreRow store = requireStore(m_app);
        const BillMoney money = billMoneyOf(store);
        const QDateTime now = m_ctx.now();
        // Decided once, before any write, because the movement's reference, its sync mark and the
        // choice between round and line change below must all agree.
        const bool unsent = roundUnsent(line.roundId);

        reduceBillItem(m_app, line, newQuantityMilli, store.taxInclusive);

        // `line` is the copy read before the reduction, so the old quantity and the snapshot show
        // the line as it was. The row is stored for an unsent round too, where it serves to
        // recognise a repeated change id.
        TableLineChangesCompanion change = TableLineChangesCompanion::insert(
            changeId, tableId, line.orderId, lineId, line.quantityMilli, newQuantityMilli, member, now);
        change.productId = line.productId;
        change.nameI18n = localizedTextToJson(line.productNameI18n);
        change.itemSnapshot = line.toJson();
        insert(m_app.db(), m_app.tableLineChanges(), change);

        // Going from 3000 to 1000 removes 2000, which the RETURN movement below gives back after
        // conversion to the stock's own unit.
        const int64_t removed = checkedSub(line.quantityMilli, newQuantityMilli);
        if (line.productId) {
            const QString movementId = newId(m_ctx.clock());
            StockMovementsCompanion back = StockMovementsCompanion::insert(movementId, store.id, *line.productId,
                QStringLiteral("RETURN"), stockMilliOf(removed, line.packQty), now);
            back.lotId = line.lotId;
            back.refType
                = std::optional<QString>(unsent ? QStringLiteral("tableRound") : QStringLiteral("tableLineChange"));
            // `unsent` can be true only if the line has a round id, so the optional holds a value
            // whenever it is read here.
            back.refId = std::optional<QString>(unsent ? *line.roundId : changeId);
            back.userId = std::optional<QString>(member);
            insert(m_app.db(), m_app.stockMovements(), back);
            // A return of a sent round travels with its line change: the server books it
            // when it applies the change, and the acknowledgement settles this row, so that
            // the next pull of the product's stock does not count it a second time.
            if (unsent)
                m_ctx.mark(SyncKind::stockMovements, movementId, now);
        }

        const bool voided = settleBillTotalsAfterChange(m_app, line.orderId, money, now);

        if (unsent) {
            const bool roundLeft
                = !m_app.db()
                       .select(QStringLiteral("SELECT 1 FROM \"order_items\" WHERE \"round_id\" = ? LIMIT 1"),
                           { *line.roundId })
                       .empty();
            // Once the last line of an unsent round is gone, its outbox row is removed together
            // with the round, or the sync would still hold an entry for a round that no longer
            // exists.
            if (!roundLeft) {
                remove(m_app.db(), m_app.outbox(), QStringLiteral("\"kind\" = 'tableRounds' AND \"entity_id\" = ?"),
                    { *line.roundId });
                remove(m_app.db(), m_app.tableRounds(), QStringLiteral("\"id\" = ?"), { *line.roundId });
            }
        } else {
            m_ctx.mark(SyncKind::tableLineChanges, changeId, now);
        }
        return LineChangeResult { .packQty = line.packQty,
            .packNameKey = line.packNameKey,
            .packLabel = line.packLabel,
            .removedMilli = removed,
            .orderVoided = voided,
            .productId = line.productId,
            .nameI18n = line.productNameI18n };
    });
}

// Stamps the round as done and returns how many rows were stamped. The result is 0 if the table
// has no open order, if the round belongs to none of its open orders or if it was stamped before,
// so a repeat neither moves the time nor queues a second mark.
int64_t TableBillRepository::markKitchenDone(const QString& tableId, const QString& roundId)
{
    return m_app.db().transaction([&]() -> int64_t {
        requireRight();
        const std::vector<OrderRow> open = openOrders(tableId);
        // Leaving here also keeps the IN list below from being empty.
        if (open.empty())
            return 0;
        // The order of the arguments follows the placeholders: first the round id, then one id for
        // each open order.
        std::vector<SqlValue> args { roundId };
        for (const OrderRow& order : open)
            args.emplace_back(order.id);
        const std::vector<TableRoundRow> rounds = selectRows(m_app.db(), m_app.tableRounds(),
            QStringLiteral("WHERE \"id\" = ? AND \"printed_at\" IS NULL AND \"order_id\" IN ")
                + sqlPlaceholders(open.size()),
            args);
        const QDateTime now = m_ctx.now();
        for (const TableRoundRow& round : rounds) {
            TableRoundsCompanion stamp;
            stamp.printedAt = std::optional<QDateTime>(now);
            update(m_app.db(), m_app.tableRounds(), stamp, QStringLiteral("\"id\" = ?"), { round.id });
            m_ctx.mark(SyncKind::kitchenDone, round.id, now);
        }
        return static_cast<int64_t>(rounds.size());
    });
}

} // namespace tarlex
