#pragma once

// Where this device stands with the cloud service, as the sync service reports it. Until the
// service runs (or on a device that never syncs) nothing is known: the status is none.

#include "core/state/notifier_provider.h"
#include "core/state/provider.h"
#include "data/sync/sync_records.h"

#include <QDateTime>
#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

namespace tarlex {

struct SyncStatus {
    bool enabled = false;
    bool online = false;
    bool syncing = false;
    // Outbox rows waiting to be pushed, and records the service refused.
    int64_t pending = 0;
    int64_t rejected = 0;
    std::optional<QDateTime> lastSyncAt {};
    // The code of the last failure: "network" or "timeout" when the server was not reached.
    std::optional<QString> lastError {};
    bool deviceRevoked = false;
    // The store's presence tier; unknown while none is known or the head is unusable.
    StoreTier tier = StoreTier::unknown;
    bool operator==(const SyncStatus&) const = default;
};

// Whether the member has to act: a revoked device, refused records, or (while online) a
// failure other than an unreachable server or a rate limit. Never while sync is off.
bool syncNeedsAttention(const SyncStatus& status);

// Set by the sync service as its state changes; none while nothing is known.
extern const state::StateProvider<std::optional<SyncStatus>> syncStatusProvider;

// What screens ask of the sync service without waiting for it.
class SyncService {
public:
    virtual ~SyncService() = default;
    // Starts a cycle at once.
    virtual void syncNow() = 0;
    // Starts a cycle at once and calls `done` when it has ended (at once when none can run).
    virtual void syncNowThen(std::function<void()> done)
    {
        syncNow();
        if (done)
            done();
    }
    // After a local write: a cycle soon, several writes close together coalesced into one.
    virtual void nudge() { syncNow(); }
    // Before a table bill is paid or a table chosen: other devices' table changes come in.
    virtual void refreshTables() { syncNow(); }
};

// The running sync service; none until one is set, and the actions that need it are not offered.
extern const state::StateProvider<std::shared_ptr<SyncService>> syncServiceProvider;

} // namespace tarlex
