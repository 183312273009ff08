#pragma once

// Whether the program runs under an app store's review rules (the iOS build): there the demo
// may be tried without contact details and the local-only set-up is not offered. This build
// never does.

#include "core/state/provider.h"

namespace tarlex::platform {

extern const state::Provider<bool> appStoreRulesProvider;

} // namespace tarlex::platform
