#pragma once

// The customers' statuses over the one database, clock and session member.

#include "core/state/provider.h"
#include "data/repositories/customer_status_repository.h"

#include <memory>

namespace tarlex {

extern const state::Provider<std::shared_ptr<CustomerStatusRepository>> customerStatusRepositoryProvider;

} // namespace tarlex
