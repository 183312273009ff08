/*
 * Plain functions without state turn stored product values into what the overview shows, and the
 * pack and middle prices share one helper.
 */
#include "features/catalog/state/product_overview_rules.h"

#include "core/catalog/units.h"
#include "core/money/checked_math.h"

#include <cmath>

namespace tarlex::catalog {

namespace {

// A stored price below 1 counts as not set. With 250 per unit and 12 units, a stored 0 gives 3000
// and a stored 2800 gives 2800.
std::optional<int64_t> levelPrice(const std::optional<int64_t>& stored, int64_t sellMinor, int64_t qty)
{
    if (stored && *stored >= 1)
        return *stored;
    // Multiplied in 128 bits, since two 64-bit factors could overflow before the range check sees
    // the result.
    const Int128 product = Int128(sellMinor) * Int128(qty);
    if (product > Int128(INT64_MAX) || product < Int128(INT64_MIN))
        return std::nullopt;
    return int64_t(product);
}

} // namespace

std::optional<ProductPriceRow> shownPriceOf(const ProductListItem& product, const QString& primaryCurrencyCode)
{
    if (std::optional<ProductPriceRow> primary = product.priceIn(primaryCurrencyCode))
        return primary;
    if (product.prices.empty())
        return std::nullopt;
    return product.prices.front();
}

std::optional<int64_t> packPriceOf(const ProductPriceRow& price, int64_t packQty)
{
    return levelPrice(price.packSellMinor, price.sellMinor, packQty);
}

std::optional<int64_t> midPriceOf(const ProductPriceRow& price, int64_t midQty)
{
    return levelPrice(price.midSellMinor, price.sellMinor, midQty);
}

StockLevel overviewStockLevel(bool stockTracked, int64_t stockMilli, int64_t minStockMilli)
{
    if (!stockTracked)
        return StockLevel::untracked;
    if (stockMilli <= 0)
        return StockLevel::empty;
    // Strictly below: stock equal to the minimum is ok.
    if (stockMilli < minStockMilli)
        return StockLevel::low;
    return StockLevel::ok;
}

bool isFoodService(const BusinessProfile& profile)
{
    return profile.modules.tables || profile.modules.kitchen;
}

int64_t expiredMilliOf(double expiredQuantity)
{
    // Rounded before the cast, so 2.9996 gives 3000, not 2999. The test below is a negation
    // because a comparison with NaN is false.
    const double milli = std::round(expiredQuantity * 1000.0);
    // Lots hold sane amounts; a value outside the range (or not a number) counts as none.
    if (!(milli > 0) || milli > 9.0e15)
        return 0;
    return int64_t(milli);
}

bool offersPackSetup(const QString& unitKey)
{
    // The unit's definition is looked up for built-in units only.
    return !(isBuiltinUnit(unitKey) && unitDef(unitKey, {}).decimal);
}

} // namespace tarlex::catalog
