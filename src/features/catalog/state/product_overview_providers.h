#pragma once

// The overview's own reads beside the catalog providers: the newest bookings of a product
// (only as many as the overview shows, however long its history is) and the store's day.

#include "core/state/async_provider.h"
#include "core/state/provider.h"
#include "data/db/generated/stock_tables.g.h"

#include <QString>

#include <vector>

namespace tarlex::catalog {

// How many bookings the overview shows at most (the latest three of its wide layout).
inline constexpr int kOverviewRecentMovements = 3;

// The product's newest movements on this device, newest first, at most the three shown.
extern const state::StreamProviderFamily<std::vector<StockMovementRow>, QString> overviewRecentMovementsProvider;

} // namespace tarlex::catalog
