#pragma once

// What the sides of the cloud sync service share: the parts it is built from, the status it
// publishes and its listeners, whether it runs and in which generation, whether the program
// is in the foreground, and the hold that a late answer takes on the service before it
// touches anything. The sides reach the service's cycles and its exclusive chain through
// CloudSyncCycles. All timing is measured on a monotonic clock; timers come from the
// injectable factory, so tests move time by hand.

#include "app_state/timer/app_timer.h"
#include "core/time/app_clock.h"
#include "core/time/monotonic_clock.h"
#include "data/cloud/device_api.h"
#include "data/db/app_database.h"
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

// What the service's main timer waits for.
enum class SyncWait { none, probe, retry, idle };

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

// The cycles and the exclusive chain, as the sides of the service ask for them: one cycle or
// other exclusive operation runs at a time, in request order.
class CloudSyncCycles {
public:
    using Done = std::function<void()>;
    using Action = std::function<void(Done finished)>;

    virtual SyncCompletionPtr exclusive(Action action) = 0;
    // Cycles asked for while one waits join it; `always` wins over `ifForeign`.
    virtual SyncCompletionPtr requestCycle(PullPolicy policy) = 0;
    virtual bool cycleBusy() const = 0;
    // The outcome of a cycle, or of a request that failed as one does (a revoked device).
    virtual void apply(const SyncReport& report) = 0;
    // Stops until the service is started again, with the stopped status.
    virtual void stop() = 0;

protected:
    ~CloudSyncCycles() = default;
};

// Where the service stands between its steps.
struct CloudSyncRun {
    bool running = false;
    bool disposed = false;
    // Raised by each stop, start and dispose: a step that began in an older one drops its
    // follow-up.
    int generation = 0;
    bool foreground = true;
    bool wasBackgrounded = false;
};

class CloudSyncCore final {
public:
    using StatusListener = std::function<void(const SyncStatus&)>;

    // `owner` gives the service's weak self once it is owned.
    CloudSyncCore(CloudSyncParts parts, std::function<std::weak_ptr<void>()> owner);
    CloudSyncCore(const CloudSyncCore&) = delete;
    CloudSyncCore& operator=(const CloudSyncCore&) = delete;

    const CloudSyncParts& parts() const { return m_parts; }
    // A late answer locks this before it touches the service: empty once the service is gone.
    std::weak_ptr<void> hold() const { return m_owner(); }
    CloudSyncRun& run() { return m_run; }
    const CloudSyncRun& run() const { return m_run; }
    // Whether a step begun in `generation` still counts: nothing stopped or started since.
    bool current(int generation) const { return generation == m_run.generation && m_run.running; }

    const SyncStatus& status() const { return m_status; }
    void set(SyncStatus status);
    // Publishes the status again, for a change that the status does not carry.
    void notify();
    // Each listener hears the current status at once, then every publication.
    int watch(StatusListener listener);
    void unwatch(int id);
    void forgetListeners() { m_listeners.clear(); }
    bool revoked() const { return m_status.deviceRevoked; }

    int64_t nowUs() const { return m_monotonic->elapsedMicros(); }
    double draw();
    std::unique_ptr<app_state::AppTimer> makeTimer() { return m_parts.timers->createTimer(); }
    // The outbox's pending count, the last published one when it cannot be read.
    int64_t pendingNow();
    void report(const QString& error);
    void report(const std::exception& error) { report(QString::fromUtf8(error.what())); }

private:
    CloudSyncParts m_parts;
    std::function<std::weak_ptr<void>()> m_owner;
    std::unique_ptr<Stopwatch> m_ownStopwatch;
    const MonotonicClock* m_monotonic = nullptr;
    std::mt19937_64 m_random;
    CloudSyncRun m_run;
    SyncStatus m_status {};
    std::map<int, StatusListener> m_listeners;
    int m_nextListener = 1;
};

// A timer never fires early: a rest below one millisecond still waits one.
std::chrono::milliseconds syncTimerDelay(SyncDuration delay);
bool syncServerUnreachable(DeviceApiErrorKind kind);

// "sync.deviceRevoked": "1" while the server refuses this device.
inline constexpr const char* kDeviceRevokedKey = "sync.deviceRevoked";
// "1" while a terminal still holds payroll data that waited to be pushed when its costs were
// wiped: the wipe runs again after a clean cycle.
inline constexpr const char* kPayrollWipePendingKey = "sync.payrollWipePending";

} // namespace tarlex
