#pragma once

// Orders completed with their lines and payments: two queries per slice of at most 500 orders,
// never one per order.

#include "data/db/app_database.h"
#include "data/repositories/order_models.h"

#include <vector>

namespace tarlex {

// Runs `tail` (constant SQL after "FROM orders", with ? parameters) and completes the rows.
std::vector<OrderDetail> loadOrderDetails(
    AppDatabase& database, const QString& tail, const std::vector<SqlValue>& args = {});
// One detail per row, in the order of the rows; no query for no rows.
std::vector<OrderDetail> attachOrderDetails(AppDatabase& database, std::vector<OrderRow> orders);

} // namespace tarlex
