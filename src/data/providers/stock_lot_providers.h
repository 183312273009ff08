#pragma once

// Every product that has lots, with its lots replayed, again after each change of lots,
// movements or products: what screens read of the stock, apart from its repository.

#include "core/state/async_provider.h"
#include "data/repositories/stock_models.h"

namespace tarlex {

extern const state::StreamProvider<SharedLotsByProduct> productLotsProvider;

// The lots a read of such a provider holds; none while they are being read (or failed).
const LotsByProduct* loadedLots(const state::AsyncValue<SharedLotsByProduct>& lots);

} // namespace tarlex
