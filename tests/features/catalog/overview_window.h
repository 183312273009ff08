/*
 * Writes product, price, stock movement and store data straight into the test database, so a test
 * names only the values it cares about. A ProductSeed describes the product, and addProduct turns
 * it into one product row and, if a price is given, one price row in IQD. Products and movements
 * belong to store s1. The functions are inline so that several test files can include the header.
 */
#pragma once

// The catalog test window with products for the overview: prices, packs, stock bookings,
// offers and medicine data, and the helpers its tests share.

#include "catalog_window.h"

#include "core/search_text.h"
#include "data/db/generated/promotion_tables.g.h"
#include "data/db/generated/stock_tables.g.h"
#include "data/providers/catalog_repository_provider.h"
#include "data/providers/promotion_repository_provider.h"
#include "data/repositories/catalog_repository.h"
#include "data/repositories/promotion_repository.h"

#include <nlohmann/json.hpp>

namespace tarlex::catalog::overview_window {

using catalog_window::seededAt;

// An aggregate with defaults, so callers can use designated initializers and leave out the rest.
// Only id and name have no useful default.
struct ProductSeed {
    QString id;
    QString name;
    int64_t sellMinor = -1; // below 0: no price row
    std::optional<int64_t> costMinor {};
    std::optional<int64_t> packSellMinor {};
    bool tracked = true;
    int64_t stockMilli = 0;
    int64_t minStockMilli = 5000;
    QString unitKey = QStringLiteral("piece");
    std::optional<int64_t> packQty {};
    std::optional<int64_t> midQty {};
    bool active = true;
    bool discountAllowed = true;
    std::optional<int64_t> taxBp {};
    std::optional<QString> barcode {};
    std::optional<QString> categoryId {};
    nlohmann::ordered_json attributes = nlohmann::ordered_json::object();
};

inline void addProduct(AppDatabase& app, const ProductSeed& seed)
{
    ProductsCompanion product = ProductsCompanion::insert(seed.id, QStringLiteral("s1"), seededAt(), seededAt());
    const LocalizedText names { { QStringLiteral("en"), seed.name },
        { QStringLiteral("ar"), seed.name + QStringLiteral(" ع") } };
    product.nameI18n = names;
    // As the product form stores it: the ingredient is searchable too.
    std::optional<QString> ingredient;
    // Reading a const JSON object with operator[] requires the key to exist, so contains is asked
    // first. The value must be a string, otherwise get throws.
    if (seed.attributes.contains("activeIngredient"))
        ingredient = QString::fromStdString(seed.attributes["activeIngredient"].get<std::string>());
    product.nameSearch = buildProductSearch(names, ingredient, seed.barcode);
    product.stockTracked = seed.tracked;
    product.stockQtyMilli = seed.stockMilli;
    product.minStockMilli = seed.minStockMilli;
    product.unitKey = seed.unitKey;
    product.isActive = seed.active;
    product.isDiscountAllowed = seed.discountAllowed;
    product.taxBp = seed.taxBp;
    product.barcode = seed.barcode;
    product.categoryId = seed.categoryId;
    product.attributes = seed.attributes;
    // The pack's name is set only together with its quantity, so a product without a pack has
    // neither. The middle level below works the same way.
    if (seed.packQty) {
        product.packQty = seed.packQty;
        product.packNameKey = QStringLiteral("box");
    }
    if (seed.midQty) {
        product.midQty = seed.midQty;
        product.midNameKey = QStringLiteral("packet");
    }
    insert(app.db(), app.products(), product);
    // A price of 0 is a real price and gets a row. With the default of -1 there is no row, and a
    // cost or pack price in the seed is then not stored either.
    if (seed.sellMinor >= 0) {
        ProductPricesCompanion price = ProductPricesCompanion::insert(seed.id, QStringLiteral("IQD"), seededAt());
        price.sellMinor = seed.sellMinor;
        price.costMinor = seed.costMinor;
        price.packSellMinor = seed.packSellMinor;
        insert(app.db(), app.productPrices(), price);
    }
}

// Inserts the movement alone and leaves the product's stock quantity to the caller; a test that
// needs the two to agree sets stockMilli to match.
inline void addMovement(AppDatabase& app, const QString& id, const QString& productId, const QString& type,
    int64_t deltaMilli, const QDateTime& at)
{
    insert(app.db(), app.stockMovements(),
        StockMovementsCompanion::insert(id, QStringLiteral("s1"), productId, type, deltaMilli, at));
}

// The update has no condition, so it applies to each store row in the database.
inline void setBusinessType(AppDatabase& app, const QString& key)
{
    app.db().execute(QStringLiteral("UPDATE \"stores\" SET \"business_type_key\" = '") + key + QStringLiteral("'"));
}

} // namespace tarlex::catalog::overview_window
