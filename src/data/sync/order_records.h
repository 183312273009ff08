#pragma once

// The sync record of an order (a sale, or a table bill as the server folds it) with its
// lines and payments, both ways; also the form orders take in a backup. A payment is its
// columns alone: its codecs (paymentToPush, orderPaymentsFromWire) are generated from the
// schema.

#include "data/db/app_database.h"
#include "data/sync/generated/wire_codecs.g.h"

#include <nlohmann/json.hpp>

#include <vector>

namespace tarlex {

// A pulled order: its columns (the code discount, fulfilment, approver and VAT number unset
// when their keys are missing, so that a local value stays), its lines and payments in
// record order, and its kitchen rounds as they came.
struct PulledOrder {
    OrdersCompanion order;
    std::vector<OrderItemsCompanion> items;
    std::vector<OrderPaymentsCompanion> payments;
    std::vector<nlohmann::ordered_json> tickets;
    const QString& id() const { return order.id.value(); }
};

// Lines go out by sort order whatever order they are given in; payments as given, which
// must be their booking order.
nlohmann::ordered_json orderToPush(
    const OrderRow& order, const std::vector<OrderItemRow>& items, const std::vector<OrderPaymentRow>& payments);
// No keys for a line of single units, else "packQty", "packNameKey", "packLabel".
nlohmann::ordered_json packItemToPush(const OrderItemRow& item);
// One line object; a round's lines leave out the sort order.
nlohmann::ordered_json orderLineToPush(const OrderItemRow& item, bool withSortOrder);
// The lines by their sort order, ties in the order given.
std::vector<const OrderItemRow*> itemsInSortOrder(const std::vector<OrderItemRow>& items);
// The order's amounts (subtotal to service tax) in their wire order, shared by the order
// and the table settlement records.
void putOrderAmounts(nlohmann::ordered_json& record, const OrderRow& order);
// The payments of the orders in the order they were booked (inserted).
std::vector<OrderPaymentRow> paymentsInBookingOrder(AppDatabase& app, const std::vector<QString>& orderIds);

PulledOrder orderFromPull(const nlohmann::ordered_json& record, const QString& storeId);

} // namespace tarlex
