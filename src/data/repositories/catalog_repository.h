#pragma once

// The catalog: products with their prices and extra barcodes, categories, brands, stock
// movements and lots. A product's stock is never edited in place: it is the figure stored
// when its state last came from the cloud service plus every movement recorded since.
//
// The class's operations live in several sources: the reads here (catalog_repository.cpp),
// the watched list queries (catalog_queries.cpp) and the writes (catalog_writes.cpp and its
// neighbours).

#include "data/repositories/catalog_models.h"
#include "data/repositories/catalog_query_models.h"
#include "data/repositories/repo_support.h"

#include <memory>
#include <optional>

namespace tarlex {

class CatalogRepository final {
public:
    // Without a clock or session the repository uses its own (offset 0; nobody signed in).
    explicit CatalogRepository(AppDatabase& database, AppClock* clock = nullptr, const SessionActor* session = nullptr);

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
    // The stock of one product in milli; 0 for an unknown id.
    int64_t stockMilliOf(const QString& productId);

    // The stock of the `products` row of the surrounding query, as an SQL integer
    // expression: the stored figure plus the sum of the product's movements. `productsTable`
    // is the name or alias the surrounding query gives `products`.
    static QString stockMilliExpr(const QString& productsTable = QStringLiteral("products"));

    // The three statements of the scan lookup: the WHERE tails over `products` for the own
    // barcode and the SKU, and the whole join of the extra-barcode try (for plan checks).
    static const std::vector<QString>& scanLookupSql();

    // ---- Catalog queries (catalog_queries.cpp) ---------------------------------------------

    template <class T> using Watch = std::unique_ptr<WatchedQuery<T>>;

    // One read of a product list, each row with its prices and its stock. Search words of
    // three or more characters find their candidates through the products' search index; the
    // words' LIKE conditions decide which rows are listed, so the answer is the same without it.
    std::vector<ProductListItem> products(const ProductListQuery& query);
    // That list now and again after every change of the products or their stock movements
    // and, with a search, of the extra barcodes.
    Watch<std::vector<ProductListItem>> watchProducts(
        ProductListQuery query, std::function<void(const std::vector<ProductListItem>&)> listener);
    // One product, soft-deleted or not, with its detail; none when there is no such row.
    Watch<std::optional<ProductDetail>> watchProduct(
        const QString& productId, std::function<void(const std::optional<ProductDetail>&)> listener);
    // The live active products of the ids, in their order (an id given twice comes twice).
    Watch<std::vector<ProductListItem>> watchProductsByIds(
        std::vector<QString> productIds, std::function<void(const std::vector<ProductListItem>&)> listener);
    Watch<LowStockSummary> watchLowStockSummary(std::function<void(const LowStockSummary&)> listener);
    // Live products with a print station of their own, inactive ones included, by search
    // text; at most 500.
    Watch<std::vector<ProductRow>> watchPrintStationProducts(
        std::function<void(const std::vector<ProductRow>&)> listener);
    // The products of the store's orders sold since `start` (neither open nor voided), in no
    // particular order.
    Watch<std::vector<SoldStat>> watchSoldStats(
        const QDateTime& start, const QString& storeId, std::function<void(const std::vector<SoldStat>&)> listener);

    // ---- End of catalog queries ------------------------------------------------------------

    RepoContext& context() { return m_context; }

private:
    // The row with its prices (by currency code), extra barcodes (by barcode) and stock; the
    // reads are not wrapped in a transaction.
    ProductDetail detail(const ProductRow& row);

    RepoContext m_context;
};

} // namespace tarlex
