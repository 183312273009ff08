#include "services/sync/cloud_sync_schedule.h"

#include <algorithm>

namespace tarlex {

using namespace std::chrono_literals;

namespace {

constexpr int64_t kScheduleUsPerSecond = 1000000;
// Nudges coalesce into one cycle 2 s after the last; a till that keeps selling still gets a
// cycle at the latest this long after the first nudge it waits on.
constexpr int64_t kNudgeQuietUs = 2 * kScheduleUsPerSecond;
constexpr int64_t kNudgeLongestUs = 30 * kScheduleUsPerSecond;
// A nudge while probing asks the server again, at most this often.
constexpr int64_t kNudgeProbeGapUs = 15 * kScheduleUsPerSecond;

} // namespace

CloudSyncSchedule::CloudSyncSchedule(CloudSyncCore& core, CloudSyncCycles& cycles)
    : m_core(core)
    , m_cycles(cycles)
{
}

std::function<void()> CloudSyncSchedule::held(std::function<void()> action) const
{
    return [hold = m_core.hold(), action = std::move(action)] {
        if (const auto alive = hold.lock())
            action();
    };
}

void CloudSyncSchedule::wait(SyncWait kind, SyncDuration delay, std::function<void()> action)
{
    cancel();
    if (!m_mainTimer)
        m_mainTimer = m_core.makeTimer();
    m_wait = kind;
    const uint64_t token = ++m_mainToken;
    m_mainTimer->start(syncTimerDelay(delay), false, held([this, token, action = std::move(action)] {
        if (token != m_mainToken)
            return;
        m_wait = SyncWait::none;
        action();
    }));
}

void CloudSyncSchedule::cancel()
{
    ++m_mainToken;
    if (m_mainTimer)
        m_mainTimer->stop();
    m_wait = SyncWait::none;
}

void CloudSyncSchedule::cancelAll()
{
    cancel();
    stopNudge();
    if (m_connectivityTimer)
        m_connectivityTimer->stop();
}

void CloudSyncSchedule::stopNudge()
{
    if (m_nudgeTimer)
        m_nudgeTimer->stop();
    m_firstNudgeAt.reset();
}

void CloudSyncSchedule::clear()
{
    m_cycleFailures = 0;
    m_probeStep = 0;
}

void CloudSyncSchedule::plan(const SyncPlan& plan)
{
    if (const auto* run = std::get_if<RunAfter>(&plan)) {
        m_runAt = m_core.nowUs() + run->delay.count();
        wait(SyncWait::retry, run->delay, [this] { m_cycles.requestCycle(PullPolicy::always); });
        return;
    }
    if (const auto* probe = std::get_if<ProbeThenRun>(&plan)) {
        m_runAt = m_core.nowUs() + probe->delay.count();
        m_probeStep = 0;
        wait(SyncWait::probe, probeWait(), [this] { this->probe(); });
        return;
    }
    cancel();
}

void CloudSyncSchedule::unreachable()
{
    SyncStatus next = m_core.status();
    next.online = false;
    m_core.set(next);
    plan(ProbeThenRun { schedule::backoffFor(1) });
}

void CloudSyncSchedule::retryAfter(const DeviceApiException& failure)
{
    if (m_core.run().foreground) {
        plan(schedule::planAfter(failure, m_cycleFailures));
        return;
    }
    cancel();
    if (m_core.pendingNow() > 0) {
        wait(SyncWait::retry, schedule::backoffFor(m_cycleFailures), [this] {
            if (m_core.pendingNow() > 0)
                m_cycles.requestCycle(PullPolicy::ifForeign);
        });
    }
}

// -- probing --------------------------------------------------------------------------------

SyncDuration CloudSyncSchedule::probeWait()
{
    return schedule::jitter(schedule::probeAfter(m_probeStep, m_core.pendingNow() > 0), m_core.draw());
}

void CloudSyncSchedule::probe()
{
    if (m_wait == SyncWait::probe)
        cancel();
    m_lastProbeAt = m_core.nowUs();
    const int generation = m_core.run().generation;
    m_core.parts().api->health([hold = m_core.hold(), this, generation](bool reachable) {
        const auto alive = hold.lock();
        if (!alive || !m_core.current(generation) || m_core.revoked() || !m_core.run().foreground)
            return;
        if (reachable) {
            SyncStatus next = m_core.status();
            next.online = true;
            m_core.set(next);
            if (m_probeStep == 0) {
                const SyncDuration rest(std::max<int64_t>(0, m_runAt - m_core.nowUs()));
                wait(SyncWait::retry, rest, [this] { m_cycles.requestCycle(PullPolicy::always); });
            } else {
                m_probeStep = 0;
                m_cycleFailures = 0;
                m_cycles.requestCycle(PullPolicy::always);
            }
            return;
        }
        ++m_probeStep;
        SyncStatus next = m_core.status();
        next.online = false;
        m_core.set(next);
        wait(SyncWait::probe, probeWait(), [this] { probe(); });
    });
}

void CloudSyncSchedule::probeNow()
{
    if (m_wait == SyncWait::probe)
        cancel();
    if (m_probeStep == 0)
        m_probeStep = 1;
    probe();
}

// -- nudges and the network -----------------------------------------------------------------

void CloudSyncSchedule::nudge(std::function<void()> due)
{
    if (m_core.status().online || m_wait != SyncWait::probe) {
        if (!m_nudgeTimer)
            m_nudgeTimer = m_core.makeTimer();
        const int64_t now = m_core.nowUs();
        if (!m_firstNudgeAt)
            m_firstNudgeAt = now;
        const int64_t rest = std::clamp<int64_t>(*m_firstNudgeAt + kNudgeLongestUs - now, 0, kNudgeQuietUs);
        m_nudgeTimer->start(syncTimerDelay(SyncDuration(rest)), false, held([this, due = std::move(due)] {
            m_firstNudgeAt.reset();
            if (!m_core.run().running || m_core.revoked())
                return;
            due();
        }));
        return;
    }
    if (m_core.run().foreground && (!m_lastProbeAt || m_core.nowUs() - *m_lastProbeAt >= kNudgeProbeGapUs))
        probeNow();
}

void CloudSyncSchedule::connectivityChanged(bool connected)
{
    const CloudSyncRun& run = m_core.run();
    if (!run.running || run.disposed || m_core.revoked() || !connected || m_core.status().online)
        return;
    if (!m_connectivityTimer)
        m_connectivityTimer = m_core.makeTimer();
    m_connectivityTimer->start(1000ms, false, held([this] {
        if (m_core.run().running && !m_core.status().online && m_core.run().foreground)
            probeNow();
    }));
}

} // namespace tarlex
