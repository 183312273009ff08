/*
 * Converts between dates and day counts with integer arithmetic alone, and derives month lengths,
 * weekdays and date text from them. Both directions work in 400-year eras of 146097 days and count
 * years from 1 March, which puts the leap day at the end of a year.
 */
#include "core/domain/calendar_days.h"

namespace tarlex::calendar_days {

int64_t floorDiv(int64_t a, int64_t b)
{
    // Division truncates towards zero, so a remainder with differing signs needs one less: -1 / 12
    // is 0, but the floor is -1. b must not be 0.
    const int64_t q = a / b;
    return (a % b != 0 && ((a < 0) != (b < 0))) ? q - 1 : q;
}

int64_t daysOf(int64_t year, int64_t month, int64_t day)
{
    // Bring the month into 1..12 first, then count days in the era-based way.
    const int64_t m0 = month - 1;
    int64_t y = year + floorDiv(m0, 12);
    const int64_t m = m0 - floorDiv(m0, 12) * 12 + 1;
    // January and February belong to the March-based year that began before them.
    y -= m <= 2 ? 1 : 0;
    const int64_t era = floorDiv(y, 400);
    const int64_t yoe = y - era * 400;
    const int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5;
    const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    // For 1970-01-01 the era is 4, yoe 369, doy 306 and doe 135080, so 584388 + 135080 - 719468
    // gives 0. The day is added last, so values outside the month roll over.
    return era * 146097 + doe - 719468 + (day - 1);
}

Ymd ymdOf(int64_t days)
{
    const int64_t z = days + 719468;
    const int64_t era = floorDiv(z, 146097);
    const int64_t doe = z - era * 146097;
    // The corrections take out leap days: doe 1460, the last day of a four-year cycle, gives year
    // 3 instead of 4.
    const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const int64_t mp = (5 * doy + 2) / 153;
    const int64_t d = doy - (153 * mp + 2) / 5 + 1;
    const int64_t m = mp < 10 ? mp + 3 : mp - 9;
    return {yoe + era * 400 + (m <= 2 ? 1 : 0), m, d};
}

int64_t daysInMonth(int64_t year, int64_t month)
{
    return daysOf(year, month + 1, 1) - daysOf(year, month, 1);
}

int isoWeekdayOf(int64_t days)
{
    // 1970-01-01 was a Thursday.
    const int64_t r = days - floorDiv(days + 3, 7) * 7 + 3;
    return static_cast<int>(r) + 1;
}

QString dayKeyText(const Ymd& date)
{
    const QString year = date.year < 0 ? QLatin1Char('-') + QString::number(-date.year).rightJustified(4, QLatin1Char('0'))
                                       : QString::number(date.year).rightJustified(4, QLatin1Char('0'));
    return QStringLiteral("%1-%2-%3")
        .arg(year, QString::number(date.month).rightJustified(2, QLatin1Char('0')),
             QString::number(date.day).rightJustified(2, QLatin1Char('0')));
}

} // namespace tarlex::calendar_days
