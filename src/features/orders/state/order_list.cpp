#include "features/orders/state/order_list.h"

#include "core/search_text.h"
#include "data/db/app_database.h"
#include "data/db/converters.h"
#include "data/db/table_access.h"
#include "data/providers/data_providers.h"
#include "data/providers/watch_stream.h"
#include "data/repositories/order_search_index.h"
#include "data/repositories/repo_indexes.h"
#include "data/repositories/repo_support.h"

#include <algorithm>
#include <map>
#include <set>

namespace tarlex::orders {

size_t qHash(const OrderListQuery& query, size_t seed) noexcept
{
    return qHashMulti(seed, query.from.toMSecsSinceEpoch(), query.to.toMSecsSinceEpoch(), query.search, query.page);
}

bool OrderListItem::isVoided() const
{
    return order.voidedAt.has_value() && order.paymentStatusKey != QStringLiteral("open");
}

int OrderPage::pages() const
{
    if (total <= 0)
        return 1;
    return static_cast<int>((total + pageSize - 1) / pageSize);
}

QString notMergedVoid(const QString& alias)
{
    const QString a = alias + QLatin1Char('.');
    return QStringLiteral("(%1\"void_reason\" IS NULL OR %1\"void_reason\" <> 'merged' OR %1\"total_minor\" <> 0)")
        .arg(a);
}

namespace {

std::optional<QString> orderListText(const SqlValue& value)
{
    if (const auto* text = std::get_if<QString>(&value))
        return *text;
    return std::nullopt;
}

int64_t orderListInt(const SqlValue& value)
{
    if (const auto* number = std::get_if<int64_t>(&value))
        return *number;
    return 0;
}

// The condition of the query on orders "o". A customer matches through the set of matching
// customers, read once per query, so that neither the count nor the page joins each order
// with its customer; the page's names are read for its own rows only.
SqlCondition orderListFilter(const OrderListQuery& query)
{
    SqlCondition where { notMergedVoid(QStringLiteral("o")), {} };
    if (query.searching()) {
        const QString text = query.search.trimmed();
        QString invoice = QStringLiteral("LOWER(o.\"invoice_number\") LIKE ? ESCAPE '\\'");
        where.args.emplace_back(QLatin1Char('%') + escapeLike(normalizeSearch(text)) + QLatin1Char('%'));
        if (const std::optional<SqlCondition> customer = tokensMatch(QStringLiteral("\"search_text\""), text)) {
            invoice = QStringLiteral("(") + invoice
                + QStringLiteral(" OR o.\"customer_id\" IN (SELECT \"id\" FROM \"customers\" WHERE ") + customer->sql
                + QStringLiteral("))");
            where.args.insert(where.args.end(), customer->args.begin(), customer->args.end());
        }
        where.sql += QStringLiteral(" AND ") + invoice;
        return where;
    }
    where.sql += QStringLiteral(" AND o.\"created_at\" >= ? AND o.\"created_at\" < ?");
    where.args.emplace_back(msOf(query.from));
    where.args.emplace_back(msOf(query.to));
    return where;
}

const QString kOrderListFrom = QStringLiteral(" FROM \"orders\" o WHERE ");

// The index a range of the list is read through.
const QString kOrderHistoryIndex = QStringLiteral("perf_orders_history");

// Ranges of up to a month (the list's own "30 days" among them) are read where they are asked.
constexpr qint64 kOrderRangeOnWorkerDays = 31;

// Candidates past this many are not worth narrowing to: walking the history index is then as
// fast as looking each candidate up.
constexpr int64_t kOrderSearchCandidateCap = 5000;

// The orders a search can match, when the receipt-number index can name them: those whose
// number holds the text and those of the matching customers (by the customers' index), as a
// row set to put before the orders. None when the index is not complete, the text too short
// for it, or the candidates too many to be worth it; the list's own condition still decides.
std::optional<SqlCondition> orderSearchCandidates(Database& db, const OrderListQuery& query)
{
    const QString text = query.search.trimmed();
    const std::optional<QString> match = orderSearchMatch(normalizeSearch(text));
    if (!match || !orderSearchIndexPresent(db))
        return std::nullopt;
    SqlCondition rows { orderSearchCandidatesSql(), { *match } };
    int64_t count = 0;
    {
        Statement numbers = db.prepare(orderSearchCandidatesSql() + QStringLiteral(" LIMIT ?"));
        numbers.bindAll({ *match, kOrderSearchCandidateCap + 1 });
        while (numbers.step())
            ++count;
    }
    if (const std::optional<SqlCondition> customer = tokensMatch(QStringLiteral("\"search_text\""), text)) {
        const QString ofCustomers
            = QStringLiteral("SELECT rowid FROM \"orders\" WHERE \"customer_id\" IN (SELECT \"id\" FROM "
                             "\"customers\" WHERE ")
            + customer->sql + QStringLiteral(")");
        Statement counted = db.prepare(QStringLiteral("SELECT COUNT(*) FROM (") + ofCustomers + QStringLiteral(")"));
        counted.bindAll(customer->args);
        count += counted.step() ? counted.integer(0) : 0;
        rows.sql += QStringLiteral(" UNION ") + ofCustomers;
        rows.args.insert(rows.args.end(), customer->args.begin(), customer->args.end());
    }
    if (count > kOrderSearchCandidateCap)
        return std::nullopt;
    return rows;
}

// The FROM and WHERE of the list's reads: the orders, or only the candidates of a search
// looked up one by one, then the list's condition.
SqlCondition orderListSource(Database& db, const OrderListQuery& query, const SqlCondition& where)
{
    if (query.searching()) {
        if (std::optional<SqlCondition> rows = orderSearchCandidates(db, query)) {
            SqlCondition source { QStringLiteral(" FROM (") + rows->sql
                    + QStringLiteral(") AS c CROSS JOIN \"orders\" o ON o.rowid = c.\"r\" WHERE ") + where.sql,
                std::move(rows->args) };
            source.args.insert(source.args.end(), where.args.begin(), where.args.end());
            return source;
        }
    }
    return { kOrderListFrom + where.sql, where.args };
}

std::vector<OrderListItem> itemsOfPage(
    Database& db, std::vector<OrderRow> orders, const std::map<QString, std::optional<QString>>& names)
{
    std::set<QString> tableIds;
    std::vector<QString> ids;
    for (const OrderRow& order : orders) {
        ids.push_back(order.id);
        if (order.paymentStatusKey == QStringLiteral("open") && order.tableId)
            tableIds.insert(*order.tableId);
    }
    std::map<QString, QString> tableNames;
    if (!tableIds.empty()) {
        const std::vector<SqlValue> args(tableIds.begin(), tableIds.end());
        for (const ResultRow& row : db.select(QStringLiteral("SELECT \"id\", \"name\" FROM \"restaurant_tables\" "
                                                             "WHERE \"id\" IN ")
                     + sqlPlaceholders(args.size()),
                 args))
            tableNames[orderListText(row.values().at(0)).value_or(QString())]
                = orderListText(row.values().at(1)).value_or(QString());
    }
    std::map<QString, int64_t> lineCounts;
    std::map<QString, std::vector<MethodPair>> methods;
    for (const std::vector<QString>& chunk : chunked(ids)) {
        const std::vector<SqlValue> args(chunk.begin(), chunk.end());
        const QString in = sqlPlaceholders(chunk.size());
        for (const ResultRow& row : db.select(QStringLiteral("SELECT \"order_id\", COUNT(\"id\") FROM \"order_items\" "
                                                             "WHERE \"order_id\" IN ")
                     + in + QStringLiteral(" GROUP BY \"order_id\""),
                 args))
            lineCounts[orderListText(row.values().at(0)).value_or(QString())] = orderListInt(row.values().at(1));
        for (const ResultRow& row :
            db.select(QStringLiteral("SELECT \"order_id\", \"currency_code\", \"method_key\" FROM \"order_payments\" "
                                     "WHERE \"order_id\" IN ")
                    + in + QStringLiteral(" ORDER BY rowid ASC"),
                args)) {
            std::vector<MethodPair>& pairs = methods[orderListText(row.values().at(0)).value_or(QString())];
            MethodPair pair { orderListText(row.values().at(1)).value_or(QString()),
                orderListText(row.values().at(2)).value_or(QString()) };
            if (std::find(pairs.begin(), pairs.end(), pair) == pairs.end())
                pairs.push_back(std::move(pair));
        }
    }
    std::vector<OrderListItem> items;
    items.reserve(orders.size());
    for (OrderRow& order : orders) {
        OrderListItem item;
        if (const auto found = names.find(order.id); found != names.end())
            item.customerName = found->second;
        if (const auto found = lineCounts.find(order.id); found != lineCounts.end())
            item.itemCount = found->second;
        if (auto found = methods.find(order.id); found != methods.end())
            item.methods = std::move(found->second);
        if (order.paymentStatusKey == QStringLiteral("open") && order.tableId) {
            if (const auto found = tableNames.find(*order.tableId); found != tableNames.end())
                item.tableName = found->second;
        }
        item.order = std::move(order);
        items.push_back(std::move(item));
    }
    return items;
}

// The page read from `db`, the program's connection or a worker's; `tables` names the tables.
OrderPage readOrderPageFrom(Database& db, const SchemaTables& tables, const OrderListQuery& query)
{
    const SqlCondition where = orderListSource(db, query, orderListFilter(query));
    OrderPage page;
    const std::vector<ResultRow> counted = db.select(QStringLiteral("SELECT COUNT(*)") + where.sql, where.args);
    page.total = counted.empty() || counted.front().values().empty() ? 0 : orderListInt(counted.front().values()[0]);
    page.page = std::clamp(query.page, 1, page.pages());

    std::vector<SqlValue> args = where.args;
    args.emplace_back(int64_t { kOrderPageSize });
    args.emplace_back(int64_t { page.page - 1 } * kOrderPageSize);
    std::vector<QString> ids;
    std::map<QString, QString> customerOf;
    std::set<QString> customerIds;
    for (const ResultRow& row : db.select(QStringLiteral("SELECT o.\"id\", o.\"customer_id\"") + where.sql
                 + QStringLiteral(" ORDER BY o.\"created_at\" DESC, o.\"id\" DESC LIMIT ? OFFSET ?"),
             args)) {
        const QString id = orderListText(row.values().at(0)).value_or(QString());
        ids.push_back(id);
        if (const std::optional<QString> customer = orderListText(row.values().at(1))) {
            customerOf[id] = *customer;
            customerIds.insert(*customer);
        }
    }
    if (ids.empty())
        return page;
    std::map<QString, std::optional<QString>> names;
    if (!customerIds.empty()) {
        const std::vector<SqlValue> customerArgs(customerIds.begin(), customerIds.end());
        std::map<QString, QString> nameOf;
        for (const ResultRow& row :
            db.select(QStringLiteral("SELECT \"id\", \"name\" FROM \"customers\" WHERE \"id\" IN ")
                    + sqlPlaceholders(customerArgs.size()),
                customerArgs))
            nameOf[orderListText(row.values().at(0)).value_or(QString())]
                = orderListText(row.values().at(1)).value_or(QString());
        for (const auto& [order, customer] : customerOf) {
            if (const auto found = nameOf.find(customer); found != nameOf.end())
                names[order] = found->second;
        }
    }
    const std::vector<SqlValue> idArgs(ids.begin(), ids.end());
    std::map<QString, OrderRow> byId;
    for (OrderRow& order :
        selectRows(db, tables.orders(), QStringLiteral("WHERE \"id\" IN ") + sqlPlaceholders(idArgs.size()), idArgs))
        byId.emplace(order.id, std::move(order));
    std::vector<OrderRow> rows;
    rows.reserve(ids.size());
    for (const QString& id : ids) {
        if (auto found = byId.find(id); found != byId.end())
            rows.push_back(std::move(found->second));
    }
    page.items = itemsOfPage(db, std::move(rows), names);
    return page;
}

} // namespace

OrderPage readOrderPage(AppDatabase& database, const OrderListQuery& query)
{
    return readOrderPageFrom(database.db(), database, query);
}

Watch<OrderPage> watchOrderPage(AppDatabase& database, const OrderListQuery& query, WatchListener<OrderPage> listener)
{
    const TableSet tables { QStringLiteral("orders"), QStringLiteral("customers") };
    // A search counts every order whose number or customer matches: when the receipt-number
    // index cannot narrow it (a short text, thousands of candidates, the index not built yet)
    // that walks the whole history, about 160 ms at 200,000 orders. A range of more than a
    // month counts its orders from the history index, about 25 ms for a year of 200,000. Both
    // are read on a worker; the list keeps its last page until the new one comes. So is any
    // range while the history index is missing (a restored file, until the program has built
    // it again): a day's orders are then found by walking the whole history, 70-90 ms.
    if (query.searching() || query.from.daysTo(query.to) > kOrderRangeOnWorkerDays
        || !repositoryIndexPresent(database.db(), kOrderHistoryIndex)) {
        const SchemaTables& schema = database;
        return std::make_unique<WatchedQuery<OrderPage>>(
            database.db(), tables,
            [&schema, query](Database& worker) { return readOrderPageFrom(worker, schema, query); },
            std::move(listener), WatchOptions { .weight = ReadWeight::heavy });
    }
    return std::make_unique<WatchedQuery<OrderPage>>(
        database.db(), tables, [&database, query] { return readOrderPage(database, query); }, std::move(listener));
}

const state::StreamProviderFamily<OrderPage, OrderListQuery> orderPageProvider(
    [](state::Ref& ref, const OrderListQuery& query, state::StreamSink<OrderPage> sink) {
        std::shared_ptr<AppDatabase> database = ref.watch(appDatabaseProvider);
        keepWatch(ref, watchOrderPage(*database, query, streamListener(sink)), database);
    },
    { .name = "orderPageProvider", .autoDispose = true });

} // namespace tarlex::orders
