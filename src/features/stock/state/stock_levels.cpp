/*
 * Derives a product row's levels and its pack together, using the catalog display helpers.
 */
#include "features/stock/state/stock_levels.h"

#include "data/repositories/catalog_display.h"

namespace tarlex::stock {

StockLevels stockLevelsOf(const ProductRow& product)
{
    return { levelsOfProduct(product), packOfProduct(product) };
}

} // namespace tarlex::stock
