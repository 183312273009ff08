#pragma once

// The uses of many coupon codes at once, as CouponRepository::usedCount counts each of them
// (a single-use code its own, a shared code those of its whole promotion; the larger of the
// cloud's count and the orders, not voided, that carry them), read with one grouped count of
// the orders per promotion through the orders' coupon code index instead of a count per code.

#include "data/db/app_database.h"

#include <cstdint>
#include <vector>

namespace tarlex {

// The uses of each code, in their order.
std::vector<int64_t> couponUsedCounts(AppDatabase& app, const std::vector<PromotionCodeRow>& codes);

} // namespace tarlex
