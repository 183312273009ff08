#pragma once

// Whether the member at the till may grant the discount the cart carries: the member's
// policy, and how many discounted sales the member has already made in the store day.

#include "core/sale/discount_policy.h"
#include "core/time/app_clock.h"
#include "data/db/app_database.h"

#include <memory>

namespace tarlex {

class DiscountRepository {
public:
    // Without a clock the repository keeps a corrected clock of its own (no offset).
    explicit DiscountRepository(AppDatabase& database, AppClock* clock = nullptr);
    DiscountRepository(const DiscountRepository&) = delete;
    DiscountRepository& operator=(const DiscountRepository&) = delete;

    // The member's effective policy; an unknown or deactivated member may give nothing.
    DiscountPolicy policyFor(const QString& memberId);
    // The member's sales of the current store day with a discount beyond the coupon's,
    // neither voided nor still an open table bill.
    int64_t discountUsedToday(const QString& memberId);
    DiscountVerdict check(int64_t discountMinor, int64_t subtotalMinor, const QString& memberId);

private:
    AppDatabase& m_app;
    std::unique_ptr<AppClock> m_ownClock;
    AppClock* m_clock;
};

} // namespace tarlex
