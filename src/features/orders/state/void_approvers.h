#pragma once

// Who may approve a void (and a discount beyond a cashier's rule): read from the store's
// members, for the approval sheets and the flows that offer them.

#include "data/db/generated/store_tables.g.h"
#include "data/repositories/step_up_approvals.h"

#include <vector>

namespace tarlex {
class StoreRepository;
}

namespace tarlex::approval {

// The owners who may approve a void, and a discount beyond a cashier's rule as well: the
// active owners with a PIN hash or marked to sign in without a PIN, in the repository's
// order. An owner with neither cannot approve and is left out. Whether one needs the PIN is
// approverNeedsPin (data/repositories/step_up_approvals.h), the rule the repository checks.
std::vector<MemberRow> voidApprovers(StoreRepository& store);

} // namespace tarlex::approval
