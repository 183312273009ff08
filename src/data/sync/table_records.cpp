/*
 * Turns the rows of a table bill into the JSON that is pushed, and a pulled ticket back into a
 * round. Going out, a round and a settlement are put together from their own values and those of
 * the order they belong to, so the caller loads the order first and passes it in with the matching
 * lines or payments. Coming in, the generated reader does the work. The functions are handed rows,
 * not a database, and keep no state between calls.
 */
#include "data/sync/table_records.h"

#include "data/sync/codec.h"
#include "data/sync/order_records.h"

#include <algorithm>

namespace tarlex {

using namespace codec;

Json tableRoundToPush(const TableRoundRow& round, const OrderRow& order, const std::vector<OrderItemRow>& items)
{
    // Holds pointers, not copies, so `items` has to stay unchanged until the lines are written
    // below.
    const std::vector<const OrderItemRow*> sorted = itemsInSortOrder(items);
    Json r = Json::object();
    r["id"] = jsonOf(round.id);
    r["tableId"] = jsonOf(round.tableId ? round.tableId : order.tableId);
    r["orderId"] = jsonOf(order.id);
    r["invoiceNumber"] = jsonOf(order.invoiceNumber);
    // The creator of the round goes first, since another user than the order's cashier may have
    // made it.
    r["cashierId"] = jsonOf(round.createdByUserId.value_or(order.cashierId));
    r["shiftId"] = jsonOf(order.shiftId);
    r["printerKey"] = jsonOf(round.printerKey);
    r["printedAt"] = isoOrNull(round.printedAt);
    r["createdAt"] = jsonOf(iso(round.createdAt));
    Json lines = Json::array();
    for (const OrderItemRow* item : sorted)
        lines.push_back(orderLineToPush(*item, false));
    r["items"] = std::move(lines);
    return r;
}

TableRoundsCompanion roundFromPull(
    const Json& ticket, const QString& orderId, const JsonMap& payload, const std::optional<QString>& tableId)
{
    // The generated reader takes `tableId` before `payload`, the reverse of this function's own
    // parameters.
    return tableRoundsFromWire(ticket, orderId, tableId, payload);
}

Json tableSettlementToPush(const QString& settlementId, const OrderRow& order,
    const std::vector<OrderPaymentRow>& payments, const std::vector<QString>& roundIds)
{
    // Without round ids the settlement carries an empty array, not null.
    Json rounds = Json::array();
    for (const QString& id : roundIds)
        rounds.push_back(jsonOf(id));
    Json r = Json::object();
    r["id"] = jsonOf(settlementId);
    r["tableId"] = jsonOf(order.tableId);
    r["orderId"] = jsonOf(order.id);
    r["invoiceNumber"] = jsonOf(order.invoiceNumber);
    r["roundIds"] = std::move(rounds);
    r["cashierId"] = jsonOf(order.cashierId);
    r["shiftId"] = jsonOf(order.shiftId);
    r["settledAt"] = jsonOf(iso(order.settledAt.value_or(order.updatedAt)));
    r["customerId"] = jsonOf(order.customerId);
    putOrderAmounts(r, order);
    r["secondaryCurrencyCode"] = jsonOf(order.secondaryCurrencyCode);
    r["secondaryTotalMinor"] = intOrNullJson(order.secondaryTotalMinor);
    r["rateMicros"] = bigToJson(order.rateMicros);
    r["paymentStatusKey"] = jsonOf(order.paymentStatusKey);
    r["discountApprovedByUserId"] = jsonOf(order.discountApprovedByUserId);
    r["vatNumber"] = jsonOf(order.vatNumber);
    r["receiptNotes"] = jsonOf(order.receiptNotes);
    Json paid = Json::array();
    for (const OrderPaymentRow& payment : payments)
        paid.push_back(paymentToPush(payment));
    r["payments"] = std::move(paid);
    return r;
}

} // namespace tarlex
