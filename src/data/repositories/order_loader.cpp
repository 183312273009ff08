/*
 * Turns order rows into full details by fetching the lines and payments of many orders at once and
 * grouping them in memory by order id. The overloads all end in the attachOrderDetails that takes
 * a Database; those given an AppDatabase pass its own connection and the object itself as the
 * table names.
 */
#include "data/repositories/order_loader.h"

#include "data/db/table_access.h"
#include "data/repositories/repo_support.h"

#include <QHash>

namespace tarlex {

std::vector<OrderDetail> loadOrderDetails(AppDatabase& database, const QString& tail, const std::vector<SqlValue>& args)
{
    return loadOrderDetails(database.db(), database, tail, args);
}

std::vector<OrderDetail> loadOrderDetails(
    Database& db, const SchemaTables& tables, const QString& tail, const std::vector<SqlValue>& args)
{
    return attachOrderDetails(db, tables, selectRows(db, tables.orders(), tail, args));
}

std::vector<OrderDetail> attachOrderDetails(AppDatabase& database, std::vector<OrderRow> orders)
{
    return attachOrderDetails(database.db(), database, std::move(orders));
}

std::optional<OrderDetail> loadOrderDetail(Database& db, const SchemaTables& tables, const QString& orderId)
{
    std::vector<OrderDetail> details
        = loadOrderDetails(db, tables, QStringLiteral("WHERE \"id\" = ? LIMIT 1"), { orderId });
    if (details.empty())
        return std::nullopt;
    return std::move(details.front());
}

std::vector<OrderDetail> attachOrderDetails(Database& db, const SchemaTables& tables, std::vector<OrderRow> orders)
{
    std::vector<OrderDetail> details;
    if (orders.empty())
        return details;
    std::vector<SqlValue> ids;
    ids.reserve(orders.size());
    for (const OrderRow& order : orders)
        ids.emplace_back(order.id);

    QHash<QString, std::vector<OrderItemRow>> itemsByOrder;
    QHash<QString, std::vector<OrderPaymentRow>> paymentsByOrder;
    // Slicing bounds the number of ? parameters per statement: 1200 orders make slices of 500, 500
    // and 200, so six queries. With distinct ids all lines of an order come from one query, and
    // that query's sort holds for its whole group.
    for (const std::vector<SqlValue>& slice : chunked(ids)) {
        const QString in = sqlPlaceholders(slice.size());
        for (OrderItemRow& item : selectRows(db, tables.orderItems(),
                 QStringLiteral("WHERE \"order_id\" IN ") + in
                     + QStringLiteral(" ORDER BY \"sort_order\" ASC, rowid ASC"),
                 slice))
            itemsByOrder[item.orderId].push_back(std::move(item));
        for (OrderPaymentRow& payment : selectRows(db, tables.orderPayments(),
                 QStringLiteral("WHERE \"order_id\" IN ") + in + QStringLiteral(" ORDER BY rowid ASC"), slice))
            paymentsByOrder[payment.orderId].push_back(std::move(payment));
    }
    details.reserve(orders.size());
    for (OrderRow& order : orders) {
        // The row is moved out of `orders` first, so the lookups below must read the id from the
        // detail.
        OrderDetail detail { .order = std::move(order), .items = {}, .payments = {} };
        // An order without lines or payments gets an empty vector.
        detail.items = itemsByOrder.value(detail.order.id);
        detail.payments = paymentsByOrder.value(detail.order.id);
        details.push_back(std::move(detail));
    }
    return details;
}

} // namespace tarlex
