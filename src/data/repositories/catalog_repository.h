#pragma once

// The catalog: products with their prices and extra barcodes, looked up and written one at a
// time. Its categories and brands are CategoryRepository's, its stock movements and lots
// StockRepository's and its watched lists CatalogQueryRepository's.
//
// The class's operations live in several sources: the reads here (catalog_repository.cpp),
// the writes (catalog_writes.cpp) and the base-unit change (catalog_unit_change.cpp).

#include "data/repositories/catalog_models.h"
#include "data/repositories/repo_support.h"
#include "data/repositories/stock_repository.h"

#include <functional>
#include <optional>
#include <vector>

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
    // callers (the store setup) pass SetupAuthority::actor().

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

    // The right of a run of saves (an import's rows) checked once for `actingFor`, for
    // ProductSave::run; CatalogException "forbidden" when refused.
    CheckedRun beginWrites(const std::optional<Actor>& actingFor = std::nullopt) const;
    // The store and its units as a run of saves reads them once, for ProductSave::facts.
    ProductWriteFacts writeFacts() const;

    RepoContext& context() { return m_context; }

private:
    // ---- Write helpers ----------------------------------------------------------------------
    // Refuses with "forbidden" unless `actingFor` (the session's member when none) may write.
    void requireWrite(const std::optional<Actor>& actingFor, const CheckedRun* run = nullptr) const;
    // Runs `action` with the time in one transaction and marks (kind, id) when it changed a row.
    void softDelete(SyncKind kind, const QString& id, const std::function<int64_t(const QDateTime&)>& action);
    // The save inside the caller's transaction, without the access check.
    QString writeProduct(const ProductDraft& draft, const ProductSave& save, const QDateTime& now);
    // `productStored`: whether the product was there before this save (a new one has no prices).
    void replacePrices(const QString& productId, const std::vector<PriceDraft>& drafts, bool dropOthers,
        const QDateTime& at, bool productStored = true);

    RepoContext m_context;
    // The stock and lots as the writes see them, over the same database.
    StockRepository m_stock;
};

// The row with its prices (by currency code), extra barcodes (by barcode) and stock, as the
// lookups and the product watch give it; the reads are not wrapped in a transaction.
ProductDetail productDetail(AppDatabase& app, const ProductRow& row);
// The same on any connection to the file (a worker's read connection too).
ProductDetail productDetailOn(Database& db, const ProductRow& row);
// The same for the product of that id, soft-deleted or not; none when there is no such row.
std::optional<ProductDetail> productDetailById(AppDatabase& app, const QString& productId);
std::optional<ProductDetail> productDetailByIdOn(Database& db, const QString& productId);

} // namespace tarlex
