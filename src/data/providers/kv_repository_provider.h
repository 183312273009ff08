#pragma once

// The device's settings over the one database and the one clock, with their parts by concern
// (identity, preferences, sync progress); making it sets the clock's hook that deletes the
// stored server offset when the clock drops it.

#include "core/state/provider.h"
#include "data/repositories/device_identity.h"
#include "data/repositories/device_preferences.h"
#include "data/repositories/kv_repository.h"
#include "data/repositories/sync_progress.h"

#include <memory>

namespace tarlex {

extern const state::Provider<std::shared_ptr<KvRepository>> kvRepositoryProvider;

} // namespace tarlex
