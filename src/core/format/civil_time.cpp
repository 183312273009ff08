/*
 * Converts dates to day counts and back without a time library. Dates are first brought to a valid
 * month, then counted in 400-year eras whose years start in March; month lengths follow from the
 * difference of two such counts.
 */
#include "core/format/civil_time.h"

namespace tarlex::civil {

int64_t floorDiv(int64_t a, int64_t b)
{
    // Rounds down where plain division rounds towards zero, so one millisecond before 1970 falls
    // on day -1 and not on day 0.
    const int64_t q = a / b;
    return (a % b != 0 && ((a < 0) != (b < 0))) ? q - 1 : q;
}

namespace {

// Howard Hinnant's days_from_civil for a valid month.
int64_t daysFromValidCivil(int64_t y, int m, int64_t d)
{
    y -= m <= 2 ? 1 : 0;
    const int64_t era = floorDiv(y, 400);
    const int64_t yoe = y - era * 400;
    const int64_t mp = (m + 9) % 12;
    // March to July is 153 days, as is August to December, so this gives the days before month mp:
    // 0 for March, 31 for April, 306 for January.
    const int64_t doy = (153 * mp + 2) / 5 + d - 1;
    const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468;
}

} // namespace

int64_t daysFromCivil(int64_t year, int64_t month, int64_t day)
{
    const int64_t m0 = month - 1;
    const int64_t y = year + floorDiv(m0, 12);
    const int m = static_cast<int>(m0 - floorDiv(m0, 12) * 12) + 1;
    // Counting from the first of the month lets any day roll over: day 0 of March 2024 is 29
    // February.
    return daysFromValidCivil(y, m, 1) + (day - 1);
}

Date civilFromDays(int64_t days)
{
    // Day 0 gives era 4, doe 135080, yoe 369, doy 306 and mp 10, which is 1 January; the year
    // becomes 369 + 1600 + 1 = 1970.
    const int64_t z = days + 719468;
    const int64_t era = floorDiv(z, 146097);
    const int64_t doe = z - era * 146097;
    const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const int64_t mp = (5 * doy + 2) / 153;
    const int d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    const int m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    return { yoe + era * 400 + (m <= 2 ? 1 : 0), m, d };
}

int daysInMonth(int64_t year, int month)
{
    return static_cast<int>(daysFromCivil(year, month + 1, 1) - daysFromCivil(year, month, 1));
}

// Adding 7 to the remainder keeps it positive for days before 1970: day -1 gives 3, a Wednesday.
int weekdayOfDays(int64_t days)
{
    // 1970-01-01 was a Thursday (4).
    return static_cast<int>(((days % 7) + 7 + 3) % 7) + 1;
}

} // namespace tarlex::civil
