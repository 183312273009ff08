#pragma once

// Keeps a device in cloud mode in step with the cloud service. Each cycle is one run of the
// sync engine; the service decides when cycles run, lets one cycle or other exclusive
// operation run at a time (a completion chain, in request order), publishes the SyncStatus,
// follows the program's lifecycle and connectivity, and stops for good when the server
// revokes the device. It composes its sides: the schedule (timers, retries, probes, nudges),
// the pull position, the head checks and idle polling, the heartbeat, and the account pushes.
// Every asynchronous step notes the generation it began in and drops its follow-up when a
// stop, start or dispose raised it meanwhile.

#include "data/db/watched_query.h"
#include "services/sync/cloud_sync_core.h"
#include "services/sync/cloud_sync_head.h"
#include "services/sync/cloud_sync_heartbeat.h"
#include "services/sync/cloud_sync_pull.h"
#include "services/sync/cloud_sync_push.h"
#include "services/sync/cloud_sync_schedule.h"

#include <functional>
#include <memory>

namespace tarlex {

class CloudSyncService final : public SyncService,
                               private CloudSyncCycles,
                               public std::enable_shared_from_this<CloudSyncService> {
public:
    using Done = std::function<void()>;
    using StatusListener = CloudSyncCore::StatusListener;
    using Wait = SyncWait;

    explicit CloudSyncService(CloudSyncParts parts);
    ~CloudSyncService() override;
    CloudSyncService(const CloudSyncService&) = delete;
    CloudSyncService& operator=(const CloudSyncService&) = delete;

    void start(Done done = {});
    void stop() override;
    void stopAndSettle(Done done);
    void dispose();

    // The seam.
    void nudge() override;
    void syncNow() override { syncNowThen(Done()); }
    void syncNowThen(Done done) override;
    void refreshTables() override;
    void resumeAfterReRegistration(Done done = {});

    void lifecycleChanged(AppLifecycle state);
    void connectivityChanged(bool connected) { m_schedule.connectivityChanged(connected); }

    // Each listener hears the current status at once, then every publication.
    int watch(StatusListener listener) { return m_core.watch(std::move(listener)); }
    void unwatch(int id) { m_core.unwatch(id); }
    const SyncStatus& status() const { return m_core.status(); }
    bool running() const { return m_core.run().running; }

    // The sides: the head for the fast table poll, the pushes for the settings, the schedule
    // for tests and the sync screen.
    CloudSyncHead& head() { return m_head; }
    CloudSyncPush& push() { return m_push; }
    const CloudSyncSchedule& schedule() const { return m_schedule; }

private:
    SyncCompletionPtr exclusive(Action action) override { return exclusive(std::move(action), {}); }
    SyncCompletionPtr exclusive(Action action, SyncCompletionPtr into);
    SyncCompletionPtr requestCycle(PullPolicy policy) override;
    bool cycleBusy() const override { return m_inCycle || m_queuedCycle != nullptr; }
    void apply(const SyncReport& report) override;
    void cycle(PullPolicy policy, Done finished);
    void cycleReported(const SyncReport& report, const std::optional<PullTarget>& target);
    void revokedBy(const DeviceApiException& failure);
    void resumed(bool wasBackgrounded);
    void watchOutbox();
    void halt();

    CloudSyncCore m_core;
    CloudSyncSchedule m_schedule;
    CloudSyncPull m_pull;
    CloudSyncHeartbeat m_heartbeat;
    CloudSyncHead m_head;
    CloudSyncPush m_push;

    Watch<int64_t> m_pendingWatch, m_rejectedWatch;
    SyncCompletionPtr m_chain = SyncCompletion::completed();
    SyncCompletionPtr m_queuedCycle;
    PullPolicy m_queuedPolicy = PullPolicy::ifForeign;
    bool m_inCycle = false;
};

} // namespace tarlex
