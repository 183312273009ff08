/*
 * Adds an offset to the wall time and discards it once wall and monotonic time drift apart.
 * Adopting an offset records both readings as a reference, and each public read first compares the
 * present readings with it. Const readers can therefore change state and run the drop callback.
 */
#include "core/time/app_clock.h"

#include <cstdlib>

namespace tarlex {

AppClock::AppClock()
    : m_ownStopwatch(std::make_unique<Stopwatch>())
    , m_wall(&systemClock())
    , m_elapsed(m_ownStopwatch.get())
{
}

AppClock::AppClock(const Clock& wall, const MonotonicClock& elapsed)
    : m_wall(&wall)
    , m_elapsed(&elapsed)
{
}

int64_t AppClock::nowMillis() const
{
    const int64_t offset = offsetMs();
    return m_wall->nowMillis() + offset;
}

int64_t AppClock::offsetMs() const
{
    dropIfWallClockJumped();
    return m_offsetMs;
}

bool AppClock::hasServerTime() const
{
    dropIfWallClockJumped();
    return m_hasServerTime;
}

void AppClock::adoptServerOffset(int64_t offsetMs)
{
    adopt(offsetMs, true);
}

void AppClock::adoptStoredOffset(std::optional<int64_t> offsetMs)
{
    if (!offsetMs) {
        clearOffset();
        return;
    }
    adopt(*offsetMs, false);
}

void AppClock::clearOffset()
{
    m_offsetMs = 0;
    m_hasServerTime = false;
    m_reference.reset();
}

bool AppClock::storedOffsetUsable(int64_t nowMillis, int64_t measuredMillis)
{
    const int64_t age = nowMillis - measuredMillis;
    return age >= -maxJumpMs && age <= 86400000;
}

bool AppClock::storedOffsetUsable(const QDateTime& now, const QDateTime& measured)
{
    return storedOffsetUsable(now.toMSecsSinceEpoch(), measured.toMSecsSinceEpoch());
}

void AppClock::adopt(int64_t offsetMs, bool fromServer)
{
    m_offsetMs = offsetMs;
    m_hasServerTime = fromServer;
    m_reference = Reference { monotonicMs(), m_wall->nowMillis() };
}

void AppClock::dropIfWallClockJumped() const
{
    if (!m_reference)
        return;
    const int64_t wallNow = m_wall->nowMillis();
    const int64_t monoNow = monotonicMs();
    // If the wall advances 200000 ms while the stopwatch advances 50000 ms, the divergence is
    // 150000 and the offset goes; exactly 120000 keeps it.
    const int64_t divergence = (wallNow - m_reference->wallMs) - (monoNow - m_reference->monotonicMs);
    if (std::llabs(divergence) <= maxJumpMs)
        return;
    // Cleared before the callback runs, so a callback that reads this clock finds no reference and
    // does not re-enter the drop.
    m_offsetMs = 0;
    m_hasServerTime = false;
    m_reference.reset();
    if (m_onOffsetDropped)
        m_onOffsetDropped();
}

} // namespace tarlex
