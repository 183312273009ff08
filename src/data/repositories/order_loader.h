#pragma once

// Orders completed with their lines and payments: two queries per slice of at most 500 orders,
// never one per order.

#include "data/db/app_database.h"
#include "data/repositories/order_models.h"

#include <optional>
#include <vector>

namespace tarlex {

// Runs `tail` (constant SQL after "FROM orders", with ? parameters) and completes the rows.
std::vector<OrderDetail> loadOrderDetails(
    AppDatabase& database, const QString& tail, const std::vector<SqlValue>& args = {});
// The same on `db`, the program's connection or a worker's; `tables` names the tables.
std::vector<OrderDetail> loadOrderDetails(
    Database& db, const SchemaTables& tables, const QString& tail, const std::vector<SqlValue>& args = {});
// One detail per row, in the order of the rows; no query for no rows.
std::vector<OrderDetail> attachOrderDetails(AppDatabase& database, std::vector<OrderRow> orders);
std::vector<OrderDetail> attachOrderDetails(Database& db, const SchemaTables& tables, std::vector<OrderRow> orders);
// The order of that id with its lines and payments; none when no order has the id.
std::optional<OrderDetail> loadOrderDetail(Database& db, const SchemaTables& tables, const QString& orderId);

} // namespace tarlex
