/*
 * Decides in the idle phase when to ask the server's head and whether its answer calls for a pull.
 * scheduleIdle() arms the shared timer, tick() holds back early or colliding checks, and check()
 * sends the request, whose callback goes to answered() or failed(). From there it can go on to a
 * cycle, a retry or another idle wait. m_baseline is the moment from which the next regular check
 * counts, and m_busy allows one request at a time. Answers from an older generation change nothing
 * but m_busy.
 */
#include "services/sync/cloud_sync_head.h"

#include "data/repositories/sync_progress.h"
#include "services/sync/cloud_sync_heartbeat.h"
#include "services/sync/cloud_sync_pull.h"
#include "services/sync/cloud_sync_schedule.h"

#include <algorithm>

namespace tarlex {

using namespace std::chrono_literals;

namespace {

constexpr int64_t kHeadTwoSecondsUs = 2000000;
constexpr int64_t kHeadHalfSecondUs = 500000;

} // namespace

CloudSyncHead::CloudSyncHead(CloudSyncCore& core, CloudSyncCycles& cycles, CloudSyncSchedule& schedule,
    CloudSyncPull& pull, CloudSyncHeartbeat& heartbeat)
    : m_core(core)
    , m_cycles(cycles)
    , m_schedule(schedule)
    , m_pull(pull)
    , m_heartbeat(heartbeat)
{
}

std::optional<Presence> CloudSyncHead::presenceForPlan() const
{
    if (!usable())
        return std::nullopt;
    return m_presence;
}

void CloudSyncHead::reset()
{
    // m_busy stays as it is: a request still under way clears it when its answer arrives, even in
    // a newer generation.
    m_failures = 0;
    m_failing = m_unsupported = m_legacy = false;
    m_presence.reset();
    m_lastFastCheckAt.reset();
    m_lastRegularCheckAt.reset();
    m_baseline.reset();
}

void CloudSyncHead::forget()
{
    m_etag.reset();
    m_lastHead.reset();
    m_lastRef.reset();
    m_pull.forget();
}

void CloudSyncHead::cleanCycle()
{
    if (m_failing && !usable()) {
        m_failing = false;
        m_core.notify();
    }
}

void CloudSyncHead::setPresence(const Presence& presence)
{
    const bool same = m_presence && *m_presence == presence;
    m_presence = presence;
    if (same)
        return;
    SyncStatus next = m_core.status();
    // m_legacy must be up to date before this point, because usable() decides whether the tier is
    // shown or published as unknown.
    next.tier = usable() ? presence.tier : StoreTier::unknown;
    m_core.set(next);
    // Only a running idle wait is replaced; a probe or retry keeps its own time.
    if (m_schedule.waiting() == SyncWait::idle && !m_cycles.cycleBusy())
        scheduleIdle();
}

void CloudSyncHead::scheduleIdle()
{
    const CloudSyncRun& run = m_core.run();
    if (!run.running || run.disposed || m_core.revoked())
        return;
    if (!m_core.status().online && run.foreground)
        return;
    const IdlePlan plan = schedule::planIdle(run.foreground, usable(), presenceForPlan());
    if (std::holds_alternative<Sleep>(plan)) {
        m_schedule.cancel();
        m_heartbeat.planCheck();
        return;
    }
    if (const auto* every = std::get_if<CycleEvery>(&plan)) {
        // Counted from the last cycle: with 30 s between cycles and the last one 10 s ago, the
        // wait is 20 s; an overdue cycle gets a wait of 0.
        SyncDuration wait(0);
        if (const std::optional<int64_t> last = m_pull.lastCycleAt())
            wait = SyncDuration(std::max<int64_t>(0, every->every.count() - (m_core.nowUs() - *last)));
        m_schedule.wait(SyncWait::idle, wait, [this] { m_cycles.requestCycle(PullPolicy::always); });
        return;
    }
    // The jittered interval is kept, since tick() and check() measure against it too. A baseline
    // 12 s old and an interval of 30 s leave 18 s; without a baseline the full interval is waited.
    m_interval = schedule::jitter(std::get<HeadEvery>(plan).every, m_core.draw());
    const int64_t baseline = m_baseline.value_or(m_core.nowUs());
    const SyncDuration wait(std::max<int64_t>(0, baseline + m_interval.count() - m_core.nowUs()));
    m_schedule.wait(SyncWait::idle, wait, [this] { tick(); });
}

void CloudSyncHead::tick()
{
    if (!m_core.run().running || !m_core.run().foreground || m_core.revoked() || !m_core.status().online)
        return;
    auto again = [this] { tick(); };
    const int64_t now = m_core.nowUs();
    // Keeps 2 s between a fast check and the regular one: 0.5 s after a fast check the tick moves
    // back by 1.5 s.
    if (m_lastFastCheckAt && now - *m_lastFastCheckAt < kHeadTwoSecondsUs) {
        m_schedule.wait(SyncWait::idle, SyncDuration(kHeadTwoSecondsUs - (now - *m_lastFastCheckAt)), again);
        return;
    }
    // A fast check or a cycle may have moved the baseline since the timer was set. Half a second
    // of slack lets a slightly early tick pass: with an interval of 30 s, it goes ahead from 29.5
    // s on.
    if (m_baseline && now - *m_baseline < m_interval.count() - kHeadHalfSecondUs) {
        m_schedule.wait(SyncWait::idle, SyncDuration(*m_baseline + m_interval.count() - now), again);
        return;
    }
    if (m_heartbeat.due()) {
        m_cycles.requestCycle(PullPolicy::always);
        return;
    }
    if (m_cycles.cycleBusy())
        return;
    if (m_busy) {
        m_schedule.wait(SyncWait::idle, 1s, again);
        return;
    }
    recheck();
}

void CloudSyncHead::recheck()
{
    const int generation = m_core.run().generation;
    check(HeadTrigger::regular, [hold = m_core.hold(), this, generation](HeadCheck check) {
        const auto alive = hold.lock();
        // A skipped check arms no wait of its own, so without this the idle loop could end here.
        if (alive && check == HeadCheck::skipped && m_schedule.waiting() == SyncWait::none
            && m_core.current(generation))
            scheduleIdle();
    });
}

void CloudSyncHead::replanAfterCheck(int generation, bool always)
{
    if (!m_core.current(generation) || !m_core.run().foreground || m_schedule.waiting() == SyncWait::probe
        || m_cycles.cycleBusy())
        return;
    // A fast check leaves a wait that is already set alone; a regular one, or a change between
    // legacy and full answers, sets it anew.
    if (always || m_schedule.waiting() == SyncWait::none)
        scheduleIdle();
}

void CloudSyncHead::check(HeadTrigger trigger, std::function<void(HeadCheck)> done)
{
    auto answer = [&done](HeadCheck check) {
        if (done)
            done(check);
    };
    const CloudSyncRun& run = m_core.run();
    if (!run.running || run.disposed || m_core.revoked() || m_unsupported || !m_core.status().online) {
        answer(m_unsupported ? HeadCheck::unsupported : HeadCheck::skipped);
        return;
    }
    if (!run.foreground || m_cycles.cycleBusy() || m_busy || (trigger == HeadTrigger::fast && m_failing)) {
        answer(HeadCheck::skipped);
        return;
    }
    const int64_t now = m_core.nowUs();
    if (trigger == HeadTrigger::fast && m_lastRegularCheckAt && now - *m_lastRegularCheckAt < kHeadTwoSecondsUs) {
        answer(HeadCheck::skipped);
        return;
    }
    if (trigger == HeadTrigger::fast)
        m_lastFastCheckAt = now;
    else
        m_lastRegularCheckAt = now;
    // A fast check counts as a regular one when no baseline exists or the interval has passed; its
    // success then moves the baseline, so the next regular check is due a full interval later.
    const bool regular = trigger == HeadTrigger::regular || !m_baseline || now - *m_baseline >= m_interval.count();
    m_busy = true;
    const bool replanAlways = trigger == HeadTrigger::regular;
    const int generation = run.generation;
    m_core.parts().api->syncHead(m_etag,
        [hold = m_core.hold(), this, generation, regular, replanAlways, done](
            const DeviceApiAnswer<HeadAnswer>& result) {
            // Members may be touched only while this lock is held; `done` is a copy of its own, so
            // it can be answered even after the service is gone.
            const auto alive = hold.lock();
            auto reply = [&done](HeadCheck check) {
                if (done)
                    done(check);
            };
            if (!alive) {
                reply(HeadCheck::skipped);
                return;
            }
            if (const auto* failure = std::get_if<DeviceApiException>(&result)) {
                if (!m_core.current(generation)) {
                    m_busy = false;
                    reply(HeadCheck::skipped);
                    return;
                }
                const HeadCheck outcome = failed(*failure);
                m_busy = false;
                // failed() can arm a wait or pass on a revocation, so the state is read again; a
                // wait already set is kept.
                if (m_core.current(generation) && m_core.run().foreground && m_schedule.waiting() != SyncWait::probe
                    && !m_cycles.cycleBusy() && m_schedule.waiting() == SyncWait::none)
                    scheduleIdle();
                reply(outcome);
                return;
            }
            if (!m_core.current(generation) || m_core.revoked()) {
                m_busy = false;
                replanAfterCheck(generation, replanAlways);
                reply(HeadCheck::skipped);
                return;
            }
            answered(std::get<HeadAnswer>(result), generation, regular, replanAlways, done);
        });
}

void CloudSyncHead::answered(
    const HeadAnswer& head, int generation, bool regular, bool replanAlways, std::function<void(HeadCheck)> done)
{
    auto reply = [&done](HeadCheck check) {
        if (done)
            done(check);
    };
    const bool wasFailing = m_failing;
    m_failures = 0;
    m_failing = false;
    bool wantsPull = false;
    bool replan = replanAlways;
    if (head.notModified) {
        // Unchanged, but no head is remembered, so there is nothing to compare with: pull.
        wantsPull = !m_lastHead.has_value();
    } else {
        // The etag is stored together with the head it belongs to; a later not-modified answer
        // refers to these values.
        m_etag = head.etag;
        m_lastHead = head.head ? syncHeadOf(*head.head) : std::nullopt;
        m_lastRef = head.ref;
        // An answer lacking the reference or the presence makes the head unusable for plans, so a
        // switch either way needs a new idle plan.
        const bool legacy = !head.ref || !head.presence;
        const bool legacyChanged = legacy != m_legacy;
        if (legacyChanged) {
            m_legacy = legacy;
            replan = true;
        }
        if (head.presence)
            setPresence(*head.presence);
        else if (legacyChanged)
            m_core.notify();
    }
    if (wasFailing)
        m_core.notify();
    if (regular)
        m_baseline = m_core.nowUs();
    if (!head.notModified && m_lastHead) {
        std::optional<QString> refHash;
        try {
            refHash = m_core.parts().kv->syncProgress().refHash().get();
        } catch (const std::exception& error) {
            m_core.report(error);
        }
        wantsPull = schedule::headWantsPull(m_legacy ? std::nullopt : m_lastRef, refHash, m_pull.lastPulledRef(),
            m_pull.knownHead(), m_pull.cursorFloor(), *m_lastHead, regular ? HeadTrigger::regular : HeadTrigger::fast);
    }
    if (wantsPull) {
        if (m_cycles.cycleBusy()) {
            m_busy = false;
            replanAfterCheck(generation, replan);
            reply(HeadCheck::skipped);
            return;
        }
        // The target is set before the cycle is asked for, so that the cycle can find it. Head 0
        // is used when the server gave no head.
        m_pull.aim(PullTarget { m_lastHead.value_or(0), m_lastRef });
        m_cycles.requestCycle(PullPolicy::always);
        m_busy = false;
        reply(HeadCheck::triggered);
        return;
    }
    m_busy = false;
    replanAfterCheck(generation, replan);
    reply(HeadCheck::upToDate);
}

HeadCheck CloudSyncHead::failed(const DeviceApiException& failure)
{
    if (failure.status() == 404) {
        // Stays until reset(): check() answers unsupported from now on without sending a request.
        m_unsupported = true;
        m_core.notify();
        if (m_schedule.waiting() != SyncWait::probe && m_schedule.waiting() != SyncWait::retry)
            scheduleIdle();
        return HeadCheck::unsupported;
    }
    if (failure.kind() == DeviceApiErrorKind::revoked) {
        SyncReport report;
        report.failure = failure;
        m_cycles.apply(report);
        return HeadCheck::failed;
    }
    if (syncServerUnreachable(failure.kind())) {
        m_schedule.unreachable();
        return HeadCheck::failed;
    }
    ++m_failures;
    m_failing = true;
    m_core.notify();
    const std::optional<Presence> usablePresence = presenceForPlan();
    // Without a usable presence or a known tier no retry is set here, and the callback in check()
    // falls back to the idle wait.
    if (usablePresence && usablePresence->tier != StoreTier::unknown) {
        SyncDuration wait = schedule::backoffFor(m_failures);
        // For a rate limit the longer wait wins: a backoff of 4 s and a server request for 10 s
        // give 10 s.
        if (failure.kind() == DeviceApiErrorKind::rateLimited && failure.retryAfter()
            && SyncDuration(*failure.retryAfter()) > wait)
            wait = *failure.retryAfter();
        if (m_schedule.waiting() != SyncWait::probe) {
            // The first two failures in a row repeat the head check; the third and later ones run
            // a full cycle.
            const bool fullCycle = m_failures > 2;
            m_schedule.wait(SyncWait::retry, wait, [this, fullCycle] {
                if (fullCycle)
                    m_cycles.requestCycle(PullPolicy::always);
                else
                    check(HeadTrigger::regular);
            });
        }
    }
    return HeadCheck::failed;
}

SyncDuration CloudSyncHead::fastPollInterval() const
{
    // clampFast() may give nothing; then the 5 s apply, as they do without a presence.
    if (const std::optional<Presence> usablePresence = presenceForPlan()) {
        if (const std::optional<SyncDuration> fast = schedule::clampFast(usablePresence->fastSec))
            return *fast;
    }
    return 5s;
}

bool CloudSyncHead::fastPollAllowed() const
{
    const CloudSyncRun& run = m_core.run();
    if (!run.running || run.disposed || m_core.revoked() || m_unsupported || !m_core.status().online || !run.foreground
        || m_failing || m_core.status().lastError)
        return false;
    return schedule::fastPollWanted(presenceForPlan(), true);
}

} // namespace tarlex
