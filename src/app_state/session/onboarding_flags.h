#pragma once

// Two flags of set-up that the redirect reads: a start guide still to be shown (the key
// "setup.guidePending" is present) and a demo contact still to be asked for. Set-up writes
// them; the frame only reads them.

#include "core/state/async_provider.h"
#include "core/state/notifier_provider.h"

namespace tarlex::app {

// True while the key "setup.guidePending" holds a value.
extern const state::StreamProvider<bool> startGuidePendingProvider;
extern const state::StateProvider<bool> demoContactPendingProvider;

} // namespace tarlex::app
