#pragma once

// Held carts over the one database and clock (a held cart names no member).

#include "core/state/provider.h"
#include "data/repositories/held_cart_repository.h"

#include <memory>

namespace tarlex {

extern const state::Provider<std::shared_ptr<HeldCartRepository>> heldCartRepositoryProvider;

} // namespace tarlex
