#pragma once

// The program's one sync engine, rebuilt when the database, the sync store, the key-value
// store, the cloud API client or the clock change (a new server address, for example).

#include "core/state/provider.h"
#include "data/sync/sync_engine.h"

#include <memory>

namespace tarlex {

extern const state::Provider<std::shared_ptr<SyncEngine>> syncEngineProvider;

} // namespace tarlex
