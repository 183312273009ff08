/*
 * Computes with calendar days held as text keys and decides which reservations a calendar filter
 * lets through. Keys are split by partsOf, turned into a day count for the arithmetic and written
 * back by keyOf, so month ends and leap years are left to calendar_days. The week and month
 * functions build on addDays and startOfWeek, and visibleRange takes its bounds from the same
 * grids, so a query range covers the days of the grid. No time zone is applied here; countByDay
 * leaves that to its callback.
 */
#include "core/restaurant/reservation_calendar.h"

#include "core/errors.h"
#include "core/format/calendar_days.h"
#include "core/js_string.h"
#include "core/restaurant/floor_plan.h"
#include "core/typed_text.h"

#include <QRegularExpression>

namespace tarlex::reservation_calendar {

namespace {

namespace cd = calendar_days;

// Anchored, so text around a date fails the match, and built once because each key operation needs
// it.
const QRegularExpression& dayPattern()
{
    static const QRegularExpression re(
        QRegularExpression::anchoredPattern(QStringLiteral("(\\d{4})-(\\d{2})-(\\d{2})")));
    return re;
}

// Checks the shape only: "2024-13-45" passes here and is turned down by isDayKey.
std::optional<cd::Ymd> partsOf(const QString& key)
{
    const QRegularExpressionMatch m = dayPattern().match(key);
    if (!m.hasMatch())
        return std::nullopt;
    return cd::Ymd { m.captured(1).toLongLong(), m.captured(2).toLongLong(), m.captured(3).toLongLong() };
}

// Days from 1970-01-01; out-of-range months and days roll over.
int64_t dayNumber(const QString& key)
{
    const auto parts = partsOf(key);
    if (!parts)
        throw StateError(QStringLiteral("Null check operator used on a null value"));
    return cd::daysOf(parts->year, parts->month, parts->day);
}

QString keyOf(int64_t days)
{
    return cd::dayKeyText(cd::ymdOf(days));
}

QString asciiDigitsOnly(const QString& text)
{
    QString out;
    for (const QChar c : text) {
        if (c >= u'0' && c <= u'9')
            out += c;
    }
    return out;
}

} // namespace

bool statusMatches(StatusFilter filter, const QString& status)
{
    switch (filter) {
    case StatusFilter::all:
        return true;
    case StatusFilter::active:
        return tables::isActiveReservationStatus(status);
    case StatusFilter::booked:
        return status == QLatin1String("booked");
    case StatusFilter::seated:
        return status == QLatin1String("seated");
    case StatusFilter::noshow:
        return status == QLatin1String("noshow");
    case StatusFilter::cancelled:
        return status == QLatin1String("cancelled");
    }
    return false;
}

bool CalendarFilter::active() const
{
    return areaId || tableId || status != StatusFilter::active || !jsTrim(q).isEmpty();
}

CalendarFilter CalendarFilter::copyWith(const Change& change) const
{
    CalendarFilter out = *this;
    if (change.areaId)
        out.areaId = *change.areaId;
    if (change.tableId)
        out.tableId = *change.tableId;
    if (change.status)
        out.status = *change.status;
    if (change.q)
        out.q = *change.q;
    return out;
}

bool isDayKey(const std::optional<QString>& text)
{
    if (!text)
        return false;
    const auto parts = partsOf(*text);
    if (!parts || parts->year < 2000 || parts->year > 2100)
        return false;
    // The month is tested first, so daysInMonth is reached only with a month from 1 to 12.
    return parts->month >= 1 && parts->month <= 12 && parts->day >= 1
        && parts->day <= cd::daysInMonth(parts->year, parts->month);
}

QString addDays(const QString& dayKey, int64_t days)
{
    return keyOf(dayNumber(dayKey) + days);
}

QString addMonths(const QString& dayKey, int64_t months)
{
    const auto parts = partsOf(dayKey);
    if (!parts)
        throw StateError(QStringLiteral("Null check operator used on a null value"));
    // Counts months from year 0, so that year borders need no special case. For 2024-01-31 plus 1,
    // t is 24289, which gives year 2024 and month 2, and the day is cut from 31 to 29. For minus
    // 1, t is 24287, which gives December 2023.
    const int64_t t = parts->year * 12 + (parts->month - 1) + months;
    const int64_t year = cd::floorDiv(t, 12);
    const int64_t month = t - 12 * year + 1;
    const int64_t day = std::min(parts->day, cd::daysInMonth(year, month));
    return keyOf(cd::daysOf(year, month, day));
}

int weekdayOf(const QString& dayKey)
{
    // The ISO number of Sunday is 7, which the remainder turns into 0.
    return cd::isoWeekdayOf(dayNumber(dayKey)) % 7;
}

QString startOfWeek(const QString& dayKey)
{
    // Steps back 0 days from a Monday (1) and 6 from a Sunday (0).
    return addDays(dayKey, -((weekdayOf(dayKey) + 6) % 7));
}

std::vector<QString> weekDays(const QString& dayKey)
{
    const QString monday = startOfWeek(dayKey);
    std::vector<QString> out;
    for (int i = 0; i < 7; ++i)
        out.push_back(addDays(monday, i));
    return out;
}

const std::vector<int>& weekdayColumns()
{
    static const std::vector<int> columns { 1, 2, 3, 4, 5, 6, 0 };
    return columns;
}

QString monthKeyOf(const QString& dayKey)
{
    return dayKey.left(7);
}

std::vector<std::vector<QString>> monthGrid(const QString& dayKey)
{
    dayNumber(dayKey); // refuses a malformed key
    const QString first = dayKey.left(8) + QStringLiteral("01");
    // Starting from the 1st keeps addMonths from cutting the day; one day back is then the month's
    // last.
    const QString last = addDays(addMonths(first, 1), -1);
    const QString end = addDays(startOfWeek(last), 7);
    std::vector<std::vector<QString>> rows;
    // Comparing text works because zero-padded keys sort like their dates. February 2021 began on
    // a Monday and had 28 days, so end is 2021-03-01 and four rows result.
    for (QString row = startOfWeek(first); row < end; row = addDays(row, 7))
        rows.push_back(weekDays(row));
    return rows;
}

QString stepPeriod(CalendarView view, const QString& dayKey, int64_t steps)
{
    switch (view) {
    case CalendarView::month:
        // The cut day is not remembered: stepping from 31 January 2024 gives 29 February, and
        // another step 29 March.
        return addMonths(dayKey, steps);
    case CalendarView::week:
        return addDays(dayKey, 7 * steps);
    case CalendarView::day:
        break;
    }
    return addDays(dayKey, steps);
}

std::pair<QString, QString> visibleRange(CalendarView view, const QString& dayKey)
{
    switch (view) {
    case CalendarView::day:
        return { dayKey, addDays(dayKey, 1) };
    case CalendarView::week: {
        const auto days = weekDays(dayKey);
        return { days.front(), addDays(days.back(), 1) };
    }
    case CalendarView::month:
        break;
    }
    const auto grid = monthGrid(dayKey);
    // For March 2024 this is 2024-02-26 up to, but not including, 2024-04-01.
    return { grid.front().front(), addDays(grid.back().back(), 1) };
}

std::vector<std::pair<QString, int64_t>> countByDay(
    const std::vector<CalendarEntry>& entries, const std::function<QString(const QDateTime&)>& dayKeyOf)
{
    std::vector<std::pair<QString, int64_t>> out;
    for (const CalendarEntry& e : entries) {
        const QString key = dayKeyOf(e.startsAt);
        auto it = std::find_if(out.begin(), out.end(), [&key](const auto& p) { return p.first == key; });
        if (it == out.end())
            out.emplace_back(key, 1);
        else
            ++it->second;
    }
    return out;
}

bool entryMatches(const CalendarEntry& entry, const CalendarFilter& filter)
{
    if (!statusMatches(filter.status, entry.status))
        return false;
    if (filter.areaId && *filter.areaId != entry.areaId)
        return false;
    // Compares two optionals, so an entry without a table fails once a table is chosen.
    if (filter.tableId && filter.tableId != entry.tableId)
        return false;
    const QString q = latinDigits(jsTrim(filter.q)).toLower();
    if (q.isEmpty())
        return true;
    if (entry.guestName.toLower().contains(q) || (entry.note && entry.note->toLower().contains(q)))
        return true;
    QString digits = asciiDigitsOnly(q);
    qsizetype zeros = 0;
    while (zeros < digits.size() && digits.at(zeros) == u'0')
        ++zeros;
    // Leading zeros go because a number stored with a country code lacks them: "0171 234" becomes
    // 171234 and is found in "+49 171 234".
    digits = digits.mid(zeros);
    // One or two digits would match too many phone numbers, so at least three must remain.
    if (digits.size() <= 2 || !entry.phone)
        return false;
    return asciiDigitsOnly(latinDigits(*entry.phone)).contains(digits);
}

} // namespace tarlex::reservation_calendar
