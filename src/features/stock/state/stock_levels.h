#pragma once

// The pack levels of a product row as the stock sheet counts and shows its stock: the levels
// of its six level columns and the pack among them, if any.

#include "core/catalog/pack.h"
#include "data/db/generated/catalog_tables.g.h"

#include <optional>

namespace tarlex::stock {

struct StockLevels {
    Levels levels;
    std::optional<Pack> pack;
};

StockLevels stockLevelsOf(const ProductRow& product);

} // namespace tarlex::stock
