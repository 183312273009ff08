#pragma once

// Who may approve a discount beyond the cashier's own rule: the active owners who may
// approve at all, of them those whose own discount rule covers the percentage.

#include "core/sale/discount_policy.h"
#include "data/db/generated/store_tables.g.h"
#include "features/pos/state/pos_ports.h"

#include <cstdint>
#include <vector>

namespace tarlex::pos {

// Whether a member with this rule may grant a discount of `percentBp` for someone else.
bool policyCoversApproval(const DiscountPolicy& policy, int64_t percentBp);

// The members whose discount rule covers the percentage; none when they cannot be read.
std::vector<MemberRow> discountApprovers(const PosPorts& ports, int64_t percentBp);
// The approver as stored now: a member deactivated, or whose rule was narrowed, since the
// sheet opened approves nothing.
bool approverStillCovers(const PosPorts& ports, const MemberRow& approver, int64_t percentBp);

} // namespace tarlex::pos
