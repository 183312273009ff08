#pragma once

// The catalog: products with their prices and extra barcodes (its categories and brands are
// CategoryRepository's, its stock movements and lots StockRepository's).
//
// The class's operations live in several sources: the reads here (catalog_repository.cpp),
// the watched list queries (catalog_queries.cpp) and the writes (catalog_writes.cpp and its
// neighbours).

#include "data/repositories/catalog_models.h"
#include "data/repositories/catalog_query_models.h"
#include "data/repositories/repo_support.h"
#include "data/repositories/stock_repository.h"

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace tarlex {

class CatalogRepository final {
public:
    // Without a clock or session the repository uses its own (offset 0; nobody signed in).
    explicit CatalogRepository(AppDatabase& database, AppClock* clock = nullptr, const SessionActor* session = nullptr);

    // A watched read of this repository: it hands its listener the result now and after every
    // change of the tables it reads, until it is destroyed.

    // ---- Lookups ---------------------------------------------------------------------------

    // The scan lookup: the trimmed code as a live product's own barcode, then as an extra
    // barcode of a live product, then as a live product's SKU; the first hit wins. When two
    // live products share a code the oldest id wins. Inactive products are found. Callers
    // turn Eastern digits into Latin ones and try weight labels and coupons themselves.
    std::optional<ProductLookup> productByBarcode(const QString& code);
    // Soft-deleted products included.
    std::optional<ProductDetail> productById(const QString& productId);
    // The live product whose own barcode is the trimmed code, other than `exceptId`.
    std::optional<ProductRow> productWithBarcode(
        const QString& code, const std::optional<QString>& exceptId = std::nullopt);
    // Whether any product, live or soft-deleted, carries the code as its own barcode, or any
    // product lists it as an extra barcode. SKUs do not count.
    bool barcodeInUse(const QString& code);

    // The three statements of the scan lookup: the WHERE tails over `products` for the own
    // barcode and the SKU, and the whole join of the extra-barcode try (for plan checks).
    static const std::vector<QString>& scanLookupSql();

    // Whether any live, active product has a picture: one probe of an index of the products
    // with one (a scan of the table while the index is still being made, which
    // productImageProbeIndexed tells).
    static bool anyProductHasImage(Database& db);
    static const QString& productImageProbeSql();
    static bool productImageProbeIndexed(Database& db);

    // ---- Product writes (catalog_writes.cpp) -----------------------------------------------
    // Every catalog write needs "product.write" of `actingFor` (by default the session's
    // member); nobody signed in, or a member unknown or deactivated, is refused with
    // CatalogException "forbidden" before anything is read or written. The system's own
    // callers (import, demo data, store setup) pass Actor::system().

    // Creates or updates the product with its prices, extra barcodes and, for a new one, its
    // first stock; gives its id. Another live owner of the barcode raises
    // DuplicateBarcodeException and nothing is written.
    QString saveProduct(const ProductDraft& draft, const ProductSave& save = {});
    // Sets the own barcode of each live product (in list order; with `onlyIfEmpty` only
    // where it has none) and gives the ids it wrote, in list order: deleted and unknown
    // products, and with `onlyIfEmpty` those that have a code, are left out. A code another
    // live product owns rolls the whole call back.
    std::vector<QString> setBarcodes(const std::vector<std::pair<QString, QString>>& barcodes, bool onlyIfEmpty = false,
        const std::optional<Actor>& actingFor = std::nullopt);
    // Frees the product's own and extra barcodes and stamps it deleted; prices, lots and
    // movements stay. A deleted or unknown product changes nothing.
    void softDeleteProduct(const QString& productId, const std::optional<Actor>& actingFor = std::nullopt);
    // Live products only.
    void setProductActive(const QString& productId, bool active, const std::optional<Actor>& actingFor = std::nullopt);

    // ---- Base-unit change (catalog_unit_change.cpp) ----------------------------------------

    // What changing the product's base unit to `newUnitKey` with `levels` would do.
    UnitChange unitChangeFor(const QString& productId, const QString& newUnitKey, const Levels& levels);
    // Saves an existing product with a new base unit and converts its stock, lots and costs
    // by the whole factor its levels give, all in one transaction; no factor raises
    // UnitChangeBlockedException and nothing is written. The save's first stock is ignored.
    QString changeUnitWithConversion(const ProductDraft& draft, const ProductSave& save = {});

    // ---- Catalog queries (catalog_queries.cpp) ---------------------------------------------

    // One read of a product list, each row with its prices and its stock. Search words of
    // three or more characters find their candidates through the products' search index; the
    // words' LIKE conditions decide which rows are listed, so the answer is the same without it.
    std::vector<ProductListItem> products(const ProductListQuery& query);
    // The same on any connection to the file (a worker's read connection too).
    static std::vector<ProductListItem> productsOn(Database& db, const ProductListQuery& query);
    // That list now and again after every change of the products or their stock movements
    // and, with a search, of the extra barcodes; a heavy one is read on a worker (a page far
    // down a long list, whose offset SQLite walks row by row), and so is every search while the
    // search index is not complete.
    Watch<std::vector<ProductListItem>> watchProducts(ProductListQuery query,
        WatchListener<std::vector<ProductListItem>> listener, ReadWeight weight = ReadWeight::light);
    // One product, soft-deleted or not, with its detail; none when there is no such row.
    Watch<std::optional<ProductDetail>> watchProduct(
        const QString& productId, WatchListener<std::optional<ProductDetail>> listener);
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

    // ---- End of catalog queries ------------------------------------------------------------

    RepoContext& context() { return m_context; }

private:
    // The row with its prices (by currency code), extra barcodes (by barcode) and stock; the
    // reads are not wrapped in a transaction.
    ProductDetail detail(const ProductRow& row);

    // ---- Write helpers ----------------------------------------------------------------------
    // Refuses with "forbidden" unless `actingFor` (the session's member when none) may write.
    void requireWrite(const std::optional<Actor>& actingFor) const;
    // Runs `action` with the time in one transaction and marks (kind, id) when it changed a row.
    void softDelete(SyncKind kind, const QString& id, const std::function<int64_t(const QDateTime&)>& action);
    // The save inside the caller's transaction, without the access check.
    QString writeProduct(const ProductDraft& draft, const ProductSave& save, const QDateTime& now);
    void replacePrices(
        const QString& productId, const std::vector<PriceDraft>& drafts, bool dropOthers, const QDateTime& at);

    RepoContext m_context;
    // The stock and lots as the writes see them, over the same database.
    StockRepository m_stock;
};

} // namespace tarlex
