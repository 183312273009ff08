#pragma once

// The store with its terminals and members over the one database, clock and session member.

#include "core/state/provider.h"
#include "data/repositories/store_repository.h"

#include <memory>

namespace tarlex {

extern const state::Provider<std::shared_ptr<StoreRepository>> storeRepositoryProvider;

} // namespace tarlex
