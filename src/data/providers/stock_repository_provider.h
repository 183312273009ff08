#pragma once

// Stock and lots: the repository over the one database, clock and session member, for the
// flows and states that write or look up stock. Screens read the lots from
// stock_lot_providers.h.

#include "core/state/provider.h"
#include "data/repositories/stock_repository.h"

#include <memory>

namespace tarlex {

extern const state::Provider<std::shared_ptr<StockRepository>> stockRepositoryProvider;

} // namespace tarlex
