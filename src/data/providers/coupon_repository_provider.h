#pragma once

// Coupon codes over the one database, clock and session member.

#include "core/state/provider.h"
#include "data/repositories/coupon_repository.h"

#include <memory>

namespace tarlex {

extern const state::Provider<std::shared_ptr<CouponRepository>> couponRepositoryProvider;

} // namespace tarlex
