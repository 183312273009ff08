/*
 * Decides whether an opening time is shown as elapsed minutes, a clock time or a day, and writes
 * times with the day added when needed; both compare days by storeDayKey.
 */
#include "core/restaurant/table_time.h"

#include "core/format/datetime.h"

#include <algorithm>

namespace tarlex::table_time {

namespace {

constexpr int64_t kMaxMinutes = int64_t { 1 } << 31;
constexpr int64_t kShowMinutesBelow = 90;

} // namespace

int64_t minutesSince(const QDateTime& from, const QDateTime& to)
{
    const int64_t minutes = from.msecsTo(to) / 60'000;
    return std::clamp<int64_t>(minutes, 0, kMaxMinutes);
}

OpenSinceKind openSinceKind(const QDateTime& openedAt, const QDateTime& now, const std::optional<QString>& timeZone)
{
    // The day is compared before the minutes, so a bill opened at 23:50 counts as day at 00:10,
    // after only 20 minutes.
    if (storeDayKey(openedAt, timeZone) != storeDayKey(now, timeZone))
        return OpenSinceKind::day;
    return minutesSince(openedAt, now) < kShowMinutesBelow ? OpenSinceKind::minutes : OpenSinceKind::time;
}

QString dayAwareTime(
    const QDateTime& at, const QDateTime& now, const QString& locale, const std::optional<QString>& timeZone)
{
    const QString time = formatTime(at, timeZone);
    if (storeDayKey(at, timeZone) == storeDayKey(now, timeZone))
        return time;
    return formatDayShort(at, locale, timeZone) + QLatin1Char(' ') + time;
}

} // namespace tarlex::table_time
