#pragma once

// Keeps a device in cloud mode in step with the cloud service. Each cycle is one run of the
// sync engine; the service decides when cycles run, lets one cycle or other exclusive
// operation run at a time (a completion chain, in request order), publishes the SyncStatus,
// plans retries by the schedule, probes the network while the server is unreachable, watches
// the server's head while idle, and stops for good when the server revokes the device. All
// timing is measured on a monotonic clock; timers come from the injectable factory, so tests
// move time by hand. Every asynchronous step notes the generation it began in and drops its
// follow-up when a stop, start or dispose raised it meanwhile.

#include "app_state/timer/app_timer.h"
#include "core/time/app_clock.h"
#include "core/time/monotonic_clock.h"
#include "data/cloud/device_api.h"
#include "data/db/app_database.h"
#include "data/db/watched_query.h"
#include "data/repositories/kv_repository.h"
#include "data/sync/outbox_dao.h"
#include "data/sync/sync_engine.h"
#include "data/sync/sync_schedule.h"
#include "services/sync/sync_completion.h"
#include "services/sync/sync_status.h"

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <random>

namespace tarlex {

enum class HeadCheck { triggered, upToDate, skipped, unsupported, failed };
enum class DeviceProfileChange { done, failed, notAllowed, offline };
enum class BranchSwitchPush { done, pending, offline, failed };
enum class AppLifecycle { resumed, inactive, hidden, paused, detached };

QString headCheckText(HeadCheck check);
QString branchSwitchPushText(BranchSwitchPush push);

struct CloudSyncParts {
    std::shared_ptr<DeviceApi> api {};
    std::shared_ptr<SyncEngine> engine {};
    AppDatabase* database = nullptr;
    OutboxDao* outbox = nullptr;
    KvRepository* kv = nullptr;
    const AppClock* clock = nullptr;
    std::shared_ptr<app_state::TimerFactory> timers {};
    // The service's stopwatch; one of its own when none is given.
    const MonotonicClock* monotonic = nullptr;
    // The member signed in at the till, none while it is locked.
    std::function<std::optional<QString>()> actor {};
    // Uniform draws in [0, 1] for the jitter; an unseeded source when none is given.
    std::function<double()> random {};
    // Internal failures: to debug lines, never to the member.
    std::function<void(const QString&)> reportError {};
};

class CloudSyncService final : public SyncService, public std::enable_shared_from_this<CloudSyncService> {
public:
    using Done = std::function<void()>;
    using StatusListener = std::function<void(const SyncStatus&)>;

    explicit CloudSyncService(CloudSyncParts parts);
    ~CloudSyncService() override;
    CloudSyncService(const CloudSyncService&) = delete;
    CloudSyncService& operator=(const CloudSyncService&) = delete;

    static SyncStatus stoppedStatus() { return SyncStatus {}; }

    void start(Done done = {});
    void stop();
    void stopAndSettle(Done done);
    void dispose();

    // The seam.
    void nudge() override;
    void syncNow() override { syncNow(Done()); }
    void syncNow(Done done);
    void syncNowThen(Done done) override { syncNow(std::move(done)); }
    void refreshTables() override { refreshTables(Done()); }
    void refreshTables(Done done);
    void resumeAfterReRegistration(Done done = {});

    void lifecycleChanged(AppLifecycle state);
    void connectivityChanged(bool connected);

    // Each listener hears the current status at once, then every publication.
    int watch(StatusListener listener);
    void unwatch(int id);
    const SyncStatus& status() const { return m_status; }

    void checkHead(HeadTrigger trigger, std::function<void(HeadCheck)> done = {});
    SyncDuration fastPollInterval() const;
    bool fastPollAllowed() const;

    void setDeviceProfile(
        const QString& actorUserId, bool costsOnDevice, std::function<void(DeviceProfileChange)> done);
    void pushAndHaltForBranchSwitch(std::function<void(BranchSwitchPush)> done);

    // For tests and the sync screen.
    bool running() const { return m_running; }
    bool foreground() const { return m_foreground; }
    int cycleFailures() const { return m_cycleFailures; }
    const std::optional<Presence>& presence() const { return m_presence; }
    bool headUnsupported() const { return m_headUnsupported; }
    bool headLegacy() const { return m_headLegacy; }

    enum class Wait { none, probe, retry, idle };
    Wait waiting() const { return m_wait; }

private:
    using Action = std::function<void(Done finished)>;

    // -- chain and cycles
    SyncCompletionPtr exclusive(Action action, SyncCompletionPtr into = {});
    SyncCompletionPtr requestCycle(PullPolicy policy);
    void cycle(PullPolicy policy, Done finished);
    void apply(const SyncReport& report);
    void schedule(const SyncPlan& plan);
    void setTimer(Wait kind, SyncDuration delay, std::function<void()> action);
    void cancelMain();
    void cancelTimers();
    void halt();
    void probe();
    void probeNow();
    SyncDuration probeWait();
    void watchOutbox();
    void set(SyncStatus status);
    void notify();
    void report(const QString& error);
    void afterCleanCycle();
    void stopNudge();

    // -- head checks and idle polling
    std::optional<Presence> presenceForPlan() const;
    bool headUsable() const { return !m_headUnsupported && !m_headLegacy; }
    void scheduleIdle();
    void headTick();
    HeadCheck headFailed(const DeviceApiException& failure);
    void planHeartbeatCheck();
    void backgroundHeartbeat();
    void setPresence(const Presence& presence);
    void forgetHead();
    bool cycleBusy() const { return m_inCycle || m_queuedCycle != nullptr; }
    void replanAfterCheck(int generation, bool always);

    // -- small helpers
    int64_t nowUs() const { return m_monotonic->elapsedMicros(); }
    bool revoked() const { return m_status.deviceRevoked; }
    int64_t pendingNow();
    SyncHead cursorFloor();
    double draw();
    std::unique_ptr<app_state::AppTimer> makeTimer();

    CloudSyncParts m_parts;
    std::unique_ptr<Stopwatch> m_ownStopwatch;
    const MonotonicClock* m_monotonic = nullptr;
    std::mt19937_64 m_random;

    bool m_running = false;
    bool m_disposed = false;
    int m_generation = 0;
    SyncStatus m_status {};
    std::map<int, StatusListener> m_listeners;
    int m_nextListener = 1;
    int m_cycleFailures = 0;
    int m_probeStep = 0;
    int64_t m_runAt = 0;
    std::unique_ptr<app_state::AppTimer> m_mainTimer, m_nudgeTimer, m_heartbeatCheckTimer, m_connectivityTimer;
    uint64_t m_mainToken = 0;
    Wait m_wait = Wait::none;
    Watch<int64_t> m_pendingWatch, m_rejectedWatch;
    SyncCompletionPtr m_chain = SyncCompletion::completed();
    SyncCompletionPtr m_queuedCycle;
    PullPolicy m_queuedPolicy = PullPolicy::ifForeign;
    bool m_inCycle = false;
    bool m_foreground = true;
    bool m_wasBackgrounded = false;
    std::optional<int64_t> m_lastCycleAt, m_lastProbeAt;
    // The first nudge that the nudge timer still waits on: nudges coalesce, but never past
    // the longest wait after it.
    std::optional<int64_t> m_firstNudgeAt;

    std::optional<Presence> m_presence;
    bool m_headUnsupported = false, m_headLegacy = false, m_headBusy = false, m_headFailing = false;
    int m_headFailures = 0;
    std::optional<QString> m_etag, m_lastRef, m_lastPulledRef;
    std::optional<SyncHead> m_lastHead;
    SyncHead m_knownHead = 0, m_pulledThrough = 0;
    struct Trigger {
        SyncHead head = 0;
        std::optional<QString> ref;
    };
    std::optional<Trigger> m_trigger;
    std::optional<int64_t> m_headBaseline;
    SyncDuration m_headInterval { std::chrono::seconds(30) };
    std::optional<int64_t> m_lastFastCheckAt, m_lastRegularCheckAt;
};

// "sync.deviceRevoked": "1" while the server refuses this device.
inline constexpr const char* kDeviceRevokedKey = "sync.deviceRevoked";
// "1" while a terminal still holds payroll data that waited to be pushed when its costs were
// wiped: the wipe runs again after a clean cycle.
inline constexpr const char* kPayrollWipePendingKey = "sync.payrollWipePending";

} // namespace tarlex
