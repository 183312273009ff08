#pragma once

// The program's one day tick: a timer that fires just after the store's midnight, bumps
// storeDayTurnsProvider so that whatever keys on the store's day reads it anew, and arms
// itself for the next midnight. The host keeps it for the program's life.

#include "core/format/datetime.h"
#include "core/state/provider.h"

#include <chrono>
#include <cstdint>

namespace tarlex::app_state {

// After the turn, not on it: a timer that fires a little early must still find the new day.
inline constexpr std::chrono::milliseconds kStoreDayTickMargin { 2000 };

// The wait from `nowMs` to just after the next start of a store day in `zone` (none: the
// device's zone).
std::chrono::milliseconds untilNextStoreDay(int64_t nowMs, const ZoneSetting& zone);

extern const state::Provider<bool> storeDayTickProvider;

} // namespace tarlex::app_state
