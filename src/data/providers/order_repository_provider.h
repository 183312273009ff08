#pragma once

// Sales and their orders over the one database, clock and session member.

#include "core/state/provider.h"
#include "data/repositories/order_repository.h"

#include <memory>

namespace tarlex {

class StepUpApprovals;

extern const state::Provider<std::shared_ptr<OrderRepository>> orderRepositoryProvider;
// The owners' approvals just given on this device, which voids redeem; one for the program's
// life, so that the guard that grants and the repository that redeems share it.
extern const state::Provider<std::shared_ptr<StepUpApprovals>> stepUpApprovalsProvider;

} // namespace tarlex
