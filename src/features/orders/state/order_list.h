#pragma once

// The live, paged read behind the sales history: the orders of a span of instants, or of a
// search over all dates, 25 a page newest first, each with what its row shows (customer
// name, number of lines, distinct payment methods, an open bill's table). It is read again
// after every committed change of the orders or customers, so a sale booked at the till or
// pulled from another device shows up by itself.

#include "core/state/async_provider.h"
#include "core/state/family.h"
#include "data/db/generated/order_tables.g.h"
#include "data/db/watched_query.h"

#include <QDateTime>
#include <QHashFunctions>
#include <QString>

#include <cstdint>
#include <optional>
#include <vector>

namespace tarlex {
class AppDatabase;
}

namespace tarlex::orders {

inline constexpr int kOrderPageSize = 25;

struct OrderListQuery {
    QDateTime from; // inclusive
    QDateTime to; // exclusive
    QString search; // as the screen passes it, trimmed
    int page = 1;

    // A search covers every date; a text of white space only is no search.
    bool searching() const { return !search.trimmed().isEmpty(); }
    friend bool operator==(const OrderListQuery&, const OrderListQuery&) = default;
};

size_t qHash(const OrderListQuery& query, size_t seed = 0) noexcept;

struct MethodPair {
    QString currency;
    QString method;
    friend bool operator==(const MethodPair&, const MethodPair&) = default;
};

struct OrderListItem {
    OrderRow order;
    std::optional<QString> customerName;
    int64_t itemCount = 0; // lines, not quantities
    std::optional<QString> tableName; // only while an open table bill
    std::vector<MethodPair> methods; // distinct, in booking order

    // Voided and not an open table bill (an open bill never shows as voided).
    bool isVoided() const;
    friend bool operator==(const OrderListItem&, const OrderListItem&) = default;
};

struct OrderPage {
    std::vector<OrderListItem> items;
    int64_t total = 0;
    int page = 1; // the page delivered, the asked one clamped to the existing pages
    int pageSize = kOrderPageSize;

    // At least 1, so that an empty list still has its one page.
    int pages() const;
    friend bool operator==(const OrderPage&, const OrderPage&) = default;
};

// The SQL condition (on the orders table under `alias`) that an order is not a table round
// merged into another bill: no reason, a reason other than "merged", or a total other than 0.
QString notMergedVoid(const QString& alias);

// The count, then the asked page clamped into range, by creation descending then id
// descending, each row enriched with one grouped line count and one payments read per 500 ids.
OrderPage readOrderPage(AppDatabase& database, const OrderListQuery& query);

// A search or a range of more than a month is read on a worker (its results, the first one too,
// arrive through the event loop); a shorter range, read through the history index, on the
// program's connection.
Watch<OrderPage> watchOrderPage(AppDatabase& database, const OrderListQuery& query, WatchListener<OrderPage> listener);

// Released when no screen watches the query any more; each query value (page included) is a
// read of its own.
extern const state::StreamProviderFamily<OrderPage, OrderListQuery> orderPageProvider;

} // namespace tarlex::orders
