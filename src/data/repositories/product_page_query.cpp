// The product page: one statement counts the six status buckets over the base condition
// (live, of the category, matching the search), a second reads the page's rows in shown-name
// order and a third their prices. The sort key is plain SQL over the stored names, so that
// the quick list sorts the same way and an index can hold it.

#include "data/repositories/product_page_query.h"

#include "core/js_string.h"
#include "core/search_text.h"
#include "data/db/table_access.h"
#include "data/repositories/catalog_list_rows.h"

#include <QStringList>

#include <nlohmann/json.hpp>

#include <algorithm>

namespace tarlex {

namespace {

struct Clause {
    QString sql;
    std::vector<SqlValue> args;
};

const QString kLive = CatalogRepository::stockMilliExpr(QStringLiteral("products"));

// Active, counted and at most empty or below its minimum: live < max(minimum, 1), which for
// whole thousandths is "live ≤ 0 or live < minimum" with the stock sum read once.
QString lowCondition(const QString& live)
{
    return QStringLiteral("(\"products\".\"is_active\" = 1 AND \"products\".\"stock_tracked\" = 1 AND (") + live
        + QStringLiteral(") < MAX(\"products\".\"min_stock_milli\", 1))");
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

Clause baseCondition(const ProductPageRequest& request)
{
    Clause out { QStringLiteral("\"products\".\"deleted_at\" IS NULL"), {} };
    if (request.categoryId) {
        out.sql += QStringLiteral(" AND \"products\".\"category_id\" = ?");
        out.args.emplace_back(*request.categoryId);
    }
    if (const std::optional<SqlCondition> words
        = tokensMatch(QStringLiteral("\"products\".\"name_search\""), request.query)) {
        const QString trimmed = jsTrim(request.query);
        out.sql += QStringLiteral(" AND ((") + words->sql
            + QStringLiteral(") OR \"products\".\"barcode\" = ? OR \"products\".\"id\" IN (SELECT \"product_id\" FROM "
                             "\"product_barcodes\" WHERE \"barcode\" = ?))");
        out.args.insert(out.args.end(), words->args.begin(), words->args.end());
        out.args.emplace_back(trimmed);
        out.args.emplace_back(trimmed);
    }
    return out;
}

Clause statusCondition(const ProductPageRequest& request, const QString& live)
{
    switch (request.status) {
    case ProductStatusFilter::all:
        return {};
    case ProductStatusFilter::low:
        return { lowCondition(live), {} };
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

void readCounts(Database& db, const ProductPageRequest& request, const QString& live, ProductPage& page)
{
    const Clause base = baseCondition(request);
    const QString sql = QStringLiteral("SELECT COUNT(*), COUNT(*) FILTER (WHERE ") + lowCondition(live)
        + QStringLiteral("), COUNT(*) FILTER (WHERE ") + kInactive + QStringLiteral("), COUNT(*) FILTER (WHERE ")
        + kOwnTax + QStringLiteral("), COUNT(*) FILTER (WHERE ") + kInIdSet
        + QStringLiteral("), COUNT(*) FILTER (WHERE ") + kInIdSet + QStringLiteral(") FROM \"products\" WHERE ")
        + base.sql;
    std::vector<SqlValue> args { idsJson(request.expiredIds), idsJson(request.expiringIds) };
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

int64_t clampedPage(int64_t requested, int64_t pages)
{
    return requested < 1 ? 1 : std::min(requested, pages);
}

// Every row of the base and status conditions sorted by the key, the page cut by LIMIT and
// OFFSET: with the sort-key index an unnarrowed page walks the index in order and skips the
// offset's entries without reading their rows or stock.
std::vector<ProductListItem> readRows(Database& db, const ProductPageRequest& request, int64_t page)
{
    const Clause base = baseCondition(request);
    const Clause status = statusCondition(request, kLive);
    QString sql = selectWithStock(QStringLiteral("products")) + QStringLiteral(" FROM \"products\" WHERE ") + base.sql;
    std::vector<SqlValue> args = base.args;
    if (!status.sql.isEmpty()) {
        sql += QStringLiteral(" AND ") + status.sql;
        args.insert(args.end(), status.args.begin(), status.args.end());
    }
    sql += QStringLiteral(" ORDER BY ") + shownNameSortKey(request.languageCode)
        + QStringLiteral(" ASC, \"products\".\"id\" ASC LIMIT ? OFFSET ?");
    args.emplace_back(kProductPageSize);
    args.emplace_back((page - 1) * kProductPageSize);
    return catalogListItems(db, sql, args, [](const ProductRow& row) { return row.stockQtyMilli; });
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
    readCounts(db, request, kLive, page);
    return page;
}

std::vector<ProductListItem> readProductPageRows(Database& db, const ProductPageRequest& request, int64_t page)
{
    return readRows(db, request, page);
}

ProductPage readProductPage(Database& db, const ProductPageRequest& request)
{
    ProductPage page = readProductCounts(db, request);
    page.page = clampedPage(request.page, page.pages());
    page.items = readRows(db, request, page.page);
    return page;
}

Watch<ProductPage> watchProductPage(CatalogRepository& repository, std::optional<QString> categoryId,
    std::vector<QString> expiredIds, std::vector<QString> expiringIds, QString languageCode, int64_t page,
    QString query, ProductStatusFilter status, WatchListener<ProductPage> listener)
{
    AppDatabase& app = repository.context().app();
    TableSet tables { app.products().tableName(), app.stockMovements().tableName() };
    if (!searchTokens(query).empty())
        tables.insert(app.productBarcodes().tableName());
    ProductPageRequest request { std::move(categoryId), std::move(expiredIds), std::move(expiringIds),
        std::move(languageCode), page, std::move(query), status };
    return std::make_unique<WatchedQuery<ProductPage>>(
        app.db(), std::move(tables), [request](Database& db) { return readProductPage(db, request); },
        std::move(listener), WatchOptions { .weight = ReadWeight::heavy });
}

} // namespace tarlex
