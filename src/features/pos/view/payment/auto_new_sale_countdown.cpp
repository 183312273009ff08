/*
 * Counts down on a one-second timer and calls back when it reaches zero. Start works once: a
 * running timer or an earlier cancel turns it into a no-op, and nothing clears the cancelled flag.
 */
#include "features/pos/view/payment/auto_new_sale_countdown.h"

#include "app_state/timer/app_timer.h"

#include <chrono>

namespace tarlex::pos {

AutoNewSaleCountdown::AutoNewSaleCountdown(
    app_state::TimerFactory& timers, std::function<void()> onDone, QObject* parent)
    : QObject(parent)
    , m_timers(timers)
    , m_onDone(std::move(onDone))
{
}

AutoNewSaleCountdown::~AutoNewSaleCountdown() = default;

bool AutoNewSaleCountdown::running() const
{
    return m_timer && !m_cancelled;
}

void AutoNewSaleCountdown::start()
{
    if (m_cancelled || m_timer) {
        return;
    }
    m_timer = m_timers.createTimer();
    m_timer->start(std::chrono::seconds(1), true, [this] { tick(); });
}

void AutoNewSaleCountdown::tick()
{
    // A pause drops ticks while the timer runs on, so a count paused at 7 resumes at 7.
    if (m_paused || m_cancelled) {
        return;
    }
    --m_remaining;
    if (m_remaining > 0) {
        Q_EMIT changed();
        return;
    }
    m_remaining = 0;
    // Cancelling first stops the timer and announces the final zero before the callback runs.
    cancel();
    if (m_onDone) {
        m_onDone();
    }
}

void AutoNewSaleCountdown::cancel()
{
    m_cancelled = true;
    // Stopped but kept: cancel may run inside the timer's own callback.
    if (m_timer) {
        m_timer->stop();
    }
    Q_EMIT changed();
}

void AutoNewSaleCountdown::setPaused(bool paused)
{
    if (paused == m_paused) {
        return;
    }
    m_paused = paused;
    Q_EMIT changed();
}

} // namespace tarlex::pos
