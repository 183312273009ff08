#include "services/sync/cloud_sync_service.h"

#include "data/repositories/device_identity.h"
#include "data/repositories/sync_progress.h"

namespace tarlex {

using namespace std::chrono_literals;

namespace {

constexpr int64_t kServiceUsPerSecond = 1000000;
// Back within this long of the last cycle, a head check stands in for a cycle.
constexpr int64_t kFreshCycleUs = 60 * kServiceUsPerSecond;

} // namespace

CloudSyncService::CloudSyncService(CloudSyncParts parts)
    : m_core(std::move(parts), [this] { return std::weak_ptr<void>(weak_from_this()); })
    , m_schedule(m_core, *this)
    , m_pull(m_core)
    , m_heartbeat(m_core, *this)
    , m_head(m_core, *this, m_schedule, m_pull, m_heartbeat)
    , m_push(m_core, *this, m_schedule, m_head)
{
}

CloudSyncService::~CloudSyncService()
{
    dispose();
}

// -- the exclusive chain and the cycles -----------------------------------------------------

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
    if (!m_core.run().running || m_core.revoked()) {
        m_pull.dropTarget();
        finished();
        return;
    }
    m_schedule.cancel();
    m_schedule.stopNudge();
    SyncStatus syncing = m_core.status();
    syncing.syncing = true;
    m_core.set(syncing);
    const std::optional<PullTarget> target = m_pull.takeTarget();
    m_inCycle = true;
    const int generation = m_core.run().generation;
    std::weak_ptr<CloudSyncService> weak = weak_from_this();
    m_pull.run(policy, [weak, generation, target, finished](const SyncReport& report) {
        const std::shared_ptr<CloudSyncService> self = weak.lock();
        if (!self) {
            finished();
            return;
        }
        self->m_inCycle = false;
        if (self->m_core.current(generation))
            self->cycleReported(report, target);
        finished();
    });
}

void CloudSyncService::cycleReported(const SyncReport& report, const std::optional<PullTarget>& target)
{
    m_pull.heard(report);
    if (report.presence)
        m_head.setPresence(*report.presence);
    if (report.ok() && !report.pullSkipped)
        m_head.cyclePulled();
    m_pull.pulled(report, target);
    apply(report);
}

void CloudSyncService::apply(const SyncReport& report)
{
    if (!report.ok()) {
        const DeviceApiException& failure = *report.failure;
        if (failure.kind() == DeviceApiErrorKind::revoked) {
            revokedBy(failure);
            return;
        }
        m_schedule.countFailure();
        SyncStatus next = m_core.status();
        next.syncing = false;
        next.online = !syncServerUnreachable(failure.kind());
        next.lastError = failure.label();
        m_core.set(next);
        m_schedule.retryAfter(failure);
        return;
    }
    m_schedule.clear();
    SyncStatus next = m_core.status();
    next.syncing = false;
    next.online = true;
    std::optional<QDateTime> stored;
    try {
        stored = m_core.parts().kv->syncProgress().lastSyncAt().get();
    } catch (const std::exception& error) {
        m_core.report(error);
    }
    next.lastSyncAt = stored ? *stored : m_core.parts().clock->now();
    next.lastError.reset();
    m_core.set(next);
    m_push.afterCleanCycle();
    if (report.pullCapped && m_core.run().foreground) {
        m_schedule.wait(SyncWait::retry, 1s, [this] { requestCycle(PullPolicy::always); });
        return;
    }
    m_head.cleanCycle();
    m_head.scheduleIdle();
}

void CloudSyncService::revokedBy(const DeviceApiException& failure)
{
    const QString error = failure.error().value_or(QStringLiteral("revoked"));
    try {
        m_core.parts().kv->write(QString::fromLatin1(kDeviceRevokedKey), QStringLiteral("1"));
        m_core.parts().kv->syncProgress().lastSyncError().set(error);
    } catch (const std::exception& stored) {
        m_core.report(stored);
    }
    m_schedule.cancelAll();
    m_heartbeat.stop();
    SyncStatus next = m_core.status();
    next.syncing = false;
    next.online = true;
    next.deviceRevoked = true;
    next.lastError = error;
    m_core.set(next);
}

// -- what callers do ------------------------------------------------------------------------

void CloudSyncService::nudge()
{
    if (!m_core.run().running || m_core.revoked())
        return;
    m_schedule.nudge([this] {
        const std::optional<Presence> usable = m_head.presenceForPlan();
        requestCycle(!usable || usable->tier == StoreTier::unknown ? PullPolicy::always : PullPolicy::ifForeign);
    });
}

void CloudSyncService::lifecycleChanged(AppLifecycle state)
{
    CloudSyncRun& run = m_core.run();
    if (!run.running || run.disposed)
        return;
    if (state == AppLifecycle::resumed || state == AppLifecycle::inactive) {
        const bool wasBackgrounded = run.wasBackgrounded;
        if (!run.foreground) {
            run.foreground = true;
            m_heartbeat.stop();
            m_core.notify();
        }
        if (state != AppLifecycle::resumed)
            return;
        run.wasBackgrounded = false;
        if (!m_core.revoked())
            resumed(wasBackgrounded);
        return;
    }
    if (!run.foreground)
        return;
    run.foreground = false;
    run.wasBackgrounded = true;
    m_core.notify();
    m_schedule.cancel();
    m_heartbeat.planCheck();
    if (!m_core.revoked() && m_core.pendingNow() > 0) {
        m_schedule.stopNudge();
        requestCycle(PullPolicy::ifForeign);
    }
}

void CloudSyncService::resumed(bool wasBackgrounded)
{
    if (!wasBackgrounded) {
        if (m_schedule.waiting() == SyncWait::idle || m_schedule.waiting() == SyncWait::none)
            m_head.scheduleIdle();
        return;
    }
    if (!m_core.status().online) {
        m_schedule.probeNow();
        return;
    }
    const std::optional<Presence> usable = m_head.presenceForPlan();
    const std::optional<int64_t> lastCycleAt = m_pull.lastCycleAt();
    if (usable && usable->tier != StoreTier::unknown && lastCycleAt && m_core.nowUs() - *lastCycleAt < kFreshCycleUs) {
        m_head.recheck();
        return;
    }
    requestCycle(PullPolicy::always);
}

void CloudSyncService::watchOutbox()
{
    std::weak_ptr<CloudSyncService> weak = weak_from_this();
    auto counter = [weak](bool pendingCount) {
        return WatchListener<int64_t>(
            [weak, pendingCount](const int64_t& value) {
                const auto self = weak.lock();
                if (!self || !self->m_core.run().running)
                    return;
                const SyncStatus& now = self->m_core.status();
                if ((pendingCount ? now.pending : now.rejected) == value)
                    return;
                SyncStatus next = now;
                (pendingCount ? next.pending : next.rejected) = value;
                self->m_core.set(next);
            },
            {},
            [weak](std::exception_ptr error) {
                const auto self = weak.lock();
                if (!self)
                    return;
                try {
                    std::rethrow_exception(error);
                } catch (const std::exception& e) {
                    self->m_core.report(e);
                } catch (...) {
                    self->m_core.report(QStringLiteral("Ausgangszähler nicht gelesen"));
                }
            });
    };
    try {
        m_pendingWatch = m_core.parts().outbox->watchPending(counter(true));
        m_rejectedWatch = m_core.parts().outbox->watchRejectedCount(counter(false));
    } catch (const std::exception& error) {
        m_core.report(error);
    }
}

void CloudSyncService::start(Done done)
{
    auto finish = [&done] {
        if (done)
            done();
    };
    CloudSyncRun& run = m_core.run();
    if (run.running || run.disposed) {
        finish();
        return;
    }
    ++run.generation;
    std::optional<QString> mode, secret, revokedFlag;
    std::optional<QDateTime> lastSync;
    int64_t pending = 0, rejected = 0;
    try {
        const CloudSyncParts& parts = m_core.parts();
        mode = parts.kv->identity().appMode().get();
        secret = parts.kv->identity().deviceSecret().get();
        revokedFlag = parts.kv->read(QString::fromLatin1(kDeviceRevokedKey));
        lastSync = parts.kv->syncProgress().lastSyncAt().get();
        pending = parts.outbox->countPending();
        rejected = parts.outbox->countRejected();
    } catch (const std::exception& error) {
        m_core.report(error);
        m_core.set(SyncStatus {});
        finish();
        return;
    }
    if (mode == QStringLiteral("demo") || mode == QStringLiteral("offline") || !secret) {
        m_core.set(SyncStatus {});
        finish();
        return;
    }
    const bool isRevoked = revokedFlag == QStringLiteral("1");
    run.running = true;
    run.foreground = true;
    run.wasBackgrounded = false;
    m_schedule.clear();
    m_head.reset();
    m_pull.forgetLastCycle();
    m_head.forget();
    SyncStatus status;
    status.enabled = true;
    status.pending = pending;
    status.rejected = rejected;
    status.lastSyncAt = lastSync;
    if (isRevoked)
        status.lastError = QStringLiteral("device_revoked");
    status.deviceRevoked = isRevoked;
    m_core.set(status);
    watchOutbox();
    if (!isRevoked)
        requestCycle(PullPolicy::always);
    finish();
}

void CloudSyncService::halt()
{
    m_core.run().running = false;
    m_schedule.cancelAll();
    m_heartbeat.stop();
    m_pendingWatch.reset();
    m_rejectedWatch.reset();
}

void CloudSyncService::stop()
{
    ++m_core.run().generation;
    halt();
    m_core.set(SyncStatus {});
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
    CloudSyncRun& run = m_core.run();
    if (run.disposed)
        return;
    run.disposed = true;
    ++run.generation;
    halt();
    m_core.forgetListeners();
}

void CloudSyncService::syncNowThen(Done done)
{
    if (!m_core.run().running || m_core.revoked()) {
        if (done)
            done();
        return;
    }
    requestCycle(PullPolicy::always)->then([done = std::move(done)] {
        if (done)
            done();
    });
}

void CloudSyncService::refreshTables()
{
    if (!m_core.run().running || m_core.revoked())
        return;
    const std::optional<Presence> usable = m_head.presenceForPlan();
    if (!usable || usable->tier == StoreTier::unknown || usable->tier == StoreTier::busy) {
        syncNow();
        return;
    }
    m_head.check(HeadTrigger::regular);
}

void CloudSyncService::resumeAfterReRegistration(Done done)
{
    try {
        m_core.parts().kv->write(QString::fromLatin1(kDeviceRevokedKey), std::nullopt);
        m_core.parts().kv->syncProgress().lastSyncError().set(std::nullopt);
    } catch (const std::exception& error) {
        m_core.report(error);
    }
    if (m_core.run().running) {
        m_schedule.forgiveFailures();
        SyncStatus next = m_core.status();
        next.deviceRevoked = false;
        next.lastError.reset();
        m_core.set(next);
        syncNowThen(std::move(done));
        return;
    }
    start(std::move(done));
}

} // namespace tarlex
