#pragma once

// The back office's product list as one watched read: for a search text, a category and a
// status bucket, how many live products fall into each bucket and the current page of at
// most 50 of them, each with its price rows and live stock, sorted by the name the user sees.

#include "data/repositories/catalog_repository.h"
#include "data/repositories/product_page_models.h"

#include <QString>

#include <cstdint>
#include <optional>
#include <vector>

namespace tarlex {

// The SQL text expression that orders products by their shown name for the language: the
// first non-blank name along the language's fallback list (never the code itself: an unknown
// code takes Arabic, then English), else the search text, lower-cased and folded (digits,
// marks, letter variants): tarlex_shown_key (data/db/sql_functions.h) over the name columns
// and the list's languages. Constant text without bound values.
QString shownNameSortKey(const QString& languageCode);

// The same key over the columns of the table the surrounding statement names `qualifier`
// ("" for the bare column names of an index expression).
QString shownNameSortKeyOver(const QString& languageCode, const QString& qualifier);

// One page on that connection (which may be a worker's read-only one): the counts in one
// statement, the page's rows in key order (after the anchor when it still holds, else by
// offset), their prices. Where the file has the perf_ sort-key tables, the rows come out of
// the language's in order and the counts read the counts' table; where it has the movement sums, the low-stock count
// looks each product's sum up; where it has the search index, a search reads its candidates alone.
ProductPage readProductPage(Database& db, const ProductPageRequest& request);
// The same with the six counts already known (those of the page before, for the same
// narrowing): only the page's rows are read, unless it is a search, which counts its matches
// as it reads them anyway.
ProductPage readProductPageCounted(Database& db, const ProductPageRequest& request, const ProductPage& counts);
// Its two steps alone: the six counts (the page without items, page 1), and the rows of a
// page already clamped (after the anchor when given).
ProductPage readProductCounts(Database& db, const ProductPageRequest& request);
std::vector<ProductListItem> readProductPageRows(Database& db, const ProductPageRequest& request, int64_t page,
    const std::optional<ShownNameKey>& after = std::nullopt);

// The first page of the list that nothing narrows (no search, category or status) without its
// counts, for the moment the list opens; none for any other request, and none while the file
// lacks the sort-key tables, without which the page would sort the whole catalogue.
std::optional<ProductPage> readFirstRowsUncounted(Database& db, const ProductPageRequest& request);

// The anchor a page gives the page after it; none for a page without items.
std::optional<ProductPageAnchor> anchorAfter(const ProductPage& page);

// The page now and again after every change of products, stock movements and (while a
// search is on) extra barcodes. A heavy read: a large catalogue is counted on a worker's
// connection, and changes that arrive while a run is under way make one more run.
Watch<ProductPage> watchProductPage(CatalogRepository& repository, std::optional<QString> categoryId,
    std::vector<QString> expiredIds, std::vector<QString> expiringIds, QString languageCode, int64_t page,
    QString query, ProductStatusFilter status, WatchListener<ProductPage> listener);
// The same for a whole request, the anchor of the page before included. With `knownCounts`
// (of the same narrowing, read a moment before) the first page is read without counting:
// moving to another page reads 50 rows, not the whole catalogue; a change counts again.
Watch<ProductPage> watchProductPage(CatalogRepository& repository, ProductPageRequest request,
    WatchListener<ProductPage> listener, std::optional<ProductPage> knownCounts = std::nullopt);

} // namespace tarlex
