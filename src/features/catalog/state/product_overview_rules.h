#pragma once

// What the product overview derives from a product once per display: the price it shows, the
// prices of its pack and middle level, how its stock stands, whether the store serves food,
// and the store-local texts of its bookings.

#include "core/catalog/stock_text.h"
#include "core/profiles/business_profile.h"
#include "data/repositories/catalog_models.h"

#include <cstdint>
#include <optional>

namespace tarlex::catalog {

// The price row in the store's primary currency, else the first one; none without prices.
std::optional<ProductPriceRow> shownPriceOf(const ProductListItem& product, const QString& primaryCurrencyCode);

// The pack's price: the stored pack price when it is at least 1, else the unit price times
// the pack size; none when that product does not fit.
std::optional<int64_t> packPriceOf(const ProductPriceRow& price, int64_t packQty);
// The same for the middle level with its own stored price.
std::optional<int64_t> midPriceOf(const ProductPriceRow& price, int64_t midQty);

// Untracked, else empty at 0 or less, low above 0 and below the minimum, ok otherwise.
StockLevel overviewStockLevel(bool stockTracked, int64_t stockMilli, int64_t minStockMilli);

// A store whose profile has tables or a kitchen.
bool isFoodService(const BusinessProfile& profile);

// The lots' expired quantity in whole thousandths.
int64_t expiredMilliOf(double expiredQuantity);

// Whether an editor without a pack is offered to set one up: not for a decimal built-in unit
// (store units count as not decimal here).
bool offersPackSetup(const QString& unitKey);

} // namespace tarlex::catalog
