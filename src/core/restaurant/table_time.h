#pragma once

#include <QDateTime>
#include <QString>

#include <cstdint>
#include <optional>

// How the time since a table was opened is shown.
namespace tarlex::table_time {

enum class OpenSinceKind { minutes, time, day };

// Whole minutes from `from` to `to`, truncated, limited to 0 .. 2^31.
int64_t minutesSince(const QDateTime& from, const QDateTime& to);

// minutes: same store day and under 90 minutes; time: same store day; day: otherwise.
OpenSinceKind openSinceKind(const QDateTime& openedAt, const QDateTime& now, const std::optional<QString>& timeZone);

// "14:05" on the same store day as now, else the short day first ("06.03 14:05").
QString dayAwareTime(
    const QDateTime& at, const QDateTime& now, const QString& locale, const std::optional<QString>& timeZone);

} // namespace tarlex::table_time
