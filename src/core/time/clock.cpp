/*
 * Supplies the system-backed time readings, with UTC as the fallback zone.
 */
#include "core/time/clock.h"

#include <QTimeZone>

namespace tarlex {

QDateTime Clock::now() const
{
    return QDateTime::fromMSecsSinceEpoch(nowMillis(), QTimeZone::utc());
}

int64_t SystemClock::nowMillis() const
{
    return QDateTime::currentMSecsSinceEpoch();
}

QTimeZone machineTimeZone()
{
    const QTimeZone system = QTimeZone::systemTimeZone();
    return system.isValid() ? system : QTimeZone::utc();
}

const Clock& systemClock()
{
    // Built once on first use, even with concurrent callers, so every caller shares one instance.
    static const SystemClock clock;
    return clock;
}

} // namespace tarlex
