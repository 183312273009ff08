/*
 * Keeps one count of Unix milliseconds that set replaces and advance shifts; a QDateTime is
 * converted on entry, so its time zone has no effect on later reads.
 */
#include "support/fake_clock.h"

namespace tarlex {

FakeClock::FakeClock(int64_t unixMillis)
    : m_millis(unixMillis)
{
}

FakeClock::FakeClock(const QDateTime& time)
    : m_millis(time.toMSecsSinceEpoch())
{
}

int64_t FakeClock::nowMillis() const
{
    return m_millis;
}

void FakeClock::set(int64_t unixMillis)
{
    m_millis = unixMillis;
}

void FakeClock::set(const QDateTime& time)
{
    m_millis = time.toMSecsSinceEpoch();
}

void FakeClock::advance(std::chrono::milliseconds step)
{
    m_millis += step.count();
}

} // namespace tarlex
