/*
 * Answers who may approve a discount of a given size and whether a chosen approver still may, both
 * through one test of the member's normalized policy. Either answer is a refusal when the ports
 * throw.
 */
#include "features/pos/state/discount_approvers.h"

#include <exception>

namespace tarlex::pos {

bool policyCoversApproval(const DiscountPolicy& policy, int64_t percentBp)
{
    const DiscountPolicy rule = normalizeDiscountPolicy(policy);
    // The limit itself is covered: a normalized maxPercentBp of 1500 passes 1500 but not 1501.
    return rule.allowed && rule.maxPercentBp >= percentBp;
}

std::vector<MemberRow> discountApprovers(const PosPorts& ports, int64_t percentBp)
{
    std::vector<MemberRow> approvers;
    // One try spans the loop, so a failure on a single member empties the list instead of leaving
    // part of it.
    try {
        for (MemberRow& member : ports.approvers()) {
            if (policyCoversApproval(ports.discountPolicy(member.userId), percentBp)) {
                approvers.push_back(std::move(member));
            }
        }
    } catch (const std::exception&) {
        // Without the members nobody can approve; the sheet says so.
        approvers.clear();
    }
    return approvers;
}

bool approverStillCovers(const PosPorts& ports, const MemberRow& approver, int64_t percentBp)
{
    try {
        return policyCoversApproval(ports.discountPolicy(approver.userId), percentBp);
    } catch (const std::exception&) {
        return false;
    }
}

} // namespace tarlex::pos
