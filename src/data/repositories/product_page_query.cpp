// The product page: one statement counts the six status buckets over the base condition
// (live, of the category, matching the search), a second reads the page's rows in shown-name
// order (after the last row of the page before, when the caller has it and it still holds)
// and a third their prices. The sort key is plain SQL over the stored names, so that the
// quick list sorts the same way and an index can hold it. The derived tables beside the
// schema (the search index, the movement sums) are used when the file has them in step, and
// change only how fast the page comes.

#include "data/repositories/product_page_query.h"

#include "core/js_string.h"
#include "core/search_text.h"
#include "data/db/table_access.h"
#include "data/repositories/catalog_list_rows.h"
#include "data/repositories/product_page_index.h"
#include "data/repositories/product_search_index.h"
#include "data/repositories/product_search_plan.h"

#include <QStringList>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <limits>
#include <mutex>
#include <utility>

namespace tarlex {

namespace {

struct Clause {
    QString sql;
    std::vector<SqlValue> args;
    bool words = false; // narrowed by the search's words
};

// What one read of a page may use of the file's derived tables: the movement sums for the
// live stock, and the search index's MATCH expression that narrows a search to candidates.
// With the low set in step, a live product is low exactly when the set holds it.
struct PagePlan {
    QString live;
    std::optional<QString> match;
    bool lowSet = false;
};

PagePlan pagePlanFor(Database& db, const ProductPageRequest& request)
{
    const bool lowSet = productLowSetPresent(db);
    PagePlan plan { productLiveStockExpr(lowSet || productStockSumsPresent(db), QStringLiteral("products")),
        std::nullopt, lowSet };
    const std::vector<QString> tokens = searchTokens(request.query);
    if (!tokens.empty() && productSearchIndexPresent(db)) {
        QStringList all;
        for (const std::vector<QString>& ofToken : productSearchTokenTrigrams(tokens)) {
            for (const QString& trigram : ofToken)
                all.append(trigram);
        }
        if (!all.isEmpty())
            plan.match = all.join(QStringLiteral(" AND "));
    }
    return plan;
}

const QString kInLowSet = QStringLiteral("(\"products\".\"id\" IN (SELECT \"product_id\" FROM \"perf_product_low\"))");

QString lowCondition(const PagePlan& plan)
{
    return plan.lowSet ? kInLowSet : productLowCondition(plan.live);
}

const QString kInactive = QStringLiteral("(\"products\".\"is_active\" = 0)");
const QString kOwnTax = QStringLiteral("(\"products\".\"tax_bp\" IS NOT NULL)");
// One JSON array of ids, bound as one text and read through json_each.
const QString kInIdSet = QStringLiteral("(\"products\".\"id\" IN (SELECT \"value\" FROM json_each(?)))");

QString idsJson(const std::vector<QString>& ids)
{
    nlohmann::ordered_json array = nlohmann::ordered_json::array();
    for (const QString& id : ids)
        array.push_back(id.toStdString());
    return QString::fromStdString(array.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace));
}

Clause baseCondition(const ProductPageRequest& request, const PagePlan& plan)
{
    Clause out { QStringLiteral("\"products\".\"deleted_at\" IS NULL"), {} };
    if (request.categoryId) {
        out.sql += QStringLiteral(" AND \"products\".\"category_id\" = ?");
        out.args.emplace_back(*request.categoryId);
    }
    if (const std::optional<SqlCondition> words
        = tokensMatch(QStringLiteral("\"products\".\"name_search\""), request.query)) {
        out.words = true;
        const QString trimmed = jsTrim(request.query);
        if (plan.match) {
            // Only rows that hold every trigram of the longer words, that carry the query as a
            // barcode, or that the index left unplaced can match: the planner reads those few by
            // row id. The conditions below still decide.
            out.sql += QStringLiteral(
                " AND \"products\".rowid IN (SELECT \"o\".\"product_rowid\" FROM \"product_search\" AS \"f\" CROSS "
                "JOIN \"product_search_list\" AS \"o\" ON \"o\".\"sort_key\" = \"f\".rowid WHERE \"f\".\"product_search\" "
                "MATCH ? UNION ALL SELECT rowid FROM \"products\" WHERE \"barcode\" = ? UNION ALL SELECT \"x\".rowid FROM "
                "\"product_barcodes\" AS \"b\" JOIN \"products\" AS \"x\" ON \"x\".\"id\" = \"b\".\"product_id\" WHERE "
                "\"b\".\"barcode\" = ? UNION ALL SELECT \"product_rowid\" FROM \"product_search_unplaced\")");
            out.args.emplace_back(*plan.match);
            out.args.emplace_back(trimmed);
            out.args.emplace_back(trimmed);
        }
        out.sql += QStringLiteral(" AND ((") + words->sql
            + QStringLiteral(") OR \"products\".\"barcode\" = ? OR \"products\".\"id\" IN (SELECT \"product_id\" FROM "
                             "\"product_barcodes\" WHERE \"barcode\" = ?))");
        out.args.insert(out.args.end(), words->args.begin(), words->args.end());
        out.args.emplace_back(trimmed);
        out.args.emplace_back(trimmed);
    }
    return out;
}

Clause statusCondition(const ProductPageRequest& request, const PagePlan& plan)
{
    switch (request.status) {
    case ProductStatusFilter::all:
        return {};
    case ProductStatusFilter::low:
        return { lowCondition(plan), {} };
    case ProductStatusFilter::inactive:
        return { kInactive, {} };
    case ProductStatusFilter::ownTax:
        return { kOwnTax, {} };
    case ProductStatusFilter::expired:
        return { kInIdSet, { idsJson(request.expiredIds) } };
    case ProductStatusFilter::expiring:
        return { kInIdSet, { idsJson(request.expiringIds) } };
    }
    return {};
}

void readCounts(Database& db, const ProductPageRequest& request, const PagePlan& plan, ProductPage& page)
{
    const Clause base = baseCondition(request, plan);
    std::vector<SqlValue> args;
    QString low = QStringLiteral("COUNT(*) FILTER (WHERE ") + lowCondition(plan) + QStringLiteral(")");
    if (plan.lowSet && !base.words) {
        // Unnarrowed by words, the low products are counted from the set, which holds few of
        // them, instead of looking each product of the pass up in it.
        low = QStringLiteral(
                  "(SELECT COUNT(*) FROM \"perf_product_low\" CROSS JOIN \"products\" ON \"products\".\"id\" "
                  "= \"perf_product_low\".\"product_id\" WHERE ")
            + base.sql + QStringLiteral(")");
        args = base.args;
    }
    // Unnarrowed by words, every column counted is in the counts' table, a small part of the rows
    // (their names, search texts and attributes stay in the products).
    QString from = QStringLiteral("\"products\"");
    QString where = base.sql;
    if (!base.words && productPageTablesPresent(db)) {
        from = QString::fromLatin1(kProductCountsFrom);
        if (request.categoryId)
            where += QString::fromLatin1(kProductCountsCategorised);
    }
    const QString sql = QStringLiteral("SELECT COUNT(*), ") + low + QStringLiteral(", COUNT(*) FILTER (WHERE ")
        + kInactive + QStringLiteral("), COUNT(*) FILTER (WHERE ") + kOwnTax
        + QStringLiteral("), COUNT(*) FILTER (WHERE ") + kInIdSet + QStringLiteral("), COUNT(*) FILTER (WHERE ")
        + kInIdSet + QStringLiteral(") FROM ") + from + QStringLiteral(" WHERE ") + where;
    args.emplace_back(idsJson(request.expiredIds));
    args.emplace_back(idsJson(request.expiringIds));
    args.insert(args.end(), base.args.begin(), base.args.end());
    Statement s = db.prepare(sql);
    s.bindAll(args);
    if (!s.step())
        return;
    int64_t* counts[] = { &page.total, &page.lowCount, &page.inactiveCount, &page.ownTaxCount, &page.expiredCount,
        &page.expiringCount };
    for (int i = 0; i < 6; ++i)
        *counts[i] = s.isNull(i) ? 0 : s.integer(i);
}

// A bucket holding less than this share (1 in 20) of the rows is sparse.
constexpr int64_t kSparseShare = 20;

int64_t clampedPage(int64_t requested, int64_t pages)
{
    return requested < 1 ? 1 : std::min(requested, pages);
}

// Every row of the base and status conditions sorted by the key, the page cut by LIMIT and
// OFFSET, or, after a known row, the rows after its place. `walk` reads the places from the
// sort-key table in order (passing the offset's rows in the table alone when nothing but the
// category narrows), as `planned` does for a page that nothing narrows while the tables are
// present; `bare` leaves the choice to the planner and `scan` reads every product once (a
// sparse bucket, sorted alone).
enum class RowsPath { planned, bare, scan, walk };

std::vector<ProductListItem> readRows(Database& db, const ProductPageRequest& request, const PagePlan& plan,
    int64_t page, const std::optional<ShownNameKey>& after, RowsPath path = RowsPath::planned)
{
    const bool scan = path == RowsPath::scan;
    const Clause base = baseCondition(request, plan);
    Clause status = statusCondition(request, plan);
    const bool byKey = after && after->sortKey;
    const bool table = path == RowsPath::walk
        || (path == RowsPath::planned && !request.categoryId && !base.words && productPageTablesPresent(db));
    std::vector<SqlValue> args;
    QString places;
    QString join = QStringLiteral("\"products\".rowid = \"page\".\"page_rowid\"");
    if (table) {
        // The table holds the deletion and the category; anything else is tested on the product.
        std::optional<SqlCondition> condition;
        if (!status.sql.isEmpty() || base.words) {
            condition = SqlCondition { base.sql, base.args };
            if (!status.sql.isEmpty()) {
                condition->sql += QStringLiteral(" AND ") + status.sql;
                condition->args.insert(condition->args.end(), status.args.begin(), status.args.end());
            }
        }
        const SqlCondition walk = sortKeyPlaces(request.languageCode, request.categoryId, condition,
            byKey ? std::optional(std::pair(*after->sortKey, after->id)) : std::nullopt);
        places = walk.sql;
        args = walk.args;
        join = QStringLiteral("\"products\".\"id\" = \"page\".\"page_id\"");
    } else {
        const QString key = shownNameSortKey(request.languageCode);
        QString from = QStringLiteral("\"products\"");
        if (scan)
            from += QStringLiteral(" NOT INDEXED");
        if (scan && plan.lowSet && request.status == ProductStatusFilter::low) {
            // The few low products are read from the set, each by its id.
            from = QStringLiteral("\"perf_product_low\" CROSS JOIN \"products\" ON \"products\".\"id\" = "
                                  "\"perf_product_low\".\"product_id\"");
            status = {};
        }
        // The page's places first, each row's key and id alone, then its 50 rows whole: a sort
        // of many rows carries two short values per row, not every column and the live stock.
        places = QStringLiteral("SELECT \"products\".rowid AS \"page_rowid\", ") + key
            + QStringLiteral(" AS \"page_key\", \"products\".\"id\" AS \"page_id\" FROM ") + from
            + QStringLiteral(" WHERE ") + base.sql;
        args = base.args;
        if (!status.sql.isEmpty()) {
            places += QStringLiteral(" AND ") + status.sql;
            args.insert(args.end(), status.args.begin(), status.args.end());
        }
        if (byKey) {
            places += QStringLiteral(" AND (") + key + QStringLiteral(", \"products\".\"id\") > (?, ?)");
            args.emplace_back(*after->sortKey);
            args.emplace_back(after->id);
        }
        places += QStringLiteral(" ORDER BY ") + key + QStringLiteral(" ASC, \"products\".\"id\" ASC");
    }
    places += QStringLiteral(" LIMIT ? OFFSET ?");
    args.emplace_back(kProductPageSize);
    args.emplace_back(byKey ? int64_t(0) : (page - 1) * kProductPageSize);
    const QString rows = QStringLiteral("SELECT ") + productColumnsOf(QStringLiteral("products")) + QStringLiteral(", ")
        + plan.live + QStringLiteral(" AS \"stock_milli\" FROM (") + places
        + QStringLiteral(") AS \"page\" CROSS JOIN \"products\" ON ") + join
        + QStringLiteral(" ORDER BY \"page\".\"page_key\" ASC, \"page\".\"page_id\" ASC");
    return catalogListItems(db, rows, args, [](const ProductRow& row) { return row.stockQtyMilli; });
}

// A search's matches read once, for the counts and the order at once: each live row that
// passes the search (its key, id and which buckets it is in), from the search index's list
// table, which keeps beside each row's text copies of the columns the page tests and sorts by,
// in list order, so that a search touches the products' rows of its page alone. The rows named
// by barcode and those the index left unplaced are read from the products beside them. Used
// while the low set is in step (the list holds no stock).
unsigned bucketBit(ProductStatusFilter status)
{
    return 1u << static_cast<unsigned>(status);
}

struct SearchMatch {
    int64_t rowid = 0;
    std::optional<QByteArray> key; // UTF-8, as SQLite compares it; none for NULL
    QByteArray id;
};

// The matches counted per bucket, and of the rows of the page's status the first `kept` in the
// page's order (unordered), so that only those rows' keys are copied out of the statement.
struct SearchMatches {
    int64_t counts[6] = {}; // by ProductStatusFilter
    std::vector<SearchMatch> best;
    std::vector<int64_t> rowids; // of every match, to tell the barcode rows already read
};

// The page's order: by key as SQLite's binary collation compares text (bytes, then length;
// NULL first), then by id.
bool comesBefore(const std::optional<QByteArrayView>& key, QByteArrayView id, const std::optional<QByteArray>& otherKey,
    const QByteArray& otherId)
{
    if (key.has_value() != otherKey.has_value())
        return !key.has_value();
    if (key) {
        const int order = QByteArrayView(*key).compare(QByteArrayView(*otherKey));
        if (order != 0)
            return order < 0;
    }
    return id.compare(QByteArrayView(otherId)) < 0;
}

bool matchBefore(const SearchMatch& a, const SearchMatch& b)
{
    return comesBefore(a.key ? std::optional<QByteArrayView>(*a.key) : std::nullopt, a.id, b.key, b.id);
}

// The select list of a match over the table named `alias` (qualified, with its dot), and the
// arguments it binds: the key (NULL when no row is kept), the id and the buckets as one number,
// a bit for each (an empty id set holds no row, and is not read).
QString matchColumns(const ProductPageRequest& request, const QString& alias, const QString& rowid, bool keyed,
    std::vector<SqlValue>& args)
{
    const auto bit = [](ProductStatusFilter status) { return QString::number(bucketBit(status)); };
    const auto inSet = [&](const std::vector<QString>& ids, ProductStatusFilter status) {
        if (ids.empty())
            return QString();
        args.emplace_back(idsJson(ids));
        return QStringLiteral(" | (CASE WHEN ") + alias
            + QStringLiteral("\"id\" IN (SELECT \"value\" FROM json_each(?)) THEN ") + bit(status)
            + QStringLiteral(" ELSE 0 END)");
    };
    QString buckets = QStringLiteral("(CASE WHEN ") + alias
        + QStringLiteral("\"id\" IN (SELECT \"product_id\" FROM \"perf_product_low\") THEN ")
        + bit(ProductStatusFilter::low) + QStringLiteral(" ELSE 0 END) | (CASE WHEN ") + alias
        + QStringLiteral("\"is_active\" = 0 THEN ") + bit(ProductStatusFilter::inactive)
        + QStringLiteral(" ELSE 0 END) | (CASE WHEN ") + alias + QStringLiteral("\"tax_bp\" IS NOT NULL THEN ")
        + bit(ProductStatusFilter::ownTax) + QStringLiteral(" ELSE 0 END)");
    buckets += inSet(request.expiredIds, ProductStatusFilter::expired);
    buckets += inSet(request.expiringIds, ProductStatusFilter::expiring);
    return rowid + QStringLiteral(", ")
        + (keyed ? shownNameSortKeyOver(request.languageCode, alias) : QStringLiteral("NULL")) + QStringLiteral(", ")
        + alias + QStringLiteral("\"id\", ") + buckets;
}

// Steps through the matches of one statement: counts them and keeps the first `kept` of the
// status in a heap whose top is the last of them. `skipKnown` passes over rows already read.
void collectMatches(Database& db, const QString& sql, const std::vector<SqlValue>& args, ProductStatusFilter status,
    std::size_t kept, bool skipKnown, SearchMatches& out)
{
    static const ProductStatusFilter buckets[] = { ProductStatusFilter::low, ProductStatusFilter::inactive,
        ProductStatusFilter::ownTax, ProductStatusFilter::expired, ProductStatusFilter::expiring };
    std::optional<std::vector<int64_t>> known; // sorted, made when the first row comes
    Statement s = db.prepare(sql);
    s.bindAll(args);
    while (s.step()) {
        const int64_t rowid = s.integer(0);
        if (skipKnown) {
            if (!known) {
                known = out.rowids;
                std::sort(known->begin(), known->end());
            }
            if (std::binary_search(known->begin(), known->end(), rowid))
                continue;
        }
        out.rowids.push_back(rowid);
        ++out.counts[int(ProductStatusFilter::all)];
        const int64_t in = s.integer(3);
        for (const ProductStatusFilter bucket : buckets) {
            if (in & bucketBit(bucket))
                ++out.counts[int(bucket)];
        }
        const bool ofStatus = status == ProductStatusFilter::all || (in & bucketBit(status)) != 0;
        if (!ofStatus || kept == 0)
            continue;
        const std::optional<QByteArrayView> key = s.isNull(1) ? std::nullopt : std::optional(s.utf8(1));
        const QByteArrayView id = s.utf8(2);
        if (out.best.size() >= kept) {
            if (!comesBefore(key, id, out.best.front().key, out.best.front().id))
                continue;
            std::pop_heap(out.best.begin(), out.best.end(), matchBefore);
            out.best.pop_back();
        }
        out.best.push_back(
            SearchMatch { rowid, key ? std::optional(key->toByteArray()) : std::nullopt, id.toByteArray() });
        std::push_heap(out.best.begin(), out.best.end(), matchBefore);
    }
}

// The matches, keeping the first `kept` rows of the status; none when the search cannot be
// read from the index's list.
std::optional<SearchMatches> searchMatches(
    Database& db, const ProductPageRequest& request, const PagePlan& plan, std::size_t kept)
{
    if (!plan.match || !plan.lowSet)
        return std::nullopt;
    const std::optional<SqlCondition> words = tokensMatch(QStringLiteral("\"o\".\"name_search\""), request.query);
    if (!words)
        return std::nullopt;
    SearchMatches out;

    // The rows that hold every trigram of the longer words, tested on the list's copies.
    std::vector<SqlValue> args;
    QString sql = QStringLiteral("SELECT ")
        + matchColumns(request, QStringLiteral("\"o\"."), QStringLiteral("\"o\".\"product_rowid\""), kept > 0, args)
        + QStringLiteral(" FROM \"product_search\" AS \"f\" CROSS JOIN \"product_search_list\" AS \"o\" ON "
                         "\"o\".\"sort_key\" = \"f\".rowid WHERE \"f\".\"product_search\" MATCH ? AND "
                         "\"o\".\"deleted_at\" IS NULL");
    args.emplace_back(*plan.match);
    if (request.categoryId) {
        sql += QStringLiteral(" AND \"o\".\"category_id\" = ?");
        args.emplace_back(*request.categoryId);
    }
    sql += QStringLiteral(" AND ") + words->sql;
    args.insert(args.end(), words->args.begin(), words->args.end());
    out.rowids.reserve(1024);
    collectMatches(db, sql, args, request.status, kept, false, out);

    // The rows that carry the query as a barcode and those the index left unplaced, under the
    // whole base condition: few, and those the list gave already are passed over.
    PagePlan unnarrowed = plan;
    unnarrowed.match.reset();
    const Clause base = baseCondition(request, unnarrowed);
    const QString trimmed = jsTrim(request.query);
    std::vector<SqlValue> extraArgs;
    const QString extra = QStringLiteral("SELECT ")
        + matchColumns(
            request, QStringLiteral("\"products\"."), QStringLiteral("\"products\".rowid"), kept > 0, extraArgs)
        + QStringLiteral(
            " FROM \"products\" WHERE \"products\".rowid IN (SELECT rowid FROM \"products\" WHERE \"barcode\" = ? "
            "UNION ALL SELECT \"x\".rowid FROM \"product_barcodes\" AS \"b\" JOIN \"products\" AS \"x\" ON "
            "\"x\".\"id\" = \"b\".\"product_id\" WHERE \"b\".\"barcode\" = ? UNION ALL SELECT \"product_rowid\" "
            "FROM \"product_search_unplaced\") AND ")
        + base.sql;
    extraArgs.emplace_back(trimmed);
    extraArgs.emplace_back(trimmed);
    extraArgs.insert(extraArgs.end(), base.args.begin(), base.args.end());
    collectMatches(db, extra, extraArgs, request.status, kept, true, out);
    return out;
}

// The rows a page ending at `page` keeps: every one before its end (all for a page past any
// count).
std::size_t keptFor(int64_t page)
{
    const int64_t first = std::max<int64_t>(page, 1);
    return first > int64_t(std::numeric_limits<std::size_t>::max() / 2) / kProductPageSize
        ? std::numeric_limits<std::size_t>::max()
        : std::size_t(first * kProductPageSize);
}

void countMatches(const SearchMatches& matches, ProductPage& page)
{
    int64_t* counts[] = { &page.total, &page.lowCount, &page.inactiveCount, &page.ownTaxCount, &page.expiredCount,
        &page.expiringCount };
    for (int i = 0; i < 6; ++i)
        *counts[i] = matches.counts[i];
}

// The kept rows on the page (already clamped), in the page's order.
std::vector<const SearchMatch*> matchesOnPage(std::vector<SearchMatch>& best, int64_t page)
{
    std::sort(best.begin(), best.end(), matchBefore);
    const std::size_t from = std::size_t(std::max<int64_t>(page - 1, 0)) * std::size_t(kProductPageSize);
    std::vector<const SearchMatch*> out;
    for (std::size_t i = from; i < best.size() && i < from + std::size_t(kProductPageSize); ++i)
        out.push_back(&best[i]);
    return out;
}

// The page's rows whole, in the order given.
std::vector<ProductListItem> rowsOfMatches(
    Database& db, const PagePlan& plan, const std::vector<const SearchMatch*>& onPage)
{
    if (onPage.empty())
        return {};
    QString rowids = QStringLiteral("[");
    for (const SearchMatch* match : onPage) {
        if (rowids.size() > 1)
            rowids += QLatin1Char(',');
        rowids += QString::number(match->rowid);
    }
    rowids += QLatin1Char(']');
    const QString sql = QStringLiteral("SELECT ") + productColumnsOf(QStringLiteral("products")) + QStringLiteral(", ")
        + plan.live
        + QStringLiteral(" AS \"stock_milli\" FROM json_each(?) AS \"page\" CROSS JOIN \"products\" ON "
                         "\"products\".rowid = \"page\".\"value\" ORDER BY \"page\".\"key\"");
    return catalogListItems(db, sql, { rowids }, [](const ProductRow& row) { return row.stockQtyMilli; });
}

std::optional<ShownNameKey> keyOf(Database& db, const ProductPageRequest& request, const ProductRow& row)
{
    Statement s = db.prepare(QStringLiteral("SELECT ") + shownNameSortKey(request.languageCode)
        + QStringLiteral(" FROM \"products\" WHERE \"products\".\"id\" = ?"));
    s.bind(1, row.id);
    if (!s.step())
        return std::nullopt;
    return ShownNameKey { s.isNull(0) ? std::nullopt : std::optional(s.text(0)), row.id };
}

// The fallback list of the interface language for the shown name.
const std::vector<const char*>& fallbackLanguages(const QString& code)
{
    static const std::vector<const char*> ar { "ar", "ckb", "kmr", "en" };
    static const std::vector<const char*> ckb { "ckb", "kmr", "ar", "en" };
    static const std::vector<const char*> kmr { "kmr", "ckb", "ar", "en" };
    static const std::vector<const char*> en { "en", "ar", "ckb" };
    static const std::vector<const char*> de { "de", "en", "ar", "ckb" };
    static const std::vector<const char*> other { "ar", "en" };
    if (code == QLatin1String("ar"))
        return ar;
    if (code == QLatin1String("ckb"))
        return ckb;
    if (code == QLatin1String("kmr"))
        return kmr;
    if (code == QLatin1String("en"))
        return en;
    if (code == QLatin1String("de"))
        return de;
    return other;
}

} // namespace

QString toString(ProductStatusFilter status)
{
    switch (status) {
    case ProductStatusFilter::all:
        return QStringLiteral("ProductStatusFilter.all");
    case ProductStatusFilter::low:
        return QStringLiteral("ProductStatusFilter.low");
    case ProductStatusFilter::inactive:
        return QStringLiteral("ProductStatusFilter.inactive");
    case ProductStatusFilter::ownTax:
        return QStringLiteral("ProductStatusFilter.ownTax");
    case ProductStatusFilter::expired:
        return QStringLiteral("ProductStatusFilter.expired");
    case ProductStatusFilter::expiring:
        return QStringLiteral("ProductStatusFilter.expiring");
    }
    return {};
}

int64_t ProductPage::countOf(ProductStatusFilter bucket) const
{
    switch (bucket) {
    case ProductStatusFilter::all:
        return total;
    case ProductStatusFilter::low:
        return lowCount;
    case ProductStatusFilter::inactive:
        return inactiveCount;
    case ProductStatusFilter::ownTax:
        return ownTaxCount;
    case ProductStatusFilter::expired:
        return expiredCount;
    case ProductStatusFilter::expiring:
        return expiringCount;
    }
    return 0;
}

int64_t ProductPage::pages() const
{
    const int64_t count = countOf(status);
    return count > 0 ? (count + pageSize - 1) / pageSize : 1;
}

QString shownNameSortKey(const QString& languageCode)
{
    return shownNameSortKeyOver(languageCode, QStringLiteral("\"products\"."));
}

QString shownNameSortKeyOver(const QString& languageCode, const QString& qualifier)
{
    // The languages are the fixed list's own constants, never the code that was passed in.
    QString key = QStringLiteral("tarlex_shown_key(") + qualifier + QStringLiteral("\"name_i18n\", ") + qualifier
        + QStringLiteral("\"name_search\"");
    for (const char* language : fallbackLanguages(languageCode))
        key += QStringLiteral(", '") + QLatin1String(language) + QLatin1Char('\'');
    return key + QLatin1Char(')');
}

ProductPage readProductCounts(Database& db, const ProductPageRequest& request)
{
    ProductPage page;
    page.status = request.status;
    const PagePlan plan = pagePlanFor(db, request);
    if (const std::optional<SearchMatches> matches = searchMatches(db, request, plan, 0))
        countMatches(*matches, page);
    else
        readCounts(db, request, plan, page);
    return page;
}

std::vector<ProductListItem> readProductPageRows(
    Database& db, const ProductPageRequest& request, int64_t page, const std::optional<ShownNameKey>& after)
{
    const PagePlan plan = pagePlanFor(db, request);
    // The matches in order from the page's start: the anchor's rows are the rows the offset
    // gives.
    if (std::optional<SearchMatches> matches = searchMatches(db, request, plan, keptFor(page)))
        return rowsOfMatches(db, plan, matchesOnPage(matches->best, page));
    return readRows(db, request, plan, page, after);
}

namespace {

ProductPage readPageWith(Database& db, const ProductPageRequest& request, const ProductPage* known)
{
    const PagePlan plan = pagePlanFor(db, request);
    ProductPage page;
    page.status = request.status;
    // A search read once: the counts, the page and its last row's place from its matches. The
    // rows kept for the requested page hold the clamped one's: a page past the last keeps all.
    if (std::optional<SearchMatches> matches = searchMatches(db, request, plan, keptFor(request.page))) {
        countMatches(*matches, page);
        page.page = clampedPage(request.page, page.pages());
        const std::vector<const SearchMatch*> onPage = matchesOnPage(matches->best, page.page);
        page.items = rowsOfMatches(db, plan, onPage);
        if (!onPage.empty() && page.items.size() == onPage.size()) {
            const SearchMatch& last = *onPage.back();
            page.lastKey = ShownNameKey { last.key ? std::optional(QString::fromUtf8(*last.key)) : std::nullopt,
                QString::fromUtf8(last.id) };
        }
        return page;
    }
    if (known) {
        page.total = known->total;
        page.lowCount = known->lowCount;
        page.inactiveCount = known->inactiveCount;
        page.ownTaxCount = known->ownTaxCount;
        page.expiredCount = known->expiredCount;
        page.expiringCount = known->expiringCount;
    } else {
        readCounts(db, request, plan, page);
    }
    page.page = clampedPage(request.page, page.pages());
    // The anchor holds while it ends the page before this one and the count it was read with
    // is still the count: then the rows after it are the rows the offset would give.
    std::optional<ShownNameKey> after;
    if (request.after && request.after->page + 1 == page.page && request.after->count == page.countOf(page.status))
        after = request.after->key;
    // A bucket known to be empty has no rows to read. A bucket of few rows that the sort-key
    // table cannot tell (low stock, hidden, own tax) is found by one pass over the products and
    // its rows sorted alone, where a walk along the table would read nearly every row for them;
    // a few expired or expiring ones are read by their ids and sorted.
    const int64_t count = page.countOf(page.status);
    const bool few = !plan.match && !request.categoryId && count * kSparseShare < page.total;
    const bool sparse = few
        && (page.status == ProductStatusFilter::low || page.status == ProductStatusFilter::inactive
            || page.status == ProductStatusFilter::ownTax);
    const bool fewById
        = few && (page.status == ProductStatusFilter::expired || page.status == ProductStatusFilter::expiring);
    // A large category walks the sort-key table, passing few rows of other categories for each
    // of its own, instead of reading every product of the category to sort them.
    RowsPath path = sparse ? RowsPath::scan : fewById ? RowsPath::bare : RowsPath::planned;
    if (!sparse && request.categoryId && !plan.match && searchTokens(request.query).empty()
        && sortKeyWalkServes(
            db, request.languageCode, count, after ? 0 : (page.page - 1) * kProductPageSize, kProductPageSize))
        path = RowsPath::walk;
    if (count > 0)
        page.items = readRows(db, request, plan, page.page, after, path);
    if (!page.items.empty())
        page.lastKey = keyOf(db, request, page.items.back().product);
    return page;
}

} // namespace

ProductPage readProductPage(Database& db, const ProductPageRequest& request)
{
    return readPageWith(db, request, nullptr);
}

ProductPage readProductPageCounted(Database& db, const ProductPageRequest& request, const ProductPage& counts)
{
    return readPageWith(db, request, &counts);
}

std::optional<ProductPage> readFirstRowsUncounted(Database& db, const ProductPageRequest& request)
{
    if (request.page > 1 || request.categoryId || request.status != ProductStatusFilter::all
        || !searchTokens(request.query).empty() || !productPageIndexesPresent(db))
        return std::nullopt;
    const PagePlan plan = pagePlanFor(db, request);
    ProductPage page;
    page.countsPending = true;
    page.items = readRows(db, request, plan, 1, std::nullopt, RowsPath::walk);
    if (!page.items.empty())
        page.lastKey = keyOf(db, request, page.items.back().product);
    return page;
}

std::optional<ProductPageAnchor> anchorAfter(const ProductPage& page)
{
    if (!page.lastKey)
        return std::nullopt;
    return ProductPageAnchor { page.page, page.countOf(page.status), *page.lastKey };
}

Watch<ProductPage> watchProductPage(CatalogRepository& repository, ProductPageRequest request,
    WatchListener<ProductPage> listener, std::optional<ProductPage> knownCounts)
{
    AppDatabase& app = repository.context().app();
    TableSet tables { app.products().tableName(), app.stockMovements().tableName() };
    if (!searchTokens(request.query).empty())
        tables.insert(app.productBarcodes().tableName());
    // The counts handed in serve the first run only; every run after a change counts again.
    struct Known {
        std::mutex lock;
        std::optional<ProductPage> counts;
    };
    auto known = std::make_shared<Known>();
    known->counts = std::move(knownCounts);
    return std::make_unique<WatchedQuery<ProductPage>>(
        app.db(), std::move(tables),
        [request = std::move(request), known](Database& db) {
            std::optional<ProductPage> counts;
            {
                const std::lock_guard<std::mutex> hold(known->lock);
                counts = std::exchange(known->counts, std::nullopt);
            }
            return counts ? readProductPageCounted(db, request, *counts) : readProductPage(db, request);
        },
        std::move(listener), WatchOptions { .weight = ReadWeight::heavy });
}

Watch<ProductPage> watchProductPage(CatalogRepository& repository, std::optional<QString> categoryId,
    std::vector<QString> expiredIds, std::vector<QString> expiringIds, QString languageCode, int64_t page,
    QString query, ProductStatusFilter status, WatchListener<ProductPage> listener)
{
    return watchProductPage(repository,
        ProductPageRequest { std::move(categoryId), std::move(expiredIds), std::move(expiringIds),
            std::move(languageCode), page, std::move(query), status, std::nullopt },
        std::move(listener));
}

} // namespace tarlex
