#include "data/sync/table_records.h"

#include "data/sync/codec.h"
#include "data/sync/order_records.h"

#include <algorithm>

namespace tarlex {

using namespace codec;

Json tableRoundToPush(const TableRoundRow& round, const OrderRow& order, const std::vector<OrderItemRow>& items)
{
    const std::vector<const OrderItemRow*> sorted = itemsInSortOrder(items);
    Json r = Json::object();
    r["id"] = jsonOf(round.id);
    r["tableId"] = jsonOf(round.tableId ? round.tableId : order.tableId);
    r["orderId"] = jsonOf(order.id);
    r["invoiceNumber"] = jsonOf(order.invoiceNumber);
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
    const QString id = reqStr(ticket, "id");
    const QString printerKey = strOr(field(ticket, "printerKey"), QStringLiteral("kueche"));
    const std::optional<QDateTime> printedAt = dateOrNullFromJson(field(ticket, "printedAt"));
    const std::optional<QString> createdBy = strOrNull(field(ticket, "createdByUserId"));
    const std::optional<QString> originDevice = strOrNull(field(ticket, "originDeviceId"));
    TableRoundsCompanion c = TableRoundsCompanion::insert(id, orderId, dateFromJson(field(ticket, "createdAt")));
    c.tableId = tableId;
    c.printerKey = printerKey;
    c.payload = payload;
    c.printedAt = printedAt;
    c.createdByUserId = createdBy;
    c.originDeviceId = originDevice;
    return c;
}

Json tableSettlementToPush(const QString& settlementId, const OrderRow& order,
    const std::vector<OrderPaymentRow>& payments, const std::vector<QString>& roundIds)
{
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

Json tableLineChangeToPush(const TableLineChangeRow& row)
{
    Json r = Json::object();
    r["id"] = jsonOf(row.id);
    r["tableId"] = jsonOf(row.tableId);
    r["orderId"] = jsonOf(row.orderId);
    r["itemId"] = jsonOf(row.itemId);
    r["quantityBefore"] = jsonOf(milliToJson(row.quantityBeforeMilli));
    r["quantity"] = jsonOf(milliToJson(row.quantityMilli));
    r["userId"] = jsonOf(row.userId);
    r["createdAt"] = jsonOf(iso(row.createdAt));
    return r;
}

} // namespace tarlex
