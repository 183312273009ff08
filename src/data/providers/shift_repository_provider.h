#pragma once

// Shifts and their cash movements over the one database, clock and session member.

#include "core/state/provider.h"
#include "data/repositories/shift_repository.h"

#include <memory>

namespace tarlex {

extern const state::Provider<std::shared_ptr<ShiftRepository>> shiftRepositoryProvider;

} // namespace tarlex
