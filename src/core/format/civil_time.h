#pragma once

#include <cstdint>

namespace tarlex::civil {

// Proleptic Gregorian calendar arithmetic on UTC epoch values, valid far beyond the
// years the system meets; month 1..12, day 1..31, weekday 1 (Monday) .. 7 (Sunday).

inline constexpr int64_t kMsPerMinute = 60'000;
inline constexpr int64_t kMsPerHour = 3'600'000;
inline constexpr int64_t kMsPerDay = 86'400'000;

struct Date {
    int64_t year;
    int month;
    int day;
};

// Days since 1970-01-01 of a date; out-of-range months and days are normalised
// (month 13 is January of the next year, day 0 the last day of the month before).
int64_t daysFromCivil(int64_t year, int64_t month, int64_t day);
Date civilFromDays(int64_t days);

int64_t floorDiv(int64_t a, int64_t b);
int daysInMonth(int64_t year, int month);
int weekdayOfDays(int64_t days);

// The UTC date of an instant in epoch milliseconds (rounded down to its day).
inline Date dateOfMs(int64_t ms)
{
    return civilFromDays(floorDiv(ms, kMsPerDay));
}

} // namespace tarlex::civil
