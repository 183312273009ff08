/*
 * Maps orders between database rows and their sync JSON. On the way out the record is built key by
 * key, and each line is its generated form plus pack and promotion keys; the JSON type keeps
 * insertion order, so the order of the statements is the order of the keys. On the way in the
 * record becomes companions, where a column left unset differs from one set to null: the first
 * keeps the local value, the second clears it. Apart from the payment query, the code works on its
 * arguments alone and touches no database.
 */
#include "data/sync/order_records.h"

#include "core/catalog/pack.h"
#include "core/i18n_field.h"
#include "core/pos/fulfillment.h"
#include "data/db/converters.h"
#include "data/db/table_access.h"
#include "data/sync/codec.h"

#include <algorithm>

namespace tarlex {

using namespace codec;

namespace {

// The generated codec fills the line, then the pack quantity is set again under a stricter rule:
// one that is absent or not valid becomes 1, a line of single units.
OrderItemsCompanion lineFromPull(const Json& line, const QString& orderId)
{
    OrderItemsCompanion c = orderItemsFromWire(line, orderId);
    const std::optional<int64_t> packQty = intOrNull(field(line, "packQty"));
    c.packQty = packQty && validLinePackQty(Json(*packQty)) ? *packQty : int64_t(1);
    return c;
}

} // namespace

// The result points into the given vector, which must outlive it and must not grow or shrink
// meanwhile.
std::vector<const OrderItemRow*> itemsInSortOrder(const std::vector<OrderItemRow>& items)
{
    std::vector<const OrderItemRow*> sorted;
    for (const OrderItemRow& item : items)
        sorted.push_back(&item);
    // The sort has to be stable: lines with sort orders 2, 1, 1 come out as second, third, first,
    // and equal ones do not change places from one push to the next.
    std::stable_sort(sorted.begin(), sorted.end(),
        [](const OrderItemRow* a, const OrderItemRow* b) { return a->sortOrder < b->sortOrder; });
    return sorted;
}

void putOrderAmounts(Json& r, const OrderRow& order)
{
    r["subtotalMinor"] = order.subtotalMinor;
    r["discountMinor"] = order.discountMinor;
    r["discountBp"] = order.discountBp;
    r["taxMinor"] = order.taxMinor;
    r["taxBp"] = order.taxBp;
    r["totalMinor"] = order.totalMinor;
    r["roundingMinor"] = order.roundingMinor;
    r["serviceFeeBp"] = order.serviceFeeBp;
    r["serviceFeeMinor"] = order.serviceFeeMinor;
    r["serviceTaxBp"] = order.serviceTaxBp;
    r["serviceTaxMinor"] = order.serviceTaxMinor;
}

Json packItemToPush(const OrderItemRow& item)
{
    Json r = Json::object();
    // A quantity of 0 or below is treated like 1 and gives an empty object.
    if (item.packQty <= 1)
        return r;
    r["packQty"] = item.packQty;
    // A pack without a name goes out as a carton, and the label is sent only for a custom one,
    // else as an explicit null. So 12 units with no name give 12, "carton" and null, even if the
    // row still holds a label.
    r["packNameKey"] = jsonOf(item.packNameKey.value_or(QStringLiteral("carton")));
    r["packLabel"] = item.packNameKey == QStringLiteral("custom") ? jsonOf(item.packLabel) : Json();
    return r;
}

Json orderLineToPush(const OrderItemRow& item, bool withSortOrder)
{
    Json r = orderItemsToWire(item);
    if (!withSortOrder)
        r.erase("sortOrder");
    const Json pack = packItemToPush(item);
    // Assigning replaces a key that the generated form already has and appends it otherwise. For
    // single units there is nothing to copy and the line stays as generated.
    for (const auto& [key, value] : pack.items())
        r[key] = value;
    // The two keys go together as soon as either has something to say: a discount of 150 without
    // an id sends a null id and 150, while no id and 0 add neither key.
    if (item.promotionId || item.promoDiscountMinor >= 1) {
        r["promotionId"] = jsonOf(item.promotionId);
        r["promoDiscountMinor"] = item.promoDiscountMinor;
    }
    return r;
}

// Builds the record from what it is given and loads nothing, so the caller must pass all lines and
// payments of this order.
Json orderToPush(
    const OrderRow& order, const std::vector<OrderItemRow>& items, const std::vector<OrderPaymentRow>& payments)
{
    const std::vector<const OrderItemRow*> sorted = itemsInSortOrder(items);
    Json r = Json::object();
    r["id"] = jsonOf(order.id);
    r["invoiceNumber"] = jsonOf(order.invoiceNumber);
    r["shiftId"] = jsonOf(order.shiftId);
    r["terminalId"] = jsonOf(order.terminalId);
    r["customerId"] = jsonOf(order.customerId);
    r["tableId"] = jsonOf(order.tableId);
    r["cashierId"] = jsonOf(order.cashierId);
    r["currencyCode"] = jsonOf(order.currencyCode);
    putOrderAmounts(r, order);
    r["promotionCodeId"] = jsonOf(order.promotionCodeId);
    r["couponCode"] = jsonOf(order.couponCode);
    r["codeDiscountMinor"] = order.codeDiscountMinor;
    // No fulfilment is written as null, not left out; orderFromPull tells the two apart.
    r["fulfillment"] = order.fulfillment ? order.fulfillment->toJson() : Json();
    r["secondaryCurrencyCode"] = jsonOf(order.secondaryCurrencyCode);
    r["secondaryTotalMinor"] = intOrNullJson(order.secondaryTotalMinor);
    r["rateMicros"] = bigToJson(order.rateMicros);
    r["paymentStatusKey"] = jsonOf(order.paymentStatusKey);
    r["channelKey"] = jsonOf(order.channelKey);
    r["receiptNotes"] = jsonOf(order.receiptNotes);
    r["voidedAt"] = isoOrNull(order.voidedAt);
    r["voidedByUserId"] = jsonOf(order.voidedByUserId);
    r["voidReason"] = jsonOf(order.voidReason);
    r["stepUpByUserId"] = jsonOf(order.stepUpByUserId);
    r["discountApprovedByUserId"] = jsonOf(order.discountApprovedByUserId);
    r["vatNumber"] = jsonOf(order.vatNumber);
    r["originDeviceId"] = jsonOf(order.originDeviceId);
    r["createdAt"] = jsonOf(iso(order.createdAt));
    r["updatedAt"] = jsonOf(iso(order.updatedAt));
    Json lines = Json::array();
    for (const OrderItemRow* item : sorted)
        lines.push_back(orderLineToPush(*item, true));
    r["items"] = std::move(lines);
    Json paid = Json::array();
    for (const OrderPaymentRow& payment : payments)
        paid.push_back(paymentToPush(payment));
    r["payments"] = std::move(paid);
    return r;
}

// The ids are bound as one JSON array, so their number does not change the statement, and an empty
// list gives no rows. SQLite normally hands out growing rowids, which makes them the booking
// order. Payments of several orders come back mixed by that order, not grouped by order.
std::vector<OrderPaymentRow> paymentsInBookingOrder(AppDatabase& app, const std::vector<QString>& orderIds)
{
    Json list = Json::array();
    for (const QString& id : orderIds)
        list.push_back(id.toStdString());
    return selectRows(app.db(), app.orderPayments(),
        QStringLiteral("WHERE order_id IN (SELECT value FROM json_each(?)) ORDER BY rowid"),
        { QString::fromStdString(list.dump()) });
}

// Builds the whole order in memory before anything is stored, so a record that fails to decode
// leaves no trace in the database. The store is the caller's, not read from the record.
PulledOrder orderFromPull(const Json& record, const QString& storeId)
{
    const QString id = reqStr(record, "id");
    const QString invoiceNumber = reqStr(record, "invoiceNumber");
    const std::optional<QString> shiftId = strOrNull(field(record, "shiftId"));
    const std::optional<QString> terminalId = strOrNull(field(record, "terminalId"));
    const std::optional<QString> customerId = strOrNull(field(record, "customerId"));
    const std::optional<QString> tableId = strOrNull(field(record, "tableId"));
    const QString cashierId = reqStr(record, "cashierId");
    const QString currencyCode = reqStr(record, "currencyCode");

    OrdersCompanion c;
    c.id = id;
    c.storeId = storeId;
    c.invoiceNumber = invoiceNumber;
    c.shiftId = shiftId;
    c.terminalId = terminalId;
    c.customerId = customerId;
    c.tableId = tableId;
    c.cashierId = cashierId;
    c.currencyCode = currencyCode;
    // Unlike the grouped fields below, an amount the record leaves out is set to 0 and so
    // overwrites the local one.
    c.subtotalMinor = intOf(field(record, "subtotalMinor"), 0);
    c.discountMinor = intOf(field(record, "discountMinor"), 0);
    c.discountBp = intOf(field(record, "discountBp"), 0);
    c.taxMinor = intOf(field(record, "taxMinor"), 0);
    c.taxBp = intOf(field(record, "taxBp"), 0);
    c.totalMinor = intOf(field(record, "totalMinor"), 0);
    c.roundingMinor = intOf(field(record, "roundingMinor"), 0);
    c.serviceFeeBp = intOf(field(record, "serviceFeeBp"), 0);
    c.serviceFeeMinor = intOf(field(record, "serviceFeeMinor"), 0);
    c.serviceTaxBp = intOf(field(record, "serviceTaxBp"), 0);
    c.serviceTaxMinor = intOf(field(record, "serviceTaxMinor"), 0);
    // The code discount travels as one group: without its amount the record says nothing
    // of the code either.
    if (hasKey(record, "codeDiscountMinor")) {
        // Once the amount is there, an id or coupon that is absent becomes null and clears the
        // local value.
        c.promotionCodeId = strOrNull(field(record, "promotionCodeId"));
        c.couponCode = strOrNull(field(record, "couponCode"));
        c.codeDiscountMinor = intOf(field(record, "codeDiscountMinor"), 0);
    }
    if (hasKey(record, "fulfillment"))
        c.fulfillment = parseFulfillment(record.at("fulfillment"));
    c.secondaryCurrencyCode = strOrNull(field(record, "secondaryCurrencyCode"));
    c.secondaryTotalMinor = intOrNull(field(record, "secondaryTotalMinor"));
    c.rateMicros = bigFromJson(field(record, "rateMicros"));
    // The fallback also decides the settlement time below: a record without a status counts as
    // paid.
    const QString status = strOr(field(record, "paymentStatusKey"), QStringLiteral("paid"));
    c.paymentStatusKey = status;
    // Set in full: the column's own default names the desktop till, not the channel the
    // server leaves out.
    c.channelKey = strOr(field(record, "channelKey"), QStringLiteral("pos-web"));
    c.receiptNotes = strOrNull(field(record, "receiptNotes"));
    c.voidedAt = dateOrNullFromJson(field(record, "voidedAt"));
    c.voidedByUserId = strOrNull(field(record, "voidedByUserId"));
    c.voidReason = strOrNull(field(record, "voidReason"));
    c.stepUpByUserId = strOrNull(field(record, "stepUpByUserId"));
    if (hasKey(record, "discountApprovedByUserId"))
        c.discountApprovedByUserId = strOrNull(record.at("discountApprovedByUserId"));
    if (hasKey(record, "vatNumber"))
        c.vatNumber = strOrNull(record.at("vatNumber"));
    c.originDeviceId = strOrNull(field(record, "originDeviceId"));
    const QDateTime createdAt = dateFromJson(field(record, "createdAt"));
    c.createdAt = createdAt;
    c.updatedAt = dateOrNullFromJson(field(record, "updatedAt")).value_or(createdAt);
    c.syncSeq = seqFromJson(field(record, "syncSeq"));
    // A key that is present is taken as it is, null included. Without it an open bill has no
    // settlement time, and any other order counts as settled when it was created.
    if (hasKey(record, "settledAt"))
        c.settledAt = dateOrNullFromJson(record.at("settledAt"));
    else
        c.settledAt = status == QLatin1String("open") ? std::nullopt : std::optional<QDateTime>(createdAt);

    PulledOrder pulled { std::move(c), {}, {}, {} };
    // Lines and payments get the order's id passed in, so they are filed under this record's
    // order.
    for (const Json& line : listOfMaps(field(record, "items")))
        pulled.items.push_back(lineFromPull(line, id));
    for (const Json& payment : listOfMaps(field(record, "payments")))
        pulled.payments.push_back(orderPaymentsFromWire(payment, id));
    // The rounds stay raw JSON here and are applied later, together with the order.
    pulled.tickets = listOfMaps(field(record, "tickets"));
    return pulled;
}

} // namespace tarlex
