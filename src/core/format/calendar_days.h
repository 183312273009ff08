#pragma once

#include <QString>

#include <cstdint>

// Plain calendar-date arithmetic shared by the day-key rules of the expense periods and
// the reservation calendar: proleptic Gregorian dates counted in days from 1970-01-01.
namespace tarlex::calendar_days {

struct Ymd {
    int64_t year = 1970;
    int64_t month = 1;
    int64_t day = 1;
};

// Days from 1970-01-01; months and days outside their range roll over (month 13 is
// January of the next year, day 0 the last day of the month before).
int64_t daysOf(int64_t year, int64_t month, int64_t day);
Ymd ymdOf(int64_t days);
int64_t daysInMonth(int64_t year, int64_t month);
// 1 for Monday up to 7 for Sunday.
int isoWeekdayOf(int64_t days);
// "YYYY-MM-DD", the year padded to four digits.
QString dayKeyText(const Ymd& date);
int64_t floorDiv(int64_t a, int64_t b);

} // namespace tarlex::calendar_days
