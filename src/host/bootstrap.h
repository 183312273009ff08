#pragma once

// What the root keeps alive: the bootstrap that restores the session at start-up, the app
// services that follow the session's set-up, and the session guard that watches the signed-in
// member's row.

#include "core/state/async_provider.h"
#include "core/state/provider.h"

#include <functional>

namespace tarlex::host {

// Reads the key-value store, adopts the stored clock offset, loads the server address
// override, then configures the session with the stored app mode and store id. Runs on the
// event loop after it is first read; invalidating it runs every step again.
extern const state::FutureProvider<bool> bootstrapProvider;

// The long-lived services the root starts and stops as the session's set-up changes. Each
// runs under a guard: a failure is logged and goes no further.
struct AppServiceHooks {
    std::function<void()> startSync;
    std::function<void()> stopSync;
    std::function<void()> checkForUpdate;
};
// The sync hooks start and stop the cloud sync service; the update check asks the self-updater.
extern const state::Provider<AppServiceHooks> appServiceHooksProvider;

// Listens to the session: a newly configured session (or a new app mode) starts sync in cloud
// mode (stops it otherwise) and checks for an update once; a session that stops being
// configured stops sync. Locking and unlocking change nothing here.
extern const state::Provider<bool> appServicesProvider;

// While a member is signed in, watches their row: deactivated, removed, or a PIN or
// without-PIN flag other than the one verified at unlock locks the session; a new name or
// role is taken over without locking.
extern const state::Provider<bool> sessionGuardProvider;

} // namespace tarlex::host
