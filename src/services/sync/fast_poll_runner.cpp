/*
 * Repeats the head check with a timer: update() arms it, tick() sends the check, and the answer
 * leads back to update(). Changes of holders, foreground and service status pass through update()
 * as well, so it is the one place where polling begins or pauses.
 */
#include "services/sync/fast_poll_runner.h"

namespace tarlex {

using namespace std::chrono_literals;

FastPollRunner::FastPollRunner(Inputs inputs, std::shared_ptr<app_state::TimerFactory> timers)
    : m_inputs(std::move(inputs))
    , m_timers(std::move(timers))
    , m_timer(m_timers->createTimer())
{
}

std::shared_ptr<FastPollRunner> FastPollRunner::over(
    const std::shared_ptr<CloudSyncService>& service, std::shared_ptr<app_state::TimerFactory> timers)
{
    // The inputs hold the service weakly, so the runner does not keep it alive; once it is gone,
    // polling is not allowed and a check answers as skipped.
    std::weak_ptr<CloudSyncService> weak = service;
    Inputs inputs;
    inputs.allowed = [weak] {
        const auto sync = weak.lock();
        return sync && sync->head().fastPollAllowed();
    };
    inputs.check = [weak](std::function<void(HeadCheck)> done) {
        if (const auto sync = weak.lock())
            sync->head().check(HeadTrigger::fast, std::move(done));
        else
            done(HeadCheck::skipped);
    };
    inputs.interval = [weak]() -> SyncDuration {
        const auto sync = weak.lock();
        return sync ? sync->head().fastPollInterval() : SyncDuration(5s);
    };
    auto runner = std::make_shared<FastPollRunner>(std::move(inputs), std::move(timers));
    std::weak_ptr<FastPollRunner> weakRunner = runner;
    // The listener is called at once with the current status, so update() runs before this
    // function returns; with no holders yet it arms nothing.
    const int id = service->watch([weakRunner](const SyncStatus&) {
        if (const auto r = weakRunner.lock())
            r->update();
    });
    runner->m_unwatch = [weak, id] {
        if (const auto sync = weak.lock())
            sync->unwatch(id);
    };
    return runner;
}

FastPollRunner::~FastPollRunner()
{
    dispose();
}

bool FastPollRunner::armed() const
{
    return m_timer && m_timer->isActive();
}

bool FastPollRunner::wanted() const
{
    if (m_disposed || m_unsupported || m_holders < 1 || !m_foreground)
        return false;
    try {
        return m_inputs.allowed && m_inputs.allowed();
    } catch (...) {
        return false;
    }
}

SyncDuration FastPollRunner::every() const
{
    try {
        return m_inputs.interval ? m_inputs.interval() : SyncDuration(5s);
    } catch (...) {
        return 5s;
    }
}

void FastPollRunner::update()
{
    if (!m_timer)
        return;
    if (!wanted()) {
        m_timer->stop();
        return;
    }
    // A status published during the wait does not restart the interval, and one published during a
    // check does not start a second check.
    if (m_timer->isActive() || m_ticking)
        return;
    const int64_t us = every().count();
    std::weak_ptr<FastPollRunner> weak = weak_from_this();
    // Rounds up to whole milliseconds, so the wait is never shorter than asked: 3000001 becomes
    // 3001 ms.
    m_timer->start(std::chrono::milliseconds((us + 999) / 1000), false, [weak] {
        if (const auto runner = weak.lock())
            runner->tick();
    });
}

void FastPollRunner::tick()
{
    // The conditions may have changed since the timer was armed. Returning here arms nothing; the
    // next update() takes polling up again.
    if (!wanted())
        return;
    // Set before the check is sent, because the answer may come within the call, as it does when
    // the service is gone; set afterwards, the flag would stay true and block update().
    m_ticking = true;
    std::weak_ptr<FastPollRunner> weak = weak_from_this();
    auto answered = [weak](HeadCheck check) {
        const auto runner = weak.lock();
        if (!runner)
            return;
        runner->m_ticking = false;
        if (check == HeadCheck::unsupported)
            runner->m_unsupported = true;
        runner->update();
    };
    try {
        m_inputs.check(answered);
    } catch (...) {
        // A check that throws counts as answered, so the flag is cleared and the next wait begins.
        answered(HeadCheck::failed);
    }
}

void FastPollRunner::setHolders(int holders)
{
    m_holders = std::max(0, holders);
    update();
}

void FastPollRunner::setForeground(bool foreground)
{
    m_foreground = foreground;
    update();
}

void FastPollRunner::dispose()
{
    if (m_disposed)
        return;
    // Set first: from here wanted() is false, so a late answer or status cannot arm the timer
    // again.
    m_disposed = true;
    if (m_timer)
        m_timer->stop();
    if (m_unwatch)
        std::exchange(m_unwatch, nullptr)();
}

} // namespace tarlex
