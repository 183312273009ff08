#pragma once

// Stock and lots: the repository over the one database, clock and session member, and every
// product that has lots with its lots replayed, again after each change of lots, movements or
// products.

#include "core/state/async_provider.h"
#include "core/state/provider.h"
#include "data/repositories/stock_repository.h"

#include <memory>

namespace tarlex {

extern const state::Provider<std::shared_ptr<StockRepository>> stockRepositoryProvider;
extern const state::StreamProvider<SharedLotsByProduct> productLotsProvider;

// The lots a read of such a provider holds; none while they are being read (or failed).
const LotsByProduct* loadedLots(const state::AsyncValue<SharedLotsByProduct>& lots);

} // namespace tarlex
