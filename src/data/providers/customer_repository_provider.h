#pragma once

// Customers and their debt over the one database, clock and session member.

#include "core/state/provider.h"
#include "data/repositories/customer_repository.h"

#include <memory>

namespace tarlex {

extern const state::Provider<std::shared_ptr<CustomerRepository>> customerRepositoryProvider;

} // namespace tarlex
