#pragma once

// The records of coupon codes beyond their rows: a code found at the till with its offer, its
// rule and how often it was used.

#include "core/sale/coupon.h"
#include "data/db/generated/promotion_tables.g.h"

#include <cstdint>

namespace tarlex {

struct CouponHit {
    PromotionCodeRow code;
    PromotionRow promotion;
    CouponRule rule;
    int64_t usedCount = 0;
};

} // namespace tarlex
