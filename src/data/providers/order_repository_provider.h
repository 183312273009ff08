#pragma once

// Sales and their orders over the one database, clock and session member.

#include "core/state/provider.h"
#include "data/repositories/order_repository.h"

#include <memory>

namespace tarlex {

extern const state::Provider<std::shared_ptr<OrderRepository>> orderRepositoryProvider;

} // namespace tarlex
