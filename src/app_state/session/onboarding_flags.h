#pragma once

// Two flags of set-up that the redirect reads: a start guide still to be shown (the key
// "setup.guidePending" is present) and a demo contact still to be asked for. Set-up writes
// them; the frame only reads them.

#include "core/state/async_provider.h"
#include "core/state/provider.h"

#include <QString>

#include <optional>

namespace tarlex::app_state {

// True while the key "setup.guidePending" holds a value.
extern const state::StreamProvider<bool> startGuidePendingProvider;
// The value of "demo.contactAsked" after every change of the settings.
extern const state::StreamProvider<std::optional<QString>> demoContactAskedProvider;
// True only in demo mode once the settings were read and "demo.contactAsked" is missing:
// while the read is on its way a demo member is not held up.
extern const state::Provider<bool> demoContactPendingProvider;

} // namespace tarlex::app_state
