#pragma once

// The records of an open table bill's events: its kitchen rounds, the quantity changes of
// its lines and its settlement. A bill is never pushed as an order; the server folds these
// into the order and sends that back, its rounds as the order's "tickets". A line change is
// its columns alone: tableLineChangeToPush is generated from the schema.

#include "data/db/app_database.h"
#include "data/sync/generated/wire_codecs.g.h"

#include <nlohmann/json.hpp>

#include <optional>
#include <vector>

namespace tarlex {

// `items`: the lines of the round, in any order; they go out by sort order. A round without
// its own table or creator takes the order's.
nlohmann::ordered_json tableRoundToPush(
    const TableRoundRow& round, const OrderRow& order, const std::vector<OrderItemRow>& items);
// Every column set: the ticket's own, the rest from the pulled order and `payload`.
TableRoundsCompanion roundFromPull(const nlohmann::ordered_json& ticket, const QString& orderId, const JsonMap& payload,
    const std::optional<QString>& tableId);

// `payments` in booking order. An order without a settle time sends its last update.
nlohmann::ordered_json tableSettlementToPush(const QString& settlementId, const OrderRow& order,
    const std::vector<OrderPaymentRow>& payments, const std::vector<QString>& roundIds);
} // namespace tarlex
