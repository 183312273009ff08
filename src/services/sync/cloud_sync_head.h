#pragma once

// The idle side of the cloud sync service: in the foreground it asks the server's head (a
// small conditional request) and runs a cycle only when the head or the reference data
// changed; without a usable head it runs a full cycle every 30 s; in the background it
// sleeps, but for the heartbeat. The store's presence, as the head and the cycles report it,
// sets the pace and whether the screens may poll fast.

#include "services/sync/cloud_sync_core.h"

#include <functional>
#include <optional>

namespace tarlex {

class CloudSyncHeartbeat;
class CloudSyncPull;
class CloudSyncSchedule;

class CloudSyncHead final {
public:
    CloudSyncHead(CloudSyncCore& core, CloudSyncCycles& cycles, CloudSyncSchedule& schedule, CloudSyncPull& pull,
        CloudSyncHeartbeat& heartbeat);
    CloudSyncHead(const CloudSyncHead&) = delete;
    CloudSyncHead& operator=(const CloudSyncHead&) = delete;

    void check(HeadTrigger trigger, std::function<void(HeadCheck)> done = {});
    // A regular check; when it was skipped and nothing else waits, the idle wait again.
    void recheck();
    SyncDuration fastPollInterval() const;
    bool fastPollAllowed() const;

    // The presence the plans go by: none while the head is unsupported or answers without it.
    std::optional<Presence> presenceForPlan() const;
    void setPresence(const Presence& presence);
    // The idle wait by the presence: the next head tick, a full cycle, or sleep.
    void scheduleIdle();

    // A fresh start: nothing known of the head and the presence, no failures counted.
    void reset();
    // A fresh pull follows: the head's answers and the pulls they asked for are forgotten.
    void forget();
    // A cycle pulled: the next regular check counts from now.
    void cyclePulled() { m_baseline = m_core.nowUs(); }
    // After a clean cycle: failing head checks no longer count where the head is unusable.
    void cleanCycle();

private:
    bool usable() const { return !m_unsupported && !m_legacy; }
    void tick();
    HeadCheck failed(const DeviceApiException& failure);
    void answered(
        const HeadAnswer& head, int generation, bool regular, bool replanAlways, std::function<void(HeadCheck)> done);
    void replanAfterCheck(int generation, bool always);

    CloudSyncCore& m_core;
    CloudSyncCycles& m_cycles;
    CloudSyncSchedule& m_schedule;
    CloudSyncPull& m_pull;
    CloudSyncHeartbeat& m_heartbeat;

    std::optional<Presence> m_presence;
    bool m_unsupported = false, m_legacy = false, m_busy = false, m_failing = false;
    int m_failures = 0;
    std::optional<QString> m_etag, m_lastRef;
    std::optional<SyncHead> m_lastHead;
    std::optional<int64_t> m_baseline;
    SyncDuration m_interval { std::chrono::seconds(30) };
    std::optional<int64_t> m_lastFastCheckAt, m_lastRegularCheckAt;
};

} // namespace tarlex
