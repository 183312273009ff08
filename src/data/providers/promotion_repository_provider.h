#pragma once

// Promotions over the one database, clock and session member.

#include "core/state/provider.h"
#include "data/repositories/promotion_repository.h"

#include <memory>

namespace tarlex {

extern const state::Provider<std::shared_ptr<PromotionRepository>> promotionRepositoryProvider;

} // namespace tarlex
