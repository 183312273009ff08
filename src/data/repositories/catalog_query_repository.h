#pragma once

// The catalog's watched list queries: product lists and search, one product, the quick items
// by id, the low-stock summary, the products with their own print station and the sold
// statistics. Each watch hands its listener the result now and after every change of the
// tables it reads, until it is destroyed.

#include "data/repositories/catalog_models.h"
#include "data/repositories/catalog_query_models.h"
#include "data/repositories/repo_support.h"

#include <functional>
#include <optional>
#include <vector>

namespace tarlex {

class CatalogQueryRepository final {
public:
    // Without a clock or session the repository uses its own (offset 0; nobody signed in).
    explicit CatalogQueryRepository(
        AppDatabase& database, AppClock* clock = nullptr, const SessionActor* session = nullptr);

    // One read of a product list, each row with its prices and its stock. Search words of
    // three or more characters find their candidates through the products' search index; the
    // words' LIKE conditions decide which rows are listed, so the answer is the same without it.
    std::vector<ProductListItem> products(const ProductListQuery& query);
    // The same on any connection to the file (a worker's read connection too).
    static std::vector<ProductListItem> productsOn(Database& db, const ProductListQuery& query);
    // That list now and again after every change of the products or their stock movements
    // and, with a search, of the extra barcodes; a heavy one is read on a worker (a page far
    // down a long list, whose offset SQLite walks row by row, or the re-runs alone of one that
    // asks for its first run in place), and so is every search while the search index is not
    // complete (its first run too).
    Watch<std::vector<ProductListItem>> watchProducts(
        ProductListQuery query, WatchListener<std::vector<ProductListItem>> listener, WatchOptions options = {});
    // One product, soft-deleted or not, with its detail; none when there is no such row. A
    // heavy one is read on a worker: a product far down a large file can cost a cold disk's
    // seeks, which a screen opening over it must not wait for.
    Watch<std::optional<ProductDetail>> watchProduct(const QString& productId,
        WatchListener<std::optional<ProductDetail>> listener, ReadWeight weight = ReadWeight::light);
    // The live active products of the ids, in their order (an id given twice comes twice).
    Watch<std::vector<ProductListItem>> watchProductsByIds(
        std::vector<QString> productIds, WatchListener<std::vector<ProductListItem>> listener);
    Watch<LowStockSummary> watchLowStockSummary(WatchListener<LowStockSummary> listener);
    // Live products with a print station of their own, inactive ones included, by search
    // text; at most 500.
    Watch<std::vector<ProductRow>> watchPrintStationProducts(WatchListener<std::vector<ProductRow>> listener);
    // The products of the store's orders sold since `start` (neither open nor voided), in no
    // particular order.
    Watch<std::vector<SoldStat>> watchSoldStats(
        const QDateTime& start, const QString& storeId, WatchListener<std::vector<SoldStat>> listener);
    // The live active products of the ids that `pick` takes from those statistics, in its
    // order, again after every sale and every change of the products or their stock. The
    // statistics are read, picked from and let go on a worker (`pick` runs there: it must
    // touch nothing but its argument), so that only the few products reach the caller.
    using SoldPick = std::function<std::vector<QString>(const std::vector<SoldStat>&)>;
    Watch<std::vector<ProductListItem>> watchSoldPicks(const QDateTime& start, const QString& storeId, SoldPick pick,
        WatchListener<std::vector<ProductListItem>> listener);

private:
    RepoContext m_context;
};

} // namespace tarlex
