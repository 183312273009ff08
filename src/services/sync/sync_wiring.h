#pragma once

// The cloud sync service of the program, built from the engine, the cloud API client, the
// database, the key-value store and the clock, with the program's timers, lifecycle and
// connectivity events and the fast table poll attached. The bridge hands the running service
// to the seam the screens use (`syncServiceProvider`) and its status to `syncStatusProvider`.

#include "core/state/provider.h"
#include "services/sync/cloud_sync_service.h"

#include <functional>
#include <memory>

namespace tarlex {

// The platform's connectivity: every change says whether some network connection exists.
class ConnectivityChanges {
public:
    virtual ~ConnectivityChanges() = default;
    // Gives the cancellation of the subscription.
    virtual std::function<void()> subscribe(std::function<void(bool)> listener) = 0;
};

// None when the platform cannot tell (the service then runs on its timers alone).
extern const state::Provider<std::shared_ptr<ConnectivityChanges>> connectivityChangesProvider;
extern const state::Provider<std::shared_ptr<CloudSyncService>> cloudSyncServiceProvider;
// Kept alive by the application services: follows the service provider into the seam.
extern const state::Provider<bool> cloudSyncBridgeProvider;

// The start-up hooks: the session is in app mode "cloud" with a store, or leaves it.
void startCloudSync(state::ProviderContainer& container);
void stopCloudSync(state::ProviderContainer& container);

} // namespace tarlex
