// The watched list queries of the catalog: product lists and search, one product, the quick
// items by id, the low-stock summary, the products with their own print station and the
// sold statistics.
//
// A product list reads in two steps: the page's rows by their sort key alone, then the full
// rows and their stock for that page only, so the correlated stock sum never runs for rows
// that are not shown. A search with a word of three or more characters takes its candidates
// from the trigram index (and the barcode tries) and sorts those alone while they are few;
// when they are many it reads the index in its own order, which is the list's, and stops once
// the page is full (product_search_plan.h). The same conditions decide in every case.

#include "data/repositories/catalog_query_repository.h"

#include "core/js_string.h"
#include "core/search_text.h"
#include "data/db/table_access.h"
#include "data/repositories/catalog_list_rows.h"
#include "data/repositories/catalog_repository.h"
#include "data/repositories/product_page_index.h"
#include "data/repositories/product_search_index.h"
#include "data/repositories/product_search_plan.h"

#include <QStringList>

#include <algorithm>
#include <cstdint>
#include <map>
#include <unordered_map>

namespace tarlex {

namespace {

int64_t storedStock(const ProductRow& row)
{
    return row.stockQtyMilli;
}

const QString kStockTables[] = { QStringLiteral("products"), QStringLiteral("stock_movements") };

// The row ids, as a JSON array, of the first `pageEnd` rows (all without an end) in list
// order that hold the words of `query` and pass `filters`: the index hands out its rows in
// list order, so the read stops once the page is full, however many rows hold the words. The
// words are tested on the index's own copy of the text as the keys come, so that a products
// row is read only for the rows that hold them. A page after a key starts at the first
// indexed row at or after it. The rows the query names by barcode alone are left to the page
// query, which adds them to these and sorts the few together.
QString firstRowsInListOrder(Database& db, const QString& match, const QString& query, const QStringList& filters,
    const std::vector<SqlValue>& filterArgs, const std::optional<ProductPageKey>& after, std::optional<int64_t> pageEnd)
{
    const std::optional<SqlCondition> words = tokensMatch(QStringLiteral("\"o\".\"name_search\""), query);
    QString sql = QStringLiteral(
        "SELECT \"p\".rowid FROM \"product_search\" AS \"f\" CROSS JOIN \"product_search_list\" AS \"o\" ON "
        "\"o\".\"sort_key\" = \"f\".rowid CROSS JOIN \"products\" AS \"p\" ON \"p\".rowid = \"o\".\"product_rowid\" "
        "WHERE \"f\".\"product_search\" MATCH ?");
    std::vector<SqlValue> args { match };
    if (after) {
        sql += QStringLiteral(
            " AND \"f\".rowid >= (SELECT \"k\".\"sort_key\" FROM \"products\" AS \"q\" CROSS JOIN "
            "\"product_search_list\" AS \"k\" ON \"k\".\"product_rowid\" = \"q\".rowid WHERE \"q\".\"name_search\" >= ? "
            "AND (\"q\".\"name_search\" > ? OR \"q\".\"id\" > ?) ORDER BY \"q\".\"name_search\", \"q\".\"id\" LIMIT 1)");
        args.insert(args.end(), { after->nameSearch, after->nameSearch, after->id });
    }
    if (words) {
        sql += QStringLiteral(" AND ") + words->sql;
        args.insert(args.end(), words->args.begin(), words->args.end());
    }
    for (const QString& filter : filters)
        sql += QStringLiteral(" AND ") + filter;
    sql += QStringLiteral(" ORDER BY \"f\".rowid LIMIT ?");
    args.insert(args.end(), filterArgs.begin(), filterArgs.end());
    args.emplace_back(pageEnd.value_or(-1));
    Statement s = db.prepare(sql);
    s.bindAll(args);
    QString json;
    json.reserve(1024);
    json.append(QLatin1Char('['));
    for (bool first = true; s.step(); first = false) {
        if (!first)
            json.append(QLatin1Char(','));
        json.append(QString::number(s.integer(0)));
    }
    json.append(QLatin1Char(']'));
    return json;
}

} // namespace

CatalogQueryRepository::CatalogQueryRepository(AppDatabase& database, AppClock* clock, const SessionActor* session)
    : m_context(database, clock, session)
{
}

std::vector<ProductListItem> CatalogQueryRepository::products(const ProductListQuery& query)
{
    return productsOn(m_context.db(), query);
}

std::vector<ProductListItem> CatalogQueryRepository::productsOn(Database& db, const ProductListQuery& query)
{

    // The conditions come in the order SQLite tests them. A walk along the search-text index
    // then tests the words on the index entry itself and reads the table row only for the
    // entries that pass: the barcode tries name the row by its row id for that reason, which
    // is the same row as by the barcode or the id.
    QStringList where;
    std::vector<SqlValue> args;
    const std::optional<SqlCondition> words = tokensMatch(QStringLiteral("\"p\".\"name_search\""), query.query);
    QString trimmed;
    if (words) {
        // The words anywhere in the search text, or the whole query as the own or an extra
        // barcode of the row.
        trimmed = jsTrim(*query.query);
        where << QStringLiteral("((") + words->sql
                + QStringLiteral(") OR \"p\".rowid IN (SELECT rowid FROM \"products\" WHERE \"barcode\" = ? UNION ALL "
                                 "SELECT \"x\".rowid FROM \"product_barcodes\" AS \"b\" JOIN \"products\" AS \"x\" ON "
                                 "\"x\".\"id\" = \"b\".\"product_id\" WHERE \"b\".\"barcode\" = ?))");
        args.insert(args.end(), words->args.begin(), words->args.end());
        args.emplace_back(trimmed);
        args.emplace_back(trimmed);
    }
    if (query.after) {
        // Rows after the key in list order, written so that the search-text index seeks to it.
        where << QStringLiteral("\"p\".\"name_search\" >= ? AND (\"p\".\"name_search\" > ? OR \"p\".\"id\" > ?)");
        args.emplace_back(query.after->nameSearch);
        args.emplace_back(query.after->nameSearch);
        args.emplace_back(query.after->id);
    }
    where << QStringLiteral("\"p\".\"deleted_at\" IS NULL");
    if (!query.includeInactive)
        where << QStringLiteral("\"p\".\"is_active\" = 1");
    if (query.categoryId) {
        where << QStringLiteral("\"p\".\"category_id\" = ?");
        args.emplace_back(*query.categoryId);
    }

    QString candidates;
    std::vector<SqlValue> candidateArgs;
    QString from = QStringLiteral("\"products\" AS \"p\"");
    std::optional<int64_t> pageEnd;
    if (query.limit && *query.limit >= 0) {
        // SQLite reads a negative limit as none and a negative offset as none.
        const int64_t skipped = std::max<int64_t>(query.offset.value_or(0), 0);
        pageEnd = skipped > INT64_MAX - *query.limit ? INT64_MAX : *query.limit + skipped;
    }
    if (words) {
        const ProductSearchPlan plan = productSearchPlan(db, searchTokens(*query.query), pageEnd);
        std::optional<QString> rowIdsJson;
        if (plan.candidates)
            rowIdsJson = plan.candidates->rowIdsJson;
        else if (plan.orderedMatch) {
            // The words' own condition and its arguments come first; the rest filter the rows.
            const qsizetype wordArgs = qsizetype(words->args.size()) + 2;
            rowIdsJson = firstRowsInListOrder(db, *plan.orderedMatch, *query.query, where.mid(1),
                std::vector<SqlValue>(args.begin() + wordArgs, args.end()), query.after, pageEnd);
        }
        if (rowIdsJson) {
            // The rows holding the longer words, those the query names by barcode and the few
            // the index left unplaced: a superset of the listed rows, which the conditions
            // above then decide. The table
            // is read by these row ids alone, never walked through an index.
            from = QStringLiteral("\"products\" AS \"p\" NOT INDEXED");
            candidates = QStringLiteral(
                "\"p\".rowid IN (SELECT \"value\" FROM json_each(?) "
                "UNION ALL SELECT rowid FROM \"products\" WHERE \"barcode\" = ? "
                "UNION ALL SELECT \"x\".rowid FROM \"product_barcodes\" AS \"b\" JOIN \"products\" AS \"x\" ON "
                "\"x\".\"id\" = \"b\".\"product_id\" WHERE \"b\".\"barcode\" = ? "
                "UNION ALL SELECT \"product_rowid\" FROM \"product_search_unplaced\") AND ");
            candidateArgs = { *rowIdsJson, trimmed, trimmed };
        }
    }

    QString page = QStringLiteral("SELECT \"p\".rowid AS \"page_rowid\", \"p\".\"name_search\" AS \"page_name\", "
                                  "\"p\".\"id\" AS \"page_id\" FROM ")
        + from + QStringLiteral(" WHERE ") + candidates + where.join(QStringLiteral(" AND "))
        + QStringLiteral(" ORDER BY \"p\".\"name_search\" ASC, \"p\".\"id\" ASC");
    candidateArgs.insert(candidateArgs.end(), args.begin(), args.end());
    if (query.limit) {
        page += QStringLiteral(" LIMIT ? OFFSET ?");
        candidateArgs.emplace_back(*query.limit);
        candidateArgs.emplace_back(query.offset.value_or(0));
    }
    const QString sql = selectWithStock(QStringLiteral("p")) + QStringLiteral(" FROM (") + page
        + QStringLiteral(") AS \"page\" JOIN \"products\" AS \"p\" ON \"p\".rowid = \"page\".\"page_rowid\" "
                         "ORDER BY \"page\".\"page_name\" ASC, \"page\".\"page_id\" ASC");
    return catalogListItems(db, sql, candidateArgs, storedStock);
}

namespace {

// From this many products on (by the largest row id, which bounds them) a search without the
// search index is read on a worker: below it one read of every row takes a few milliseconds.
constexpr int64_t kSearchOnWorkerFrom = 20'000;

bool productRowsReach(Database& db, int64_t rows)
{
    Statement s = db.prepare(QStringLiteral("SELECT MAX(rowid) FROM \"products\""));
    return s.step() && !s.isNull(0) && s.integer(0) >= rows;
}

// The live active products of the ids, in their order (an id given twice comes twice).
std::vector<ProductListItem> productsByIdsOn(Database& db, const std::vector<QString>& ids)
{
    std::vector<ProductListItem> out;
    if (ids.empty())
        return out;
    const std::vector<SqlValue> args(ids.begin(), ids.end());
    const std::vector<ProductListItem> found = catalogListItems(db,
        selectWithStock(QStringLiteral("p")) + QStringLiteral(" FROM \"products\" AS \"p\" WHERE \"p\".\"id\" IN ")
            + sqlPlaceholders(ids.size())
            + QStringLiteral(" AND \"p\".\"deleted_at\" IS NULL AND \"p\".\"is_active\" = 1"),
        args, storedStock);
    std::unordered_map<QString, const ProductListItem*> byId;
    for (const ProductListItem& item : found)
        byId.emplace(item.product.id, &item);
    for (const QString& id : ids) {
        if (auto hit = byId.find(id); hit != byId.end())
            out.push_back(*hit->second);
    }
    return out;
}

// The store's products sold since `startMs`: the orders of the period are found by their sale
// time (the store and void conditions are tested on each of them, so that the planner never
// walks every order of the store instead).
std::vector<SoldStat> soldStatsOn(Database& db, int64_t startMs, const QString& storeId)
{
    Statement s = db.prepare(
        QStringLiteral("SELECT \"i\".\"product_id\", COUNT(DISTINCT \"i\".\"order_id\"), "
                       "MAX(COALESCE(\"o\".\"settled_at\", \"o\".\"created_at\")) FROM \"orders\" AS \"o\" "
                       "CROSS JOIN \"order_items\" AS \"i\" ON \"i\".\"order_id\" = \"o\".\"id\" "
                       "CROSS JOIN \"products\" AS \"p\" ON \"p\".\"id\" = \"i\".\"product_id\" "
                       "WHERE +\"o\".\"store_id\" = ? AND +\"o\".\"voided_at\" IS NULL "
                       "AND \"o\".\"payment_status_key\" IS NOT 'open' "
                       "AND COALESCE(\"o\".\"settled_at\", \"o\".\"created_at\") >= ? "
                       "AND \"p\".\"deleted_at\" IS NULL AND \"p\".\"is_active\" = 1 GROUP BY \"i\".\"product_id\""));
    s.bind(1, storeId).bind(2, startMs);
    std::vector<SoldStat> stats;
    while (s.step()) {
        if (s.isNull(0))
            continue;
        stats.push_back({ s.text(0), s.isNull(1) ? 0 : s.integer(1), s.isNull(2) ? 0 : s.integer(2) });
    }
    return stats;
}

} // namespace

Watch<std::vector<ProductListItem>> CatalogQueryRepository::watchProducts(
    ProductListQuery query, WatchListener<std::vector<ProductListItem>> listener, WatchOptions options)
{
    TableSet tables(std::begin(kStockTables), std::end(kStockTables));
    const bool searching = query.query && !searchTokens(*query.query).empty();
    if (searching)
        tables.insert(m_context.app().productBarcodes().tableName());
    // Until the search index is complete (a restored or copied file, the first minutes after an
    // upgrade) a search reads every product's text: in a large catalogue on a worker, so that
    // the till's search field never waits for it. The searches after it is complete, and those
    // of a small catalogue, read as the caller asks.
    if (searching && !productSearchIndexPresent(m_context.db())
        && productRowsReach(m_context.db(), kSearchOnWorkerFrom)) {
        options.weight = ReadWeight::heavy;
        options.firstRunInPlace = false;
    }
    return std::make_unique<WatchedQuery<std::vector<ProductListItem>>>(
        m_context.db(), std::move(tables), [query = std::move(query)](Database& db) { return productsOn(db, query); },
        std::move(listener), std::move(options));
}

Watch<std::optional<ProductDetail>> CatalogQueryRepository::watchProduct(
    const QString& productId, WatchListener<std::optional<ProductDetail>> listener, ReadWeight weight)
{
    return std::make_unique<WatchedQuery<std::optional<ProductDetail>>>(
        m_context.db(), TableSet(std::begin(kStockTables), std::end(kStockTables)),
        [productId](Database& db) { return productDetailByIdOn(db, productId); }, std::move(listener),
        WatchOptions { .weight = weight });
}

Watch<std::vector<ProductListItem>> CatalogQueryRepository::watchProductsByIds(
    std::vector<QString> productIds, WatchListener<std::vector<ProductListItem>> listener)
{
    return std::make_unique<WatchedQuery<std::vector<ProductListItem>>>(
        m_context.db(), TableSet(std::begin(kStockTables), std::end(kStockTables)),
        [ids = std::move(productIds)](Database& db) { return productsByIdsOn(db, ids); }, std::move(listener));
}

Watch<LowStockSummary> CatalogQueryRepository::watchLowStockSummary(WatchListener<LowStockSummary> listener)
{
    // The dashboard's card: without the set of low products (a restored or copied file, until
    // the derived data is built) the condition is tested on every product with its movements
    // summed, seconds in a catalogue of a million, so the read runs on a worker. With the set
    // only its few members are tested: it holds every product whose stock is under
    // max(minimum, 1), a superset of "under the minimum".
    return std::make_unique<WatchedQuery<LowStockSummary>>(
        m_context.db(), TableSet(std::begin(kStockTables), std::end(kStockTables)),
        [](Database& db) {
            const bool lowSet = productLowSetPresent(db);
            // Exactly at the minimum is not low; untracked and inactive products never are.
            const QString filter
                = (lowSet ? QStringLiteral(" FROM \"perf_product_low\" AS \"l\" CROSS JOIN "
                                           "\"products\" AS \"p\" ON \"p\".\"id\" = \"l\".\"product_id\"")
                          : QStringLiteral(" FROM \"products\" AS \"p\""))
                + QStringLiteral(" WHERE \"p\".\"deleted_at\" IS NULL AND \"p\".\"is_active\" = 1 AND "
                                 "\"p\".\"stock_tracked\" = 1 AND ")
                + productLiveStockExpr(lowSet, QStringLiteral("p")) + QStringLiteral(" < \"p\".\"min_stock_milli\"");
            LowStockSummary summary;
            Statement count = db.prepare(QStringLiteral("SELECT COUNT(*)") + filter);
            summary.total = count.step() ? count.integer(0) : 0;
            summary.items = catalogListItems(db,
                selectWithStock(QStringLiteral("p")) + filter
                    + QStringLiteral(" ORDER BY \"stock_milli\" ASC, \"p\".\"id\" ASC LIMIT 5"),
                {}, [](const ProductRow&) { return int64_t(0); });
            return summary;
        },
        std::move(listener), WatchOptions { .weight = ReadWeight::heavy });
}

Watch<std::vector<ProductRow>> CatalogQueryRepository::watchPrintStationProducts(
    WatchListener<std::vector<ProductRow>> listener)
{
    AppDatabase& app = m_context.app();
    return watchRows(app.db(), app.products(),
        QStringLiteral("WHERE \"deleted_at\" IS NULL AND \"print_station_id\" IS NOT NULL "
                       "ORDER BY \"name_search\" ASC, \"id\" ASC LIMIT 500"),
        {}, std::move(listener));
}

Watch<std::vector<SoldStat>> CatalogQueryRepository::watchSoldStats(
    const QDateTime& start, const QString& storeId, WatchListener<std::vector<SoldStat>> listener)
{
    AppDatabase& app = m_context.app();
    const TableSet tables { app.orderItems().tableName(), app.orders().tableName(), app.products().tableName() };
    // A month of a busy shop's sales is tens of thousands of lines, read again after every sale:
    // on a worker, so that the till's thread never waits for them.
    return std::make_unique<WatchedQuery<std::vector<SoldStat>>>(
        app.db(), tables,
        [startMs = AppDatabase::msOf(start), storeId](Database& db) { return soldStatsOn(db, startMs, storeId); },
        std::move(listener), WatchOptions { .weight = ReadWeight::heavy });
}

Watch<std::vector<ProductListItem>> CatalogQueryRepository::watchSoldPicks(
    const QDateTime& start, const QString& storeId, SoldPick pick, WatchListener<std::vector<ProductListItem>> listener)
{
    AppDatabase& app = m_context.app();
    const TableSet tables { app.orderItems().tableName(), app.orders().tableName(), app.products().tableName(),
        app.stockMovements().tableName() };
    // The statistics, the pick and the picked products in one run on a worker: after a sale the
    // caller's thread takes a handful of products, never the month's lines.
    return std::make_unique<WatchedQuery<std::vector<ProductListItem>>>(
        app.db(), tables,
        [startMs = AppDatabase::msOf(start), storeId, pick = std::move(pick)](
            Database& db) { return productsByIdsOn(db, pick(soldStatsOn(db, startMs, storeId))); },
        std::move(listener), WatchOptions { .weight = ReadWeight::heavy });
}

} // namespace tarlex
