#pragma once

// The overview's own reads beside the catalog providers: the newest bookings of a product
// (only as many as the overview shows, however long its history is) and the store's day.

#include "core/state/async_provider.h"
#include "core/state/provider.h"
#include "data/db/generated/stock_tables.g.h"
#include "data/repositories/stock_lots.h"

#include <QString>

#include <optional>
#include <vector>

namespace tarlex::catalog {

// How many bookings the overview shows at most (the latest three of its wide layout).
inline constexpr int kOverviewRecentMovements = 3;

// The product's newest movements on this device, newest first, at most the three shown.
extern const state::StreamProviderFamily<std::vector<StockMovementRow>, QString> overviewRecentMovementsProvider;

// The lots of one product, replayed again after each change of lots, movements or products;
// none when it has no live lot. Only this product is read, however many others have lots.
extern const state::StreamProviderFamily<std::optional<ProductLots>, QString> overviewProductLotsProvider;

} // namespace tarlex::catalog
