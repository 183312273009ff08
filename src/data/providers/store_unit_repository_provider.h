#pragma once

// The store's own units over the one database and session member, for the flows that make and
// rename them. Screens read the unit texts from unit_providers.h.

#include "core/state/provider.h"
#include "data/repositories/store_unit_repository.h"

#include <memory>

namespace tarlex {

extern const state::Provider<std::shared_ptr<StoreUnitRepository>> storeUnitRepositoryProvider;

} // namespace tarlex
