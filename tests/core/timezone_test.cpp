/*
 * Checks the calendar arithmetic and the store time zones built on it. A setting text is parsed
 * into a StoreZone, which then gives its offset from UTC in minutes for any instant in
 * milliseconds. tryParse reports unusable text with a null pointer, while resolve falls back to
 * Asia/Baghdad and can be used without a check. The offset tests look at the edges of summer time,
 * the explicit transition tables and the ends of the int64 range.
 */
#include "core/format/civil_time.h"
#include "core/format/timezone.h"

#include <gtest/gtest.h>

namespace timezone_test {

using namespace tarlex;

namespace {

// Builds the instant with the same civil functions that CalendarArithmetic checks, so a fault
// there shows up in the zone tests too.
int64_t utc(int y, int mo, int d, int h = 0, int mi = 0)
{
    return civil::daysFromCivil(y, mo, d) * civil::kMsPerDay + h * civil::kMsPerHour + mi * civil::kMsPerMinute;
}

int offsetOf(const char* setting, int64_t t)
{
    return StoreZone::resolve(QString::fromLatin1(setting))->offsetMinutesAt(t);
}

TEST(CivilTime, CalendarArithmetic)
{
    EXPECT_EQ(civil::daysFromCivil(1970, 1, 1), 0);
    // Days and months outside their range carry over: 30 February 2025 is two days after the 28th,
    // so 2 March; month 13 is the next January and month 0 the previous December.
    EXPECT_EQ(civil::daysFromCivil(2025, 2, 30), civil::daysFromCivil(2025, 3, 2));
    EXPECT_EQ(civil::daysFromCivil(2025, 13, 1), civil::daysFromCivil(2026, 1, 1));
    EXPECT_EQ(civil::daysFromCivil(2025, 0, 1), civil::daysFromCivil(2024, 12, 1));
    // Instants before 1970 must round down to the earlier day. Division that truncates towards
    // zero would place -1 ms on 1 January 1970.
    const civil::Date d = civil::dateOfMs(-1);
    EXPECT_EQ(d.year, 1969);
    EXPECT_EQ(d.month, 12);
    EXPECT_EQ(d.day, 31);
    EXPECT_EQ(civil::daysInMonth(2024, 2), 29);
    // 30 March 2025 is a Sunday, so the week is numbered with Sunday as 7.
    EXPECT_EQ(civil::weekdayOfDays(civil::daysFromCivil(2025, 3, 30)), 7);
}

TEST(StoreZoneParse, FallbackAndAliases)
{
    // No setting, an empty one, blanks, an unknown name and a known name in the wrong case are all
    // refused by tryParse and resolved to Baghdad.
    for (const std::optional<QString>& s : { std::optional<QString>(), std::optional<QString>(QString()),
             std::optional<QString>(QStringLiteral("  ")), std::optional<QString>(QStringLiteral("Mars/Olympus")),
             std::optional<QString>(QStringLiteral("asia/baghdad")) }) {
        SCOPED_TRACE(s ? "\"" + s->toStdString() + "\"" : std::string("no setting"));
        EXPECT_EQ(StoreZone::tryParse(s) == nullptr, true);
        const auto zone = StoreZone::resolve(s);
        EXPECT_EQ(zone->name(), QStringLiteral("Asia/Baghdad"));
        EXPECT_EQ(zone->offsetMinutesAt(utc(2025, 7, 1)), 180);
    }
    EXPECT_EQ(StoreZone::resolve(QStringLiteral(" Europe/Berlin "))->name(), QStringLiteral("Europe/Berlin"));
    // The control character U+0085 is trimmed like a space at the edge of the setting.
    EXPECT_EQ(StoreZone::resolve(QStringLiteral("\u0085Europe/Berlin"))->name(), QStringLiteral("Europe/Berlin"));
    EXPECT_EQ(
        StoreZone::resolve(QStringLiteral("Asia/Baghdad"))->toString(), QStringLiteral("StoreZone(Asia/Baghdad)"));

    struct Case {
        const char* setting;
        const char* name; // nullptr: no zone
        int offset;
    };
    // The Etc/GMT names carry the opposite sign, so Etc/GMT+3 is -180 while UTC+3 is 180, and they
    // keep their own name. The other offset forms are normalised to UTC with sign, hours and
    // minutes. Three digits read as one hour digit and two minute digits: +123 is 1 * 60 + 23 =
    // 83. Offsets beyond 14 hours, minutes such as 75 and trailing text are refused.
    const Case cases[] = {
        { "utc", "UTC", 0 },
        { "Zulu", "UTC", 0 },
        { "Etc/UTC", "UTC", 0 },
        { "gmt", "UTC", 0 },
        { "UTC+3", "UTC+03:00", 180 },
        { "Etc/GMT+3", "Etc/GMT+3", -180 },
        { "Etc/GMT-14", "Etc/GMT-14", 840 },
        { "Etc/GMT+15", nullptr, 0 },
        { "etc/gmt+3", nullptr, 0 }, // the Etc form is case-sensitive
        { "+3", "UTC+03:00", 180 },
        { "gmt+3", "UTC+03:00", 180 },
        { "UTC+03:00", "UTC+03:00", 180 },
        { "GMT-0530", "UTC-05:30", -330 },
        { "-5:30", "UTC-05:30", -330 },
        { "UTC+14:00", "UTC+14:00", 840 },
        { "UTC -0", "UTC+00:00", 0 },
        { "UTC+15", nullptr, 0 },
        { "+5:75", nullptr, 0 },
        { "+123", "UTC+01:23", 83 },
        { "+12345", nullptr, 0 },
        { "UTC+3x", nullptr, 0 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.setting);
        const auto zone = StoreZone::tryParse(QString::fromLatin1(c.setting));
        if (!c.name) {
            EXPECT_EQ(zone, nullptr);
            continue;
        }
        ASSERT_NE(zone, nullptr);
        EXPECT_EQ(zone->name(), QString::fromLatin1(c.name));
        EXPECT_EQ(zone->offsetMinutesAt(0), c.offset);
    }
}

TEST(StoreZoneOffsets, SummerTimeRules)
{
    struct Case {
        const char* zone;
        int64_t at;
        int offset;
    };
    // Pairs one millisecond apart pin the exact instant of a change. Berlin switches at 01:00 UTC,
    // New York at 02:00 local time, which is 07:00 UTC in March and 06:00 UTC in November. Cairo
    // and Beirut start at local midnight, hence 22:00 UTC on the day before. Cairo has no summer
    // time in 2022, and Sydney has its higher offset in January.
    const Case cases[] = {
        { "Europe/Berlin", utc(2025, 3, 30, 1) - 1, 60 },
        { "Europe/Berlin", utc(2025, 3, 30, 1), 120 },
        { "Europe/Berlin", utc(2025, 10, 26, 1) - 1, 120 },
        { "Europe/Berlin", utc(2025, 10, 26, 1), 60 },
        { "Europe/London", utc(2025, 7, 1), 60 },
        { "Europe/Athens", utc(2025, 7, 1), 180 },
        { "America/New_York", utc(2025, 3, 9, 7) - 1, -300 },
        { "America/New_York", utc(2025, 3, 9, 7), -240 },
        { "America/New_York", utc(2025, 11, 2, 6) - 1, -240 },
        { "America/New_York", utc(2025, 11, 2, 6), -300 },
        { "Africa/Cairo", utc(2022, 7, 1), 120 },
        { "Africa/Cairo", utc(2025, 4, 24, 22) - 1, 120 },
        { "Africa/Cairo", utc(2025, 4, 24, 22), 180 },
        { "Africa/Cairo", utc(2025, 10, 30, 21) - 1, 180 },
        { "Africa/Cairo", utc(2025, 10, 30, 21), 120 },
        { "Asia/Beirut", utc(2025, 3, 29, 22), 180 },
        { "Asia/Beirut", utc(2025, 3, 29, 22) - 1, 120 },
        { "Australia/Sydney", utc(2025, 1, 1), 660 },
        { "Australia/Sydney", utc(2025, 7, 1), 600 },
        { "Australia/Sydney", utc(2031, 12, 31), 660 },
        { "Asia/Tehran", utc(2025, 7, 1), 210 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.zone << " at " << c.at << " ms");
        EXPECT_EQ(offsetOf(c.zone, c.at), c.offset);
    }
}

TEST(StoreZoneOffsets, TransitionTables)
{
    const auto casablanca = StoreZone::resolve(QStringLiteral("Africa/Casablanca"));
    // The cast checks that this zone is driven by a list of transitions and not by a yearly rule,
    // and gives access to that list.
    const auto* table = dynamic_cast<const TableZone*>(casablanca.get());
    ASSERT_NE(table, nullptr);
    ASSERT_EQ(table->transitions().size(), 58u);
    // A transition pairs minutes since 1970 with the offset valid from then on. 27986520 minutes
    // is 19 March 2023 at 02:00 UTC, the same change the offset checks below test from both sides.
    EXPECT_EQ(table->transitions().front(), (TableZone::Transition { 27986520, 0 }));
    EXPECT_EQ(table->transitions().back().second, 60);
    EXPECT_EQ(casablanca->offsetMinutesAt(utc(2023, 3, 19, 2) - 1), 60);
    EXPECT_EQ(casablanca->offsetMinutesAt(utc(2023, 3, 19, 2)), 0);
    EXPECT_EQ(casablanca->offsetMinutesAt(utc(2023, 4, 23, 2) - 1), 0);
    EXPECT_EQ(casablanca->offsetMinutesAt(utc(2023, 4, 23, 2)), 60);
    EXPECT_EQ(casablanca->offsetMinutesAt(utc(2050, 6, 26, 2)), 60);
    // After the last transition its offset of 60 stays in force, and before the first one the zone
    // uses its base offset, also 60.
    EXPECT_EQ(casablanca->offsetMinutesAt(utc(2060, 1, 1)), 60);
    EXPECT_EQ(casablanca->offsetMinutesAt(utc(1960, 1, 1)), 60);

    const auto gaza = StoreZone::resolve(QStringLiteral("Asia/Gaza"));
    const auto* gazaTable = dynamic_cast<const TableZone*>(gaza.get());
    ASSERT_NE(gazaTable, nullptr);
    EXPECT_EQ(gazaTable->transitions().size(), 78u);
    EXPECT_EQ(gaza->offsetMinutesAt(utc(2023, 4, 29)), 180);
    EXPECT_EQ(gaza->offsetMinutesAt(utc(2023, 4, 29) - 1), 120);
    // The last checked change in Gaza goes back to 120, which is then the offset that INT64_MAX
    // gets in the range test below.
    EXPECT_EQ(gaza->offsetMinutesAt(utc(2050, 10, 28, 23) - 1), 180);
    EXPECT_EQ(gaza->offsetMinutesAt(utc(2050, 10, 28, 23)), 120);
    EXPECT_EQ(offsetOf("Asia/Hebron", utc(2040, 10, 22)), 180);
}

// Every int64 instant has an offset, also where a summer start or end of the instant's year
// lies beyond the int64 range: the last instant falls on 17 August 292278994 at 07:12 UTC,
// the first on 16 May -292275055 at 16:47 UTC, both northern summer and southern winter.
TEST(StoreZoneOffsets, TheWholeInt64RangeHasOffsets)
{
    // Both extremes come with their neighbour, since code that adds an offset or computes a year's
    // summer bounds can overflow right here.
    const int64_t ends[] = { INT64_MIN, INT64_MIN + 1, INT64_MAX, INT64_MAX - 1 };
    for (const int64_t t : ends) {
        SCOPED_TRACE(testing::Message() << t << " ms");
        EXPECT_EQ(offsetOf("Europe/Berlin", t), 120);
        EXPECT_EQ(offsetOf("Europe/London", t), 60);
        EXPECT_EQ(offsetOf("America/New_York", t), -240);
        EXPECT_EQ(offsetOf("Asia/Beirut", t), 180);
        EXPECT_EQ(offsetOf("Africa/Cairo", t), t < 0 ? 120 : 180); // no summer time before 2023
        EXPECT_EQ(offsetOf("Australia/Sydney", t), 600);
        EXPECT_EQ(offsetOf("Africa/Casablanca", t), 60);
        EXPECT_EQ(offsetOf("Asia/Gaza", t), 120);
        // Runs through the whole list of names, so a newly listed zone is held to the 14 hour
        // bound without a change to this test.
        for (const QString& name : storeZoneNames()) {
            const int offset = StoreZone::resolve(name)->offsetMinutesAt(t);
            EXPECT_GE(offset, -14 * 60) << name.toStdString();
            EXPECT_LE(offset, 14 * 60) << name.toStdString();
        }
    }
}

TEST(StoreZoneNames, FixedOrder)
{
    const auto names = storeZoneNames();
    // The list consists of groups of 25, 22 and 3 names. UTC closes the first group at index 24,
    // and Asia/Gaza closes the last one, so the default zone stays at the front and additions must
    // keep these positions or update the counts.
    ASSERT_EQ(names.size(), 25u + 22u + 3u);
    EXPECT_EQ(names.front(), QStringLiteral("Asia/Baghdad"));
    EXPECT_EQ(names.at(24), QStringLiteral("UTC"));
    EXPECT_EQ(names.back(), QStringLiteral("Asia/Gaza"));
}

} // namespace

} // namespace timezone_test
