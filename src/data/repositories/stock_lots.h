#pragma once

// What every stock lot holds now. A lot row stores its remainder as last folded by the sync;
// every movement of its product since then is replayed over the product's lots by the
// first-expiry rules, so the lots are computed, never read as they stand.

#include "data/db/app_database.h"
#include "data/repositories/stock_models.h"

#include <optional>
#include <vector>

namespace tarlex {

// The products that have live lots (of `productIds`, or all), each with its lots replayed. Reads
// only through `db` and the tables' own descriptions, so that a worker may run it on its own
// connection.
LotsByProduct replayedLotsOn(Database& db, const std::optional<std::vector<QString>>& productIds);

} // namespace tarlex
