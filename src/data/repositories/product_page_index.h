#pragma once

// The product page's own tables, beside the versioned schema like the other "perf_" ones: one
// per fallback list of the shown name keyed by exactly the page's sort key and the id, with the
// deletion time and the category, so that an unnarrowed page (or a large category) is read in
// order, skips the pages before it in the table alone and stops after its 50 rows; one of the
// columns the counts read, keyed by category; each filled in batches in its own key's order and
// kept by triggers on the products, so that no step of their build holds the writer for long; a table of each product's
// movement sum kept by triggers on the movements, so that the low-stock count looks one row up
// per product instead of summing its movements; and, on top of the sums, the set of products
// that are low on stock now, kept by triggers on the sums and the products, so that the low
// count and page read that set instead of every product's stock. They only change how fast a
// page comes, never which rows it holds.

#include "data/db/database.h"
#include "data/repositories/repo_support.h"

#include <QString>

#include <functional>
#include <optional>
#include <utility>
#include <vector>

namespace tarlex {

// The languages whose fallback lists have an index of their own; any other code shares the
// list of the unknown codes, whose index is named after "other".
const std::vector<QString>& productPageIndexLanguages();

// "perf_products_shown_<list>", the table of that list's sort key.
QString productPageIndexName(const QString& languageCode);

// Whether the sort-key tables and the counts' table are there as this program makes them and
// filled in for every product (kept in step since by their triggers).
bool productPageTablesPresent(Database& db);

// Whether every derived structure of the page is there: those tables, the movement sums and
// the low set.
bool productPageIndexesPresent(Database& db);

// The places of the live products (of `categoryId` when given) in the order of the shown-name
// key of `languageCode`, read from that key's table: "page_id" and "page_key", after `after`
// (a key and an id) when given, ordered, for the caller's LIMIT and OFFSET. With `condition`
// (over "products", such as a status bucket) each place is joined to its product to test it;
// without, the table alone serves. For a file whose tables are present.
SqlCondition sortKeyPlaces(const QString& languageCode, const std::optional<QString>& categoryId,
    const std::optional<SqlCondition>& condition, const std::optional<std::pair<QString, QString>>& after);

// What a count over the live products reads once the tables are present: the counts' table
// under the name "products" (it holds every column a count or a status bucket tests, apart from
// the names and the search text), and the condition added to a category's (the key has products
// without a category under the empty one).
inline constexpr const char* kProductCountsFrom = "\"perf_products_page_counts\" AS \"products\"";
inline constexpr const char* kProductCountsCategorised = " AND \"products\".\"uncategorised\" = 0";

// Whether the first `offset + pageSize` of `kept` live products, in the order of the shown-name
// key of `languageCode`, come faster by walking that key's table and testing each row it passes
// than by reading every kept row and sorting them by their key. The walk passes about
// rows / kept entries for each row it keeps; the sort reads each kept row and works out its
// key, a few times the cost of passing one entry. So the walk serves once the kept rows
// outnumber `sortKeyWalkBound`: the square root of that factor's share of (offset + pageSize)
// × rows, where rows bounds the products' rows (deleted ones among them). False when the key's
// table is not present.
int64_t sortKeyWalkBound(int64_t rows, int64_t offset, int64_t pageSize);
bool sortKeyWalkServes(Database& db, const QString& languageCode, int64_t kept, int64_t offset, int64_t pageSize);
// The same for the live products that `narrowing` keeps (a condition over the columns of the
// counts' table under the name "products", with its arguments, such as one category), counted
// up to the bound only, so that the answer costs a short range of that table.
bool sortKeyWalkServes(Database& db, const QString& languageCode, const QString& narrowing,
    const std::vector<SqlValue>& args, int64_t offset, int64_t pageSize);
// Creates those missing: the page's tables, the movement sums and then the low set are laid out
// empty with their triggers and filled in batches (product_page_tables.h), with `betweenBatches` heard
// after each transaction (false stops; the next call resumes). The indexes an earlier build
// made under the tables' names go first, one transaction each.
// Reads every product: for a worker, after the first screen.
void ensureProductPageIndexes(Database& db, const std::function<bool()>& betweenBatches = {});
void dropProductPageIndexes(Database& db);

// "perf_product_stock": product id and the sum of its movements, for products with movements.
inline constexpr const char* kProductStockSumsTable = "perf_product_stock";

// Whether the sums table and its three triggers are there and every product's sum is filled
// in, so that the sums are in step with the movements (a file whose triggers went missing gets
// them rebuilt by the next ensure).
bool productStockSumsPresent(Database& db);

// True for one of the triggers of the page's tables, the sums or the low set exactly as this program creates it
// (`type`, `name` and `sql` as sqlite_schema holds them): a copy of the live file (the safety copy before a restore)
// holds them, and nothing else of their kind is ours.
bool isProductPageObject(const QString& type, const QString& name, const QString& sql);

// "perf_product_low": the id of every product (deleted ones included) that the low condition
// holds for, as the live stock with the sums gives it.
inline constexpr const char* kProductLowSetTable = "perf_product_low";

// Whether that set, its six triggers and the sums under it are there as this program makes
// them and the set is filled in for every product: then a live product is in the set exactly
// when it is low.
bool productLowSetPresent(Database& db);

// Active, counted and at most empty or below its minimum, over "products" with the live stock
// `live`: live < max(minimum, 1), which for whole thousandths is "live ≤ 0 or live < minimum"
// with the stock read once.
QString productLowCondition(const QString& live);

// A product's live stock, its stored stock plus its movements, over the products table named
// `table` (unquoted): with `sums` from the sums table (one key look-up), else summed from the
// movements.
QString productLiveStockExpr(bool sums, const QString& table);

} // namespace tarlex
