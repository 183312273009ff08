#pragma once

// The discount checks over the one database and clock (they name no member).

#include "core/state/provider.h"
#include "data/repositories/discount_repository.h"

#include <memory>

namespace tarlex {

extern const state::Provider<std::shared_ptr<DiscountRepository>> discountRepositoryProvider;

} // namespace tarlex
