#pragma once

// The records of the catalog repository: products as lists and details show them, the answer
// to a scanned code, the inputs and refusals of the catalog writes, and what the display rules
// read off a stored product row (its pack levels) and off a failed offer or coupon write.

#include "core/catalog/pack.h"
#include "core/catalog/product_draft.h"
#include "core/catalog/units.h"
#include "core/errors.h"
#include "data/db/generated/catalog_tables.g.h"
#include "data/repositories/repo_support.h"

#include <QString>

#include <cstdint>
#include <exception>
#include <optional>
#include <vector>

namespace tarlex {

// One product as lists show it: the row as stored, its price rows (ascending by currency
// code, empty when it has none) and its current stock (stored figure plus the journal).
struct ProductListItem {
    ProductRow product;
    std::vector<ProductPriceRow> prices;
    int64_t stockMilli = 0;

    // The first price row in that currency, or none.
    std::optional<ProductPriceRow> priceIn(const QString& currencyCode) const;
    friend bool operator==(const ProductListItem&, const ProductListItem&) = default;
};

// A product with its extra barcodes (pack barcodes and aliases), ascending by barcode.
struct ProductDetail : ProductListItem {
    std::vector<ProductBarcodeRow> barcodes;
    friend bool operator==(const ProductDetail&, const ProductDetail&) = default;
};

// Which kind of code a scan matched, in the order they are tried.
enum class ProductMatch { barcode, packBarcode, sku };

// "ProductMatch." followed by the value's name.
QString productMatchName(ProductMatch match);

// The answer to a scanned code: the product that owns it, how many thousandths of its base
// unit one scan stands for, and what matched.
struct ProductLookup {
    ProductDetail product;
    int64_t qtyMilli = 1000;
    ProductMatch match = ProductMatch::barcode;
    friend bool operator==(const ProductLookup&, const ProductLookup&) = default;
};

// ---- Inputs and refusals of the catalog writes ------------------------------------------

// A refusal with one code: "forbidden" (the acting member lacks "product.write", or nobody
// is acting).
class CatalogException : public RepositoryException {
public:
    explicit CatalogException(QString code)
        : RepositoryException(QStringLiteral("CatalogException"), std::move(code))
    {
    }
};

// A live product other than the one written already owns the barcode.
class DuplicateBarcodeException : public TarlexError {
public:
    DuplicateBarcodeException(QString barcode, ProductRow existing);
    const QString& barcode() const noexcept { return m_barcode; }
    const ProductRow& existing() const noexcept { return m_existing; }

private:
    QString m_barcode;
    ProductRow m_existing;
};

// A change of base unit with stock that no whole factor converts.
class UnitChangeBlockedException : public TarlexError {
public:
    explicit UnitChangeBlockedException(QString productId);
    const QString& productId() const noexcept { return m_productId; }

private:
    QString m_productId;
};

// What a save writes beside the product row.
// What every save of a run (an import's batch) reads the same, read once for the run
// (CatalogRepository::writeFacts) instead of at each save: the store and its units.
struct ProductWriteFacts {
    StoreRow store;
    std::vector<StoreUnitRef> units;
};

struct ProductSave {
    // The prices of the currencies the form showed: each replaces the stored row of its
    // currency. Rows of other currencies stay, unless `dropOtherCurrencies` asks for a
    // complete price list (the catalog import). None leaves the price rows alone.
    std::optional<std::vector<PriceDraft>> prices {};
    bool dropOtherCurrencies = false;
    // The complete list of extra barcodes; none leaves them alone.
    std::optional<std::vector<BarcodeDraft>> barcodes {};
    // The first stock of a new product, booked as goods received; ignored on an edit.
    int64_t initialStockMilli = 0;
    // A new product whose stock is counted next in the same transaction (an import's): made
    // tracked at once, as the count will leave it, instead of changed to tracked by the count's
    // movement, so that the derived data follows one write of the row instead of two. Ignored
    // on an edit.
    bool startTracked = false;
    std::optional<QString> userId {};
    std::optional<QString> initialExpiryDate {}; // day text YYYY-MM-DD
    std::optional<QString> initialLotNumber {};
    // Whose right the save needs; the session's member when none.
    std::optional<Actor> actingFor {};
    // A run whose check covers this save (CatalogRepository::beginWrites); none checks it here.
    const CheckedRun* run = nullptr;
    // The store and its units as the run read them; none reads them here.
    const ProductWriteFacts* facts = nullptr;
};

// What a change of base unit would do.
enum class UnitChangeKind { same, free, convert, blocked };
// "UnitChangeKind." followed by the value's name.
QString unitChangeKindName(UnitChangeKind kind);

struct UnitChange {
    UnitChangeKind kind = UnitChangeKind::same;
    int64_t factor = 1; // only for `convert`: new base units per old one
    friend bool operator==(const UnitChange&, const UnitChange&) = default;
};

struct CategoryDraft {
    std::optional<QString> id {}; // none creates a category with a new id
    I18nMap nameI18n {};
    QString colorCode = QStringLiteral("#3B82F6");
    std::optional<QString> parentId {}; // none: top level
    int64_t sortOrder = 100;
    Keep<QString> printStationId {};
};

struct BrandDraft {
    std::optional<QString> id {};
    I18nMap nameI18n {};
};

// A stored text or number as the level rules read it; none reads as null.
RawValue rawText(const std::optional<QString>& text);
RawValue rawNumber(const std::optional<int64_t>& number);

// storedLevels over the row's six level columns.
Levels levelsOfProduct(const ProductRow& row);
// The pack of levelsOfProduct, or none.
std::optional<Pack> packOfProduct(const ProductRow& row);

// The code of a PromotionException; none for any other failure (which reads as the generic
// text).
std::optional<QString> offerFailureCode(const std::exception_ptr& failure);

} // namespace tarlex
