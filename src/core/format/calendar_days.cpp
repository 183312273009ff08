/*
 * Offers the calendar functions by forwarding the date arithmetic to the civil namespace, so both
 * count the same days. Month lengths and date text are worked out here.
 */
#include "core/format/calendar_days.h"

#include "core/format/civil_time.h"

namespace tarlex::calendar_days {

int64_t floorDiv(int64_t a, int64_t b)
{
    return civil::floorDiv(a, b);
}

int64_t daysOf(int64_t year, int64_t month, int64_t day)
{
    return civil::daysFromCivil(year, month, day);
}

Ymd ymdOf(int64_t days)
{
    const civil::Date date = civil::civilFromDays(days);
    return { date.year, date.month, date.day };
}

int64_t daysInMonth(int64_t year, int64_t month)
{
    // December asks for month 13, which daysOf rolls over to the next January. February 2024 gives
    // 29.
    return daysOf(year, month + 1, 1) - daysOf(year, month, 1);
}

int isoWeekdayOf(int64_t days)
{
    return civil::weekdayOfDays(days);
}

QString dayKeyText(const Ymd& date)
{
    // The sign is put in front after padding, so year -44 becomes "-0044" and not "0-44".
    const QString year = date.year < 0
        ? QLatin1Char('-') + QString::number(-date.year).rightJustified(4, QLatin1Char('0'))
        : QString::number(date.year).rightJustified(4, QLatin1Char('0'));
    return QStringLiteral("%1-%2-%3")
        .arg(year, QString::number(date.month).rightJustified(2, QLatin1Char('0')),
            QString::number(date.day).rightJustified(2, QLatin1Char('0')));
}

} // namespace tarlex::calendar_days
