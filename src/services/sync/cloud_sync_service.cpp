#include "services/sync/cloud_sync_service.h"

#include "data/sync/cost_wipe.h"

#include <QDebug>

#include <algorithm>
#include <cmath>

namespace tarlex {

using namespace std::chrono_literals;

namespace {

constexpr int64_t kUsPerSecond = 1000000;
// Nudges coalesce into one cycle 2 s after the last; a till that keeps selling still gets a
// cycle at the latest this long after the first nudge it waits on.
constexpr int64_t kNudgeQuietUs = 2 * kUsPerSecond;
constexpr int64_t kNudgeLongestUs = 30 * kUsPerSecond;

std::chrono::milliseconds timerDelay(SyncDuration delay)
{
    // A timer never fires early: a rest below one millisecond still waits one.
    const int64_t us = std::max<int64_t>(0, delay.count());
    return std::chrono::milliseconds((us + 999) / 1000);
}

bool unreachableKind(DeviceApiErrorKind kind)
{
    return kind == DeviceApiErrorKind::network || kind == DeviceApiErrorKind::timeout;
}

} // namespace

QString headCheckText(HeadCheck check)
{
    switch (check) {
    case HeadCheck::triggered:
        return QStringLiteral("HeadCheck.triggered");
    case HeadCheck::upToDate:
        return QStringLiteral("HeadCheck.upToDate");
    case HeadCheck::skipped:
        return QStringLiteral("HeadCheck.skipped");
    case HeadCheck::unsupported:
        return QStringLiteral("HeadCheck.unsupported");
    case HeadCheck::failed:
        return QStringLiteral("HeadCheck.failed");
    }
    return {};
}

QString branchSwitchPushText(BranchSwitchPush push)
{
    switch (push) {
    case BranchSwitchPush::done:
        return QStringLiteral("BranchSwitchPush.done");
    case BranchSwitchPush::pending:
        return QStringLiteral("BranchSwitchPush.pending");
    case BranchSwitchPush::offline:
        return QStringLiteral("BranchSwitchPush.offline");
    case BranchSwitchPush::failed:
        return QStringLiteral("BranchSwitchPush.failed");
    }
    return {};
}

CloudSyncService::CloudSyncService(CloudSyncParts parts)
    : m_parts(std::move(parts))
    , m_random(std::random_device {}())
{
    if (m_parts.monotonic) {
        m_monotonic = m_parts.monotonic;
    } else {
        m_ownStopwatch = std::make_unique<Stopwatch>();
        m_monotonic = m_ownStopwatch.get();
    }
    if (!m_parts.timers)
        m_parts.timers = app_state::qtTimerFactory();
}

CloudSyncService::~CloudSyncService()
{
    dispose();
}

std::unique_ptr<app_state::AppTimer> CloudSyncService::makeTimer()
{
    return m_parts.timers->createTimer();
}

double CloudSyncService::draw()
{
    if (m_parts.random)
        return m_parts.random();
    return std::uniform_real_distribution<double>(0.0, 1.0)(m_random);
}

void CloudSyncService::report(const QString& error)
{
    if (m_parts.reportError)
        m_parts.reportError(error);
    else
        qWarning() << "Cloud-Sync:" << error;
}

int64_t CloudSyncService::pendingNow()
{
    try {
        return m_parts.outbox->countPending();
    } catch (const std::exception& error) {
        report(QString::fromUtf8(error.what()));
        return m_status.pending;
    }
}

SyncHead CloudSyncService::cursorFloor()
{
    SyncHead floor = 0;
    try {
        floor = syncHeadOf(m_parts.kv->pullCursor()).value_or(0);
    } catch (const std::exception& error) {
        report(QString::fromUtf8(error.what()));
    }
    return std::max(floor, m_pulledThrough);
}

// -- publishing -----------------------------------------------------------------------------

int CloudSyncService::watch(StatusListener listener)
{
    const int id = m_nextListener++;
    listener(m_status);
    m_listeners.emplace(id, std::move(listener));
    return id;
}

void CloudSyncService::unwatch(int id)
{
    m_listeners.erase(id);
}

void CloudSyncService::set(SyncStatus status)
{
    m_status = std::move(status);
    if (m_disposed)
        return;
    notify();
}

void CloudSyncService::notify()
{
    if (m_disposed)
        return;
    // A listener may unwatch (or watch) while it hears the status.
    const std::map<int, StatusListener> listeners = m_listeners;
    for (const auto& [id, listener] : listeners) {
        if (m_listeners.count(id))
            listener(m_status);
    }
}

// -- the exclusive chain --------------------------------------------------------------------

SyncCompletionPtr CloudSyncService::exclusive(Action action, SyncCompletionPtr into)
{
    SyncCompletionPtr mine = into ? std::move(into) : std::make_shared<SyncCompletion>();
    SyncCompletionPtr previous = std::exchange(m_chain, mine);
    previous->then([action = std::move(action), mine] {
        try {
            action([mine] { mine->complete(); });
        } catch (...) {
            mine->complete();
        }
    });
    return mine;
}

SyncCompletionPtr CloudSyncService::requestCycle(PullPolicy policy)
{
    if (m_queuedCycle) {
        if (policy == PullPolicy::always)
            m_queuedPolicy = PullPolicy::always;
        return m_queuedCycle;
    }
    m_queuedPolicy = policy;
    m_queuedCycle = std::make_shared<SyncCompletion>();
    std::weak_ptr<CloudSyncService> weak = weak_from_this();
    return exclusive(
        [weak](Done finished) {
            const std::shared_ptr<CloudSyncService> self = weak.lock();
            if (!self) {
                finished();
                return;
            }
            const PullPolicy taken = self->m_queuedPolicy;
            self->m_queuedCycle.reset();
            self->m_queuedPolicy = PullPolicy::ifForeign;
            self->cycle(taken, std::move(finished));
        },
        m_queuedCycle);
}

void CloudSyncService::cycle(PullPolicy policy, Done finished)
{
    if (!m_running || revoked()) {
        m_trigger.reset();
        finished();
        return;
    }
    cancelMain();
    stopNudge();
    SyncStatus syncing = m_status;
    syncing.syncing = true;
    set(syncing);
    const std::optional<Trigger> trigger = std::exchange(m_trigger, std::nullopt);
    m_inCycle = true;
    const SyncHead floor = cursorFloor();
    const int generation = m_generation;
    std::weak_ptr<CloudSyncService> weak = weak_from_this();
    auto reported = [weak, generation, trigger, finished](const SyncReport& report) {
        const std::shared_ptr<CloudSyncService> self = weak.lock();
        if (!self) {
            finished();
            return;
        }
        self->m_inCycle = false;
        if (generation != self->m_generation || !self->m_running) {
            finished();
            return;
        }
        if (report.headAfter && *report.headAfter > self->m_knownHead)
            self->m_knownHead = *report.headAfter;
        if (report.presence)
            self->setPresence(*report.presence);
        if (report.ok()) {
            if (!report.pullSkipped) {
                self->m_lastCycleAt = self->nowUs();
                self->m_headBaseline = self->nowUs();
            }
            if (trigger && !report.pullSkipped && !report.pullCapped) {
                self->m_pulledThrough = std::max(self->m_pulledThrough, trigger->head);
                if (trigger->ref)
                    self->m_lastPulledRef = trigger->ref;
            }
        }
        self->apply(report);
        finished();
    };
    try {
        const std::optional<QString> actor = m_parts.actor ? m_parts.actor() : std::nullopt;
        m_parts.engine->run(actor, false, m_knownHead, policy, floor, reported);
    } catch (const std::exception& error) {
        report(QString::fromUtf8(error.what()));
        SyncReport failed;
        failed.failure = DeviceApiException(DeviceApiErrorKind::unexpected, 0, QStringLiteral("local_error"));
        reported(failed);
    }
}

void CloudSyncService::apply(const SyncReport& report)
{
    if (report.ok()) {
        m_cycleFailures = 0;
        m_probeStep = 0;
        SyncStatus next = m_status;
        next.syncing = false;
        next.online = true;
        std::optional<QDateTime> stored;
        try {
            stored = m_parts.kv->lastSyncAt().get();
        } catch (const std::exception& error) {
            this->report(QString::fromUtf8(error.what()));
        }
        next.lastSyncAt = stored ? *stored : m_parts.clock->now();
        next.lastError.reset();
        set(next);
        afterCleanCycle();
        if (report.pullCapped && m_foreground) {
            std::weak_ptr<CloudSyncService> weak = weak_from_this();
            setTimer(Wait::retry, 1s, [weak] {
                if (const auto self = weak.lock())
                    self->requestCycle(PullPolicy::always);
            });
            return;
        }
        if (m_headFailing && !headUsable()) {
            m_headFailing = false;
            notify();
        }
        scheduleIdle();
        return;
    }
    const DeviceApiException& failure = *report.failure;
    if (failure.kind() == DeviceApiErrorKind::revoked) {
        const QString error = failure.error().value_or(QStringLiteral("revoked"));
        try {
            m_parts.kv->write(QString::fromLatin1(kDeviceRevokedKey), QStringLiteral("1"));
            m_parts.kv->lastSyncError().set(error);
        } catch (const std::exception& stored) {
            this->report(QString::fromUtf8(stored.what()));
        }
        cancelTimers();
        SyncStatus next = m_status;
        next.syncing = false;
        next.online = true;
        next.deviceRevoked = true;
        next.lastError = error;
        set(next);
        return;
    }
    ++m_cycleFailures;
    SyncStatus next = m_status;
    next.syncing = false;
    next.online = !unreachableKind(failure.kind());
    next.lastError = failure.label();
    set(next);
    if (m_foreground) {
        schedule(schedule::planAfter(failure, m_cycleFailures));
        return;
    }
    cancelMain();
    if (pendingNow() > 0) {
        std::weak_ptr<CloudSyncService> weak = weak_from_this();
        setTimer(Wait::retry, schedule::backoffFor(m_cycleFailures), [weak] {
            const auto self = weak.lock();
            if (self && self->pendingNow() > 0)
                self->requestCycle(PullPolicy::ifForeign);
        });
    }
}

// A terminal that kept payroll data because payroll changes still waited to be pushed
// wipes it once they went out.
void CloudSyncService::afterCleanCycle()
{
    try {
        if (m_parts.kv->read(QString::fromLatin1(kPayrollWipePendingKey)) != QStringLiteral("1"))
            return;
        if (m_parts.kv->deviceProfile().get() != QStringLiteral("terminal")) {
            m_parts.kv->write(QString::fromLatin1(kPayrollWipePendingKey), std::nullopt);
            return;
        }
        if (wipeLocalCosts(*m_parts.database, QStringLiteral("terminal")))
            m_parts.kv->write(QString::fromLatin1(kPayrollWipePendingKey), std::nullopt);
    } catch (const std::exception& error) {
        report(QString::fromUtf8(error.what()));
    }
}

void CloudSyncService::schedule(const SyncPlan& plan)
{
    std::weak_ptr<CloudSyncService> weak = weak_from_this();
    if (const auto* run = std::get_if<RunAfter>(&plan)) {
        m_runAt = nowUs() + run->delay.count();
        setTimer(Wait::retry, run->delay, [weak] {
            if (const auto self = weak.lock())
                self->requestCycle(PullPolicy::always);
        });
        return;
    }
    if (const auto* probe = std::get_if<ProbeThenRun>(&plan)) {
        m_runAt = nowUs() + probe->delay.count();
        m_probeStep = 0;
        setTimer(Wait::probe, probeWait(), [weak] {
            if (const auto self = weak.lock())
                self->probe();
        });
        return;
    }
    cancelMain();
}

// -- timers ---------------------------------------------------------------------------------

void CloudSyncService::setTimer(Wait kind, SyncDuration delay, std::function<void()> action)
{
    cancelMain();
    if (!m_mainTimer)
        m_mainTimer = makeTimer();
    m_wait = kind;
    const uint64_t token = ++m_mainToken;
    std::weak_ptr<CloudSyncService> weak = weak_from_this();
    m_mainTimer->start(timerDelay(delay), false, [weak, token, action = std::move(action)] {
        const auto self = weak.lock();
        if (!self || token != self->m_mainToken)
            return;
        self->m_wait = Wait::none;
        action();
    });
}

void CloudSyncService::cancelMain()
{
    ++m_mainToken;
    if (m_mainTimer)
        m_mainTimer->stop();
    m_wait = Wait::none;
}

void CloudSyncService::cancelTimers()
{
    cancelMain();
    stopNudge();
    for (auto* timer : { &m_heartbeatCheckTimer, &m_connectivityTimer }) {
        if (*timer)
            (*timer)->stop();
    }
}

void CloudSyncService::stopNudge()
{
    if (m_nudgeTimer)
        m_nudgeTimer->stop();
    m_firstNudgeAt.reset();
}

// -- probing --------------------------------------------------------------------------------

SyncDuration CloudSyncService::probeWait()
{
    return schedule::jitter(schedule::probeAfter(m_probeStep, pendingNow() > 0), draw());
}

void CloudSyncService::probe()
{
    if (m_wait == Wait::probe)
        cancelMain();
    m_lastProbeAt = nowUs();
    const int generation = m_generation;
    std::weak_ptr<CloudSyncService> weak = weak_from_this();
    m_parts.api->health([weak, generation](bool reachable) {
        const auto self = weak.lock();
        if (!self || generation != self->m_generation || !self->m_running || self->revoked() || !self->m_foreground)
            return;
        if (reachable) {
            SyncStatus next = self->m_status;
            next.online = true;
            self->set(next);
            if (self->m_probeStep == 0) {
                const SyncDuration rest(std::max<int64_t>(0, self->m_runAt - self->nowUs()));
                self->setTimer(Wait::retry, rest, [weak] {
                    if (const auto again = weak.lock())
                        again->requestCycle(PullPolicy::always);
                });
            } else {
                self->m_probeStep = 0;
                self->m_cycleFailures = 0;
                self->requestCycle(PullPolicy::always);
            }
            return;
        }
        ++self->m_probeStep;
        SyncStatus next = self->m_status;
        next.online = false;
        self->set(next);
        self->setTimer(Wait::probe, self->probeWait(), [weak] {
            if (const auto again = weak.lock())
                again->probe();
        });
    });
}

void CloudSyncService::probeNow()
{
    if (m_wait == Wait::probe)
        cancelMain();
    if (m_probeStep == 0)
        m_probeStep = 1;
    probe();
}

// -- what callers do ------------------------------------------------------------------------

void CloudSyncService::nudge()
{
    if (!m_running || revoked())
        return;
    if (m_status.online || m_wait != Wait::probe) {
        if (!m_nudgeTimer)
            m_nudgeTimer = makeTimer();
        const int64_t now = nowUs();
        if (!m_firstNudgeAt)
            m_firstNudgeAt = now;
        const int64_t wait = std::clamp<int64_t>(*m_firstNudgeAt + kNudgeLongestUs - now, 0, kNudgeQuietUs);
        std::weak_ptr<CloudSyncService> weak = weak_from_this();
        m_nudgeTimer->start(timerDelay(SyncDuration(wait)), false, [weak] {
            const auto self = weak.lock();
            if (!self)
                return;
            self->m_firstNudgeAt.reset();
            if (!self->m_running || self->revoked())
                return;
            const std::optional<Presence> usable = self->presenceForPlan();
            self->requestCycle(
                !usable || usable->tier == StoreTier::unknown ? PullPolicy::always : PullPolicy::ifForeign);
        });
        return;
    }
    if (m_foreground && (!m_lastProbeAt || nowUs() - *m_lastProbeAt >= 15 * kUsPerSecond))
        probeNow();
}

void CloudSyncService::connectivityChanged(bool connected)
{
    if (!m_running || m_disposed || revoked() || !connected || m_status.online)
        return;
    if (!m_connectivityTimer)
        m_connectivityTimer = makeTimer();
    std::weak_ptr<CloudSyncService> weak = weak_from_this();
    m_connectivityTimer->start(1000ms, false, [weak] {
        const auto self = weak.lock();
        if (self && self->m_running && !self->m_status.online && self->m_foreground)
            self->probeNow();
    });
}

void CloudSyncService::lifecycleChanged(AppLifecycle state)
{
    if (!m_running || m_disposed)
        return;
    if (state == AppLifecycle::resumed || state == AppLifecycle::inactive) {
        const bool wasBackgrounded = m_wasBackgrounded;
        if (!m_foreground) {
            m_foreground = true;
            if (m_heartbeatCheckTimer)
                m_heartbeatCheckTimer->stop();
            notify();
        }
        if (state != AppLifecycle::resumed)
            return;
        m_wasBackgrounded = false;
        if (revoked())
            return;
        if (!wasBackgrounded) {
            if (m_wait == Wait::idle || m_wait == Wait::none)
                scheduleIdle();
            return;
        }
        if (!m_status.online) {
            probeNow();
            return;
        }
        const std::optional<Presence> usable = presenceForPlan();
        if (usable && usable->tier != StoreTier::unknown && m_lastCycleAt
            && nowUs() - *m_lastCycleAt < 60 * kUsPerSecond) {
            const int generation = m_generation;
            std::weak_ptr<CloudSyncService> weak = weak_from_this();
            checkHead(HeadTrigger::regular, [weak, generation](HeadCheck check) {
                const auto self = weak.lock();
                if (self && check == HeadCheck::skipped && self->m_wait == Wait::none && self->m_running
                    && generation == self->m_generation)
                    self->scheduleIdle();
            });
            return;
        }
        requestCycle(PullPolicy::always);
        return;
    }
    if (!m_foreground)
        return;
    m_foreground = false;
    m_wasBackgrounded = true;
    notify();
    cancelMain();
    planHeartbeatCheck();
    if (!revoked() && pendingNow() > 0) {
        stopNudge();
        requestCycle(PullPolicy::ifForeign);
    }
}

void CloudSyncService::watchOutbox()
{
    std::weak_ptr<CloudSyncService> weak = weak_from_this();
    auto counter = [weak](bool pendingCount) {
        return WatchListener<int64_t>(
            [weak, pendingCount](const int64_t& value) {
                const auto self = weak.lock();
                if (!self || !self->m_running)
                    return;
                int64_t& field = pendingCount ? self->m_status.pending : self->m_status.rejected;
                if (field == value)
                    return;
                SyncStatus next = self->m_status;
                (pendingCount ? next.pending : next.rejected) = value;
                self->set(next);
            },
            {},
            [weak](std::exception_ptr error) {
                const auto self = weak.lock();
                if (!self)
                    return;
                try {
                    std::rethrow_exception(error);
                } catch (const std::exception& e) {
                    self->report(QString::fromUtf8(e.what()));
                } catch (...) {
                    self->report(QStringLiteral("Ausgangszähler nicht gelesen"));
                }
            });
    };
    try {
        m_pendingWatch = m_parts.outbox->watchPending(counter(true));
        m_rejectedWatch = m_parts.outbox->watchRejectedCount(counter(false));
    } catch (const std::exception& error) {
        report(QString::fromUtf8(error.what()));
    }
}

void CloudSyncService::start(Done done)
{
    auto finish = [&done] {
        if (done)
            done();
    };
    if (m_running || m_disposed) {
        finish();
        return;
    }
    ++m_generation;
    std::optional<QString> mode, secret, revokedFlag;
    std::optional<QDateTime> lastSync;
    int64_t pending = 0, rejected = 0;
    try {
        mode = m_parts.kv->appMode().get();
        secret = m_parts.kv->deviceSecret().get();
        revokedFlag = m_parts.kv->read(QString::fromLatin1(kDeviceRevokedKey));
        lastSync = m_parts.kv->lastSyncAt().get();
        pending = m_parts.outbox->countPending();
        rejected = m_parts.outbox->countRejected();
    } catch (const std::exception& error) {
        report(QString::fromUtf8(error.what()));
        set(stoppedStatus());
        finish();
        return;
    }
    if (mode == QStringLiteral("demo") || mode == QStringLiteral("offline") || !secret) {
        set(stoppedStatus());
        finish();
        return;
    }
    const bool isRevoked = revokedFlag == QStringLiteral("1");
    m_running = true;
    m_cycleFailures = 0;
    m_probeStep = 0;
    m_headFailures = 0;
    m_headFailing = m_headUnsupported = m_headLegacy = false;
    m_presence.reset();
    m_foreground = true;
    m_wasBackgrounded = false;
    m_lastFastCheckAt.reset();
    m_lastRegularCheckAt.reset();
    m_headBaseline.reset();
    m_lastCycleAt.reset();
    forgetHead();
    SyncStatus status;
    status.enabled = true;
    status.pending = pending;
    status.rejected = rejected;
    status.lastSyncAt = lastSync;
    if (isRevoked)
        status.lastError = QStringLiteral("device_revoked");
    status.deviceRevoked = isRevoked;
    set(status);
    watchOutbox();
    if (!isRevoked)
        requestCycle(PullPolicy::always);
    finish();
}

void CloudSyncService::halt()
{
    m_running = false;
    cancelTimers();
    m_pendingWatch.reset();
    m_rejectedWatch.reset();
}

void CloudSyncService::stop()
{
    ++m_generation;
    halt();
    set(stoppedStatus());
}

void CloudSyncService::stopAndSettle(Done done)
{
    stop();
    exclusive([](Done finished) { finished(); })->then([done = std::move(done)] {
        if (done)
            done();
    });
}

void CloudSyncService::dispose()
{
    if (m_disposed)
        return;
    m_disposed = true;
    ++m_generation;
    halt();
    m_listeners.clear();
}

void CloudSyncService::syncNow(Done done)
{
    if (!m_running || revoked()) {
        if (done)
            done();
        return;
    }
    requestCycle(PullPolicy::always)->then([done = std::move(done)] {
        if (done)
            done();
    });
}

void CloudSyncService::refreshTables(Done done)
{
    if (!m_running || revoked()) {
        if (done)
            done();
        return;
    }
    const std::optional<Presence> usable = presenceForPlan();
    if (!usable || usable->tier == StoreTier::unknown || usable->tier == StoreTier::busy) {
        syncNow(std::move(done));
        return;
    }
    checkHead(HeadTrigger::regular, [done = std::move(done)](HeadCheck) {
        if (done)
            done();
    });
}

void CloudSyncService::resumeAfterReRegistration(Done done)
{
    try {
        m_parts.kv->write(QString::fromLatin1(kDeviceRevokedKey), std::nullopt);
        m_parts.kv->lastSyncError().set(std::nullopt);
    } catch (const std::exception& error) {
        report(QString::fromUtf8(error.what()));
    }
    if (m_running) {
        m_cycleFailures = 0;
        SyncStatus next = m_status;
        next.deviceRevoked = false;
        next.lastError.reset();
        set(next);
        syncNow(std::move(done));
        return;
    }
    start(std::move(done));
}

} // namespace tarlex
