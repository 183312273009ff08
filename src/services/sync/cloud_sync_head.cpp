// The idle side of the cloud sync service: in the foreground it asks the server's head (a
// small conditional request) and runs a cycle only when the head or the reference data
// changed; without a usable head it runs a full cycle every 30 s; in the background it only
// checks every 15 minutes whether a heartbeat is due.

#include "services/sync/cloud_sync_service.h"

#include <algorithm>

namespace tarlex {

using namespace std::chrono_literals;

namespace {

constexpr int64_t kTwoSecondsUs = 2000000;
constexpr int64_t kHalfSecondUs = 500000;

} // namespace

std::optional<Presence> CloudSyncService::presenceForPlan() const
{
    if (!headUsable())
        return std::nullopt;
    return m_presence;
}

void CloudSyncService::forgetHead()
{
    m_etag.reset();
    m_lastHead.reset();
    m_lastRef.reset();
    m_lastPulledRef.reset();
    m_trigger.reset();
    m_knownHead = 0;
    m_pulledThrough = 0;
}

void CloudSyncService::setPresence(const Presence& presence)
{
    const bool same = m_presence && *m_presence == presence;
    m_presence = presence;
    if (same)
        return;
    SyncStatus next = m_status;
    next.tier = headUsable() ? presence.tier : StoreTier::unknown;
    set(next);
    if (m_wait == Wait::idle && !cycleBusy())
        scheduleIdle();
}

void CloudSyncService::scheduleIdle()
{
    if (!m_running || m_disposed || revoked())
        return;
    if (!m_status.online && m_foreground)
        return;
    const IdlePlan plan = schedule::planIdle(m_foreground, headUsable(), presenceForPlan());
    std::weak_ptr<CloudSyncService> weak = weak_from_this();
    if (std::holds_alternative<Sleep>(plan)) {
        cancelMain();
        planHeartbeatCheck();
        return;
    }
    if (const auto* every = std::get_if<CycleEvery>(&plan)) {
        SyncDuration wait(0);
        if (m_lastCycleAt)
            wait = SyncDuration(std::max<int64_t>(0, every->every.count() - (nowUs() - *m_lastCycleAt)));
        setTimer(Wait::idle, wait, [weak] {
            if (const auto self = weak.lock())
                self->requestCycle(PullPolicy::always);
        });
        return;
    }
    m_headInterval = schedule::jitter(std::get<HeadEvery>(plan).every, draw());
    const int64_t baseline = m_headBaseline.value_or(nowUs());
    const SyncDuration wait(std::max<int64_t>(0, baseline + m_headInterval.count() - nowUs()));
    setTimer(Wait::idle, wait, [weak] {
        if (const auto self = weak.lock())
            self->headTick();
    });
}

void CloudSyncService::headTick()
{
    if (!m_running || !m_foreground || revoked() || !m_status.online)
        return;
    std::weak_ptr<CloudSyncService> weak = weak_from_this();
    auto again = [weak] {
        if (const auto self = weak.lock())
            self->headTick();
    };
    if (m_lastFastCheckAt && nowUs() - *m_lastFastCheckAt < kTwoSecondsUs) {
        setTimer(Wait::idle, SyncDuration(kTwoSecondsUs - (nowUs() - *m_lastFastCheckAt)), again);
        return;
    }
    if (m_headBaseline && nowUs() - *m_headBaseline < m_headInterval.count() - kHalfSecondUs) {
        setTimer(Wait::idle, SyncDuration(*m_headBaseline + m_headInterval.count() - nowUs()), again);
        return;
    }
    bool due = false;
    try {
        due = m_parts.engine->heartbeatDue();
    } catch (const std::exception&) {
        due = false;
    }
    if (due) {
        requestCycle(PullPolicy::always);
        return;
    }
    if (cycleBusy())
        return;
    if (m_headBusy) {
        setTimer(Wait::idle, 1s, again);
        return;
    }
    const int generation = m_generation;
    checkHead(HeadTrigger::regular, [weak, generation](HeadCheck check) {
        const auto self = weak.lock();
        if (self && check == HeadCheck::skipped && self->m_wait == Wait::none && self->m_running
            && generation == self->m_generation)
            self->scheduleIdle();
    });
}

void CloudSyncService::replanAfterCheck(int generation, bool always)
{
    if (generation != m_generation || !m_running || !m_foreground || m_wait == Wait::probe || cycleBusy())
        return;
    if (always || m_wait == Wait::none)
        scheduleIdle();
}

void CloudSyncService::checkHead(HeadTrigger trigger, std::function<void(HeadCheck)> done)
{
    auto answer = [&done](HeadCheck check) {
        if (done)
            done(check);
    };
    if (!m_running || m_disposed || revoked() || m_headUnsupported || !m_status.online) {
        answer(m_headUnsupported ? HeadCheck::unsupported : HeadCheck::skipped);
        return;
    }
    if (!m_foreground || cycleBusy() || m_headBusy || (trigger == HeadTrigger::fast && m_headFailing)) {
        answer(HeadCheck::skipped);
        return;
    }
    const int64_t now = nowUs();
    if (trigger == HeadTrigger::fast && m_lastRegularCheckAt && now - *m_lastRegularCheckAt < kTwoSecondsUs) {
        answer(HeadCheck::skipped);
        return;
    }
    if (trigger == HeadTrigger::fast)
        m_lastFastCheckAt = now;
    else
        m_lastRegularCheckAt = now;
    const bool regular
        = trigger == HeadTrigger::regular || !m_headBaseline || now - *m_headBaseline >= m_headInterval.count();
    m_headBusy = true;
    const bool replanAlways = trigger == HeadTrigger::regular;
    const int generation = m_generation;
    std::weak_ptr<CloudSyncService> weak = weak_from_this();
    m_parts.api->syncHead(
        m_etag, [weak, generation, regular, replanAlways, done](const DeviceApiAnswer<HeadAnswer>& result) {
            const auto self = weak.lock();
            auto reply = [&done](HeadCheck check) {
                if (done)
                    done(check);
            };
            if (!self) {
                reply(HeadCheck::skipped);
                return;
            }
            if (const auto* failure = std::get_if<DeviceApiException>(&result)) {
                if (generation != self->m_generation || !self->m_running) {
                    self->m_headBusy = false;
                    reply(HeadCheck::skipped);
                    return;
                }
                const HeadCheck outcome = self->headFailed(*failure);
                self->m_headBusy = false;
                if (generation == self->m_generation && self->m_running && self->m_foreground
                    && self->m_wait != Wait::probe && !self->cycleBusy() && self->m_wait == Wait::none)
                    self->scheduleIdle();
                reply(outcome);
                return;
            }
            if (generation != self->m_generation || !self->m_running || self->revoked()) {
                self->m_headBusy = false;
                self->replanAfterCheck(generation, replanAlways);
                reply(HeadCheck::skipped);
                return;
            }
            const HeadAnswer& head = std::get<HeadAnswer>(result);
            const bool wasFailing = self->m_headFailing;
            self->m_headFailures = 0;
            self->m_headFailing = false;
            bool wantsPull = false;
            bool replan = replanAlways;
            if (head.notModified) {
                wantsPull = !self->m_lastHead.has_value();
            } else {
                self->m_etag = head.etag;
                self->m_lastHead = head.head ? syncHeadOf(*head.head) : std::nullopt;
                self->m_lastRef = head.ref;
                const bool legacy = !head.ref || !head.presence;
                const bool legacyChanged = legacy != self->m_headLegacy;
                if (legacyChanged) {
                    self->m_headLegacy = legacy;
                    replan = true;
                }
                if (head.presence)
                    self->setPresence(*head.presence);
                else if (legacyChanged)
                    self->notify();
            }
            if (wasFailing)
                self->notify();
            if (regular)
                self->m_headBaseline = self->nowUs();
            if (!head.notModified && self->m_lastHead) {
                std::optional<QString> refHash;
                try {
                    refHash = self->m_parts.kv->refHash().get();
                } catch (const std::exception& error) {
                    self->report(QString::fromUtf8(error.what()));
                }
                wantsPull = schedule::headWantsPull(self->m_headLegacy ? std::nullopt : self->m_lastRef, refHash,
                    self->m_lastPulledRef, self->m_knownHead, self->cursorFloor(), *self->m_lastHead,
                    regular ? HeadTrigger::regular : HeadTrigger::fast);
            }
            if (wantsPull) {
                if (self->cycleBusy()) {
                    self->m_headBusy = false;
                    self->replanAfterCheck(generation, replan);
                    reply(HeadCheck::skipped);
                    return;
                }
                self->m_trigger = Trigger { self->m_lastHead.value_or(0), self->m_lastRef };
                self->requestCycle(PullPolicy::always);
                self->m_headBusy = false;
                reply(HeadCheck::triggered);
                return;
            }
            self->m_headBusy = false;
            self->replanAfterCheck(generation, replan);
            reply(HeadCheck::upToDate);
        });
}

HeadCheck CloudSyncService::headFailed(const DeviceApiException& failure)
{
    if (failure.status() == 404) {
        m_headUnsupported = true;
        notify();
        if (m_wait != Wait::probe && m_wait != Wait::retry)
            scheduleIdle();
        return HeadCheck::unsupported;
    }
    if (failure.kind() == DeviceApiErrorKind::revoked) {
        SyncReport report;
        report.failure = failure;
        apply(report);
        return HeadCheck::failed;
    }
    if (failure.kind() == DeviceApiErrorKind::network || failure.kind() == DeviceApiErrorKind::timeout) {
        SyncStatus next = m_status;
        next.online = false;
        set(next);
        schedule(ProbeThenRun { schedule::backoffFor(1) });
        return HeadCheck::failed;
    }
    ++m_headFailures;
    m_headFailing = true;
    notify();
    const std::optional<Presence> usable = presenceForPlan();
    if (usable && usable->tier != StoreTier::unknown) {
        SyncDuration wait = schedule::backoffFor(m_headFailures);
        if (failure.kind() == DeviceApiErrorKind::rateLimited && failure.retryAfter()
            && SyncDuration(*failure.retryAfter()) > wait)
            wait = *failure.retryAfter();
        if (m_wait != Wait::probe) {
            const bool fullCycle = m_headFailures > 2;
            std::weak_ptr<CloudSyncService> weak = weak_from_this();
            setTimer(Wait::retry, wait, [weak, fullCycle] {
                const auto self = weak.lock();
                if (!self)
                    return;
                if (fullCycle)
                    self->requestCycle(PullPolicy::always);
                else
                    self->checkHead(HeadTrigger::regular);
            });
        }
    }
    return HeadCheck::failed;
}

void CloudSyncService::planHeartbeatCheck()
{
    if (m_foreground || !m_running || revoked())
        return;
    if (!m_heartbeatCheckTimer)
        m_heartbeatCheckTimer = makeTimer();
    std::weak_ptr<CloudSyncService> weak = weak_from_this();
    m_heartbeatCheckTimer->start(900s, false, [weak] {
        if (const auto self = weak.lock())
            self->backgroundHeartbeat();
    });
}

void CloudSyncService::backgroundHeartbeat()
{
    if (m_foreground || !m_running || revoked())
        return;
    bool due = false;
    try {
        due = m_parts.engine->heartbeatDue();
    } catch (const std::exception&) {
        due = false;
    }
    if (m_foreground || !m_running)
        return;
    if (due)
        requestCycle(PullPolicy::ifForeign);
    planHeartbeatCheck();
}

SyncDuration CloudSyncService::fastPollInterval() const
{
    const std::optional<Presence> usable = presenceForPlan();
    if (usable) {
        if (const std::optional<SyncDuration> fast = schedule::clampFast(usable->fastSec))
            return *fast;
    }
    return 5s;
}

bool CloudSyncService::fastPollAllowed() const
{
    if (!m_running || m_disposed || revoked() || m_headUnsupported || !m_status.online || !m_foreground || m_headFailing
        || m_status.lastError)
        return false;
    return schedule::fastPollWanted(presenceForPlan(), true);
}

} // namespace tarlex
