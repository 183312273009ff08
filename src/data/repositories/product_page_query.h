#pragma once

// The back office's product list as one watched read: for a search text, a category and a
// status bucket, how many live products fall into each bucket and the current page of at
// most 50 of them, each with its price rows and live stock, sorted by the name the user sees.

#include "data/repositories/catalog_repository.h"

#include <QString>

#include <cstdint>
#include <optional>
#include <vector>

namespace tarlex {

enum class ProductStatusFilter { all, low, inactive, ownTax, expired, expiring };

// "ProductStatusFilter." followed by the value's name.
QString toString(ProductStatusFilter status);

// Where a row stands in the page's order: its sort key (none when it reads as NULL) and id.
struct ShownNameKey {
    std::optional<QString> sortKey;
    QString id;
    friend bool operator==(const ShownNameKey&, const ShownNameKey&) = default;
};

struct ProductPage {
    std::vector<ProductListItem> items;
    int64_t total = 0;
    int64_t lowCount = 0;
    int64_t inactiveCount = 0;
    int64_t ownTaxCount = 0;
    int64_t expiredCount = 0;
    int64_t expiringCount = 0;
    ProductStatusFilter status = ProductStatusFilter::all;
    int64_t page = 1; // 1-based, after clamping
    int64_t pageSize = 50;
    // The place of the last item, from which the next page can be read by key.
    std::optional<ShownNameKey> lastKey {};
    // The rows came before their counts (the list's first page as it opens): the counts read 0
    // and there is one page until the counted page follows.
    bool countsPending = false;

    // The count of the page's status divided by 50, rounded up; 1 for an empty result.
    int64_t pages() const;
    int64_t countOf(ProductStatusFilter bucket) const;
    friend bool operator==(const ProductPage&, const ProductPage&) = default;
};

// The last row of a page read before, for the page after it: the page it ended, the count of
// its status then, and the row's place. The next page is read from that place on (by key,
// through the sort-key index) while the count is the same; otherwise by offset.
struct ProductPageAnchor {
    int64_t page = 0;
    int64_t count = 0;
    ShownNameKey key;
    friend bool operator==(const ProductPageAnchor&, const ProductPageAnchor&) = default;
};

// What a page is asked for. Expired and expiring products are given by id.
struct ProductPageRequest {
    std::optional<QString> categoryId;
    std::vector<QString> expiredIds;
    std::vector<QString> expiringIds;
    QString languageCode; // the interface language, for the sort key only
    int64_t page = 1; // any integer; clamped
    QString query; // as typed
    ProductStatusFilter status = ProductStatusFilter::all;
    // The end of the page before, when the caller has it.
    std::optional<ProductPageAnchor> after;
    friend bool operator==(const ProductPageRequest&, const ProductPageRequest&) = default;
};

inline constexpr int64_t kProductPageSize = 50;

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
// offset), their prices. Where the file has the perf_ sort-key index of the language, the rows
// come out of it in order; where it has the movement sums, the low-stock count looks each
// product's sum up; where it has the search index, a search reads its candidates alone.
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
// lacks the sort-key indexes, without which the page would sort the whole catalogue.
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
