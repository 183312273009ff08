#pragma once

// The business-type change over the one database, clock and session member, the store
// repository and the catalog repository.

#include "core/state/provider.h"
#include "data/repositories/business_type_repository.h"

#include <memory>

namespace tarlex {

extern const state::Provider<std::shared_ptr<BusinessTypeRepository>> businessTypeRepositoryProvider;

} // namespace tarlex
