#pragma once

// The flat view of a product that label printing lists and prints: names, the price in the
// store currency, the product's and its pack's barcode, the earliest expiry of its stock and
// the pharmacy's active ingredient; and the finished texts of one chosen label.

#include "core/i18n_field.h"
#include "core/labels/label_data.h"
#include "data/db/watched_query.h"

#include <QDateTime>
#include <QString>

#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace tarlex {
class CatalogRepository;
class Database;
} // namespace tarlex

namespace tarlex::labels {

struct LabelPack {
    int64_t qty = 0; // pieces in one pack
    std::optional<QString> nameKey {};
    std::optional<QString> label {}; // the own name used with the key "custom"
    std::optional<int64_t> sellMinor {}; // in the product price's currency
    std::optional<QString> barcode {}; // the extra barcode stored for a pack of `qty` pieces

    friend bool operator==(const LabelPack&, const LabelPack&) = default;
};

struct LabelProduct {
    QString id;
    LocalizedText nameI18n;
    std::optional<QString> barcode;
    std::optional<QString> sku;
    std::optional<QString> categoryId;
    QDateTime createdAt;
    std::optional<int64_t> stockMilli; // none when the product does not track stock
    std::optional<QString> priceCurrency;
    std::optional<int64_t> sellMinor;
    std::optional<LabelPack> pack;
    std::optional<QString> expiryDay; // the earliest expiry of stock still on hand
    std::optional<QString> activeIngredient;
    QString unitKey = QStringLiteral("piece");
    std::optional<QString> unitName; // the store's own name of a unit of its own

    // A main barcode that is more than white space.
    bool hasBarcode() const { return barcode && !barcode->trimmed().isEmpty(); }

    friend bool operator==(const LabelProduct&, const LabelProduct&) = default;
};

// Shared, never changed after loading: a catalog of a million products is handed from the
// worker to the screen and its index without a copy.
using LabelProductList = std::shared_ptr<const std::vector<LabelProduct>>;

// One chosen product of the print screen.
struct LabelEntry {
    LabelProduct product;
    int copies = 1;
    bool carton = false; // the pack is labelled instead of the single piece
    std::optional<QString> barcode; // the code to print, trimmed; none prints no barcode

    friend bool operator==(const LabelEntry&, const LabelEntry&) = default;
};

// Every product that is not deleted, active or not, in the catalog's order (search name,
// then id), read with four queries on `db` (any connection to the file): the products with
// their stock, the prices, the extra barcodes and the live lots. The price is the
// row in `currencyCode`, else the product's first price row. With a `limit`, the first that
// many of them, read by seeks: the page a large catalog's screen opens with.
std::vector<LabelProduct> readLabelProducts(
    Database& db, const QString& currencyCode, std::optional<int> limit = std::nullopt);

using LabelProductsLoaded = std::function<void(LabelProductList products)>;
using LabelProductsFailed = std::function<void(std::exception_ptr error)>;

// The same read once, on a worker connection where the database allows one; exactly one of
// the callbacks runs, on the event loop. Dropping the handle drops a result still to come.
std::shared_ptr<void> loadLabelProducts(CatalogRepository& catalog, QString currencyCode, LabelProductsLoaded done,
    LabelProductsFailed failed, std::optional<int> limit = std::nullopt);

// How the texts of one label are worded, in the print language.
struct LabelFormatters {
    std::function<QString(const QString& dayKey)> expiry;
    std::function<QString(int64_t amountMinor, const QString& currencyCode)> money;
    QString languageCode;
    std::function<QString(const LabelPack& pack)> pack;
    std::function<QString(const LocalizedText& names, const QString& languageCode)> name;
    QString storeName;
    // The price of one unit with the unit named ("IQD 3,500 per strip").
    std::function<QString(const QString& price, const LabelProduct& product)> perUnit;
};

// The label of the entry: the pack's price, barcode line and pack line when the pack is
// labelled (never the unit price for a pack), the unit's otherwise, named per unit when the
// product also has a pack.
LabelData labelDataFor(const LabelEntry& entry, const LabelFormatters& formatters);

} // namespace tarlex::labels
