#pragma once

// The floor plan over the one database, clock and session member.

#include "core/state/provider.h"
#include "data/repositories/floor_plan_repository.h"

#include <memory>

namespace tarlex {

extern const state::Provider<std::shared_ptr<FloorPlanRepository>> floorPlanRepositoryProvider;

} // namespace tarlex
