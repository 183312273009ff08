#pragma once

// The two tiles of the product overview's main column: the price (with the cost where it may
// be shown and the pack and middle level prices) and the stock (with its level, its split
// over packs and what of it has expired).

#include "core/catalog/stock_text.h"
#include "core/catalog/unit_text.h"
#include "data/repositories/catalog_models.h"

#include <functional>
#include <optional>

class QWidget;

namespace tarlex::catalog {

struct PriceTileInput {
    const ProductListItem* product = nullptr;
    std::optional<ProductPriceRow> shownPrice;
    bool showCost = false;
    // None: the tile has no action.
    std::function<void()> onTap;
};

struct StockTileInput {
    const ProductListItem* product = nullptr;
    StockLevel level = StockLevel::untracked;
    int64_t expiredMilli = 0;
    bool foodService = false;
    const UnitText* units = nullptr;
    std::function<void()> onTap;
    // The "Enter stock" link of an untracked product in a food-service store; none hides it.
    std::function<void()> onEnterStock;
};

QWidget* makePriceTile(const PriceTileInput& input, QWidget* parent);
QWidget* makeStockTile(const StockTileInput& input, QWidget* parent);

} // namespace tarlex::catalog
