#pragma once

// The background driver of the demo registration: while it is kept alive (by the app
// services, for the life of the root) it runs the registration service at start-up, on every
// change of the app mode, whenever the application comes back to the foreground and every
// 30 minutes in demo mode. A run outside demo mode only sends a pending forget request.

#include "core/state/provider.h"

#include <chrono>

namespace tarlex::services {

inline constexpr std::chrono::minutes kDemoRegisterPeriod { 30 };

extern const state::Provider<bool> demoRegisterWatchProvider;

} // namespace tarlex::services
