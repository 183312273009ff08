/*
 * Checks the reading of date texts into instants, the conversion between instants and a store's
 * day keys and wall clock, and the date texts for each language. Two zones are kept apart: the
 * device's zone, which DeviceZone pins through the TZ variable, matters for texts without a zone
 * designator, while the store functions take their zone as an argument. Expected instants mostly
 * come from utc(), in milliseconds since the epoch. TZ belongs to the whole process, so a test
 * that pins it must not run alongside another in the same process.
 */
#include "core/errors.h"
#include "core/format/civil_time.h"
#include "core/format/datetime.h"

#include <gtest/gtest.h>

#include <QByteArray>

#include <ctime>
#include <functional>
#include <string>

namespace datetime_test {

using namespace tarlex;

namespace {

// The invisible left-to-right mark expected in front of dates for ar, ckb and kmr. As a named
// constant it can be seen in the expectations.
const QString lrm(QChar(0x200E));

// Reads the fields as UTC without any zone lookup, so the expected values do not depend on TZ or
// on a zone database.
int64_t utc(int y, int mo, int d, int h = 0, int mi = 0)
{
    return civil::daysFromCivil(y, mo, d) * civil::kMsPerDay + h * civil::kMsPerHour + mi * civil::kMsPerMinute;
}

QVariant at(int64_t ms)
{
    return QVariant(instantFromMs(ms));
}

// Pins the device's zone for texts without a zone designator, restoring it afterwards.
class DeviceZone {
public:
    // Members are initialised before the body runs, so the old value is read before it is
    // overwritten. The object must be a named local: an unnamed temporary would put the old zone
    // back at the end of its own statement.
    explicit DeviceZone(const char* tz)
        : m_had(qEnvironmentVariableIsSet("TZ"))
        , m_old(qgetenv("TZ"))
    {
        qputenv("TZ", tz);
        // The C library keeps the zone it derived from TZ; tzset makes it read the variable again.
        tzset();
    }
    // Also runs when a failed ASSERT leaves the test early, so the pinned zone does not leak into
    // the next test.
    ~DeviceZone()
    {
        if (m_had)
            qputenv("TZ", m_old);
        else
            qunsetenv("TZ");
        tzset();
    }

private:
    // Tells an unset TZ from an empty one, for which qgetenv returns an empty array alike. The
    // difference matters on restoring: glibc takes an empty TZ as UTC, but an unset one as the
    // system's zone.
    bool m_had;
    QByteArray m_old;
};

TEST(ToInstant, ReadsDateTimesAndIsoTexts)
{
    // POSIX zone strings count hours west of UTC as positive, so the minus sign means east.
    const DeviceZone zone("XST-2"); // two hours east of UTC, no summer time
    struct Case {
        const char* text;
        int64_t expected;
    };
    // A bare date is midnight UTC whatever the device's zone, but a date with a time and no
    // designator is device time: 10:00 two hours east is 08:00 UTC. 30 February runs on by two
    // days to 2 March. An offset is taken off the clock time, so 10:00 at -01:30 becomes 11:30
    // UTC.
    const Case cases[] = {
        { "2025-03-07", utc(2025, 3, 7) },
        { " 2025-03-07 ", utc(2025, 3, 7) },
        { "2025-02-30", utc(2025, 3, 2) },
        { "2025-03-07T10:00:00Z", utc(2025, 3, 7, 10) },
        { "2025-03-07T10:00:00.250Z", utc(2025, 3, 7, 10) + 250 },
        { "2025-03-07 10:00:00+03:00", utc(2025, 3, 7, 7) },
        { "20250307T1000-0130", utc(2025, 3, 7, 11, 30) },
        { "2025-03-07T10:00", utc(2025, 3, 7, 8) }, // no zone: the device's zone
        { "2025-03-07T10", utc(2025, 3, 7, 8) },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const auto instant = toInstant(QString::fromLatin1(c.text));
        ASSERT_TRUE(instant);
        EXPECT_EQ(instant->toMSecsSinceEpoch(), c.expected);
    }
    // Numbers are not taken as instants, not even the qint64, which is the millisecond count of
    // 2025-03-07 00:00 UTC. An unknown designator such as X rejects the whole text instead of
    // being ignored.
    for (const QVariant& none : { QVariant(QStringLiteral("  ")), QVariant(QStringLiteral("today")), QVariant(42),
             QVariant(qint64(1741305600000)), QVariant(), QVariant(QDateTime()),
             QVariant(QStringLiteral("2025-03-07T10:00:00X")) }) {
        // The type name is null for an empty QVariant, and a std::string must not be built from a
        // null pointer.
        const char* type = none.metaType().name();
        SCOPED_TRACE(std::string(type ? type : "no value") + " " + none.toString().toStdString());
        EXPECT_FALSE(toInstant(none));
    }

    const QDateTime dt = instantFromMs(utc(2025, 3, 7, 22, 30));
    EXPECT_EQ(toInstant(QVariant(dt)), dt);
}

TEST(ToInstant, DeviceZoneGapTimeMovesForward)
{
    // Central European rules as a POSIX zone string, so that no tzdata is needed.
    const DeviceZone zone("CET-1CEST,M3.5.0,M10.5.0/3");
    struct Case {
        const char* text;
        int64_t expected;
    };
    // The clock jumps from 02:00 to 03:00, so 02:30 does not exist that day. Taken with the winter
    // offset of one hour it is 01:30 UTC, the same instant as 03:30 summer time in the third row.
    const Case cases[] = {
        { "2025-03-30T02:30:00", utc(2025, 3, 30, 1, 30) }, // in the spring-forward gap: shown as 03:30
        { "2025-03-30T01:30:00", utc(2025, 3, 30, 0, 30) },
        { "2025-03-30T03:30:00", utc(2025, 3, 30, 1, 30) },
        { "2025-07-01T12:00", utc(2025, 7, 1, 10) },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const auto instant = toInstant(QString::fromLatin1(c.text));
        ASSERT_TRUE(instant);
        EXPECT_EQ(instant->toMSecsSinceEpoch(), c.expected);
    }
}

TEST(StoreCalendar, DayKeysAndWallClock)
{
    // 22:30 UTC is already 01:30 of the next day in Baghdad, so the zone decides which day key
    // comes out.
    const int64_t t = utc(2025, 3, 6, 22, 30);
    const QString baghdad = QStringLiteral("Asia/Baghdad");
    EXPECT_EQ(storeDayKey(t, baghdad), QStringLiteral("2025-03-07"));
    EXPECT_EQ(storeLocalParts(t, baghdad), std::make_pair(QStringLiteral("2025-03-07"), QStringLiteral("01:30")));
    // A missing or unknown zone falls back to a default in which it is already the 7th; falling
    // back to UTC would give the 6th.
    EXPECT_EQ(storeDayKey(t, std::nullopt), QStringLiteral("2025-03-07"));
    EXPECT_EQ(storeDayKey(t, QStringLiteral("nowhere")), QStringLiteral("2025-03-07"));
    EXPECT_EQ(storeDayKey(t, QStringLiteral("UTC")), QStringLiteral("2025-03-06"));
    EXPECT_EQ(storeDayKey(instantFromMs(t), QStringLiteral("America/New_York")), QStringLiteral("2025-03-06"));
    // Years are padded to four digits, so the key keeps its fixed shape.
    EXPECT_EQ(storeDayKey(utc(999, 1, 1), QStringLiteral("UTC")), QStringLiteral("0999-01-01"));
}

TEST(StoreCalendar, DayBoundaries)
{
    struct Case {
        const char* key;
        const char* zone;
        int64_t start;
        int64_t end;
    };
    // The end is the first instant of the next day, so neighbouring days share a boundary without
    // gap or overlap. It has to come from the next calendar day, not from adding 24 hours: in
    // Berlin 30 March 2025 runs from 23:00 to 22:00 UTC. An empty zone gives the same day as
    // Baghdad.
    const Case cases[] = {
        { "2025-03-07", "Asia/Baghdad", utc(2025, 3, 6, 21), utc(2025, 3, 7, 21) },
        { "2025-03-07", "", utc(2025, 3, 6, 21), utc(2025, 3, 7, 21) },
        { "2025-03-30", "Europe/Berlin", utc(2025, 3, 29, 23), utc(2025, 3, 30, 22) }, // 23 hours
        { "2025-10-26", "Europe/Berlin", utc(2025, 10, 25, 22), utc(2025, 10, 26, 23) }, // 25 hours
        { "2025-03-09", "America/New_York", utc(2025, 3, 9, 5), utc(2025, 3, 10, 4) },
        { "2025-12-31", "UTC", utc(2025, 12, 31), utc(2026, 1, 1) },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.key) + " in " + c.zone);
        const QString key = QString::fromLatin1(c.key);
        const QString zone = QString::fromLatin1(c.zone);
        EXPECT_EQ(startOfStoreDayMs(key, zone), c.start);
        EXPECT_EQ(endOfStoreDayMs(key, zone), c.end);
    }
    EXPECT_EQ(startOfStoreDay(QStringLiteral("2025-03-07"), std::nullopt), instantFromMs(utc(2025, 3, 6, 21)));
    EXPECT_EQ(endOfStoreDay(QStringLiteral("2025-03-07"), std::nullopt), instantFromMs(utc(2025, 3, 7, 21)));
    // Too few parts and parts that are not numbers are told apart by the exception type.
    EXPECT_THROW(startOfStoreDay(QStringLiteral("2025-03"), std::nullopt), RangeError);
    EXPECT_THROW(startOfStoreDay(QStringLiteral("2025-xx-07"), std::nullopt), FormatException);
}

TEST(StoreCalendar, WallTimesToInstants)
{
    struct Case {
        const char* key;
        const char* time;
        const char* zone;
        int64_t expected;
    };
    // A lone hour means the full hour and an empty text midnight; an unreadable hour counts as 0
    // while its minutes are kept. On days of clock change Berlin resolves with UTC+1 in both rows
    // and New York with UTC-4 in both: 02:30 less one hour is 01:30 UTC, but 02:30 plus four hours
    // is 06:30 UTC, which New York clocks show as 01:30. The direction thus differs by zone, and a
    // change of method would show up here.
    const Case cases[] = {
        { "2025-03-07", "9", "Asia/Baghdad", utc(2025, 3, 7, 6) },
        { "2025-03-07", "", "Asia/Baghdad", utc(2025, 3, 6, 21) },
        { "2025-03-07", "09:45", "Asia/Baghdad", utc(2025, 3, 7, 6, 45) },
        { "2025-03-07", "x:15", "Asia/Baghdad", utc(2025, 3, 6, 21, 15) },
        { "2025-03-30", "02:30", "Europe/Berlin", utc(2025, 3, 30, 1, 30) }, // gap: forward
        { "2025-10-26", "02:30", "Europe/Berlin", utc(2025, 10, 26, 1, 30) }, // overlap: later
        { "2025-03-09", "02:30", "America/New_York", utc(2025, 3, 9, 6, 30) }, // gap: back
        { "2025-11-02", "01:30", "America/New_York", utc(2025, 11, 2, 5, 30) }, // overlap: earlier
        { "2025-07-01", "12:00", "Europe/Berlin", utc(2025, 7, 1, 10) },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.key) + " " + c.time + " in " + c.zone);
        EXPECT_EQ(
            storeLocalToInstant(QString::fromLatin1(c.key), QString::fromLatin1(c.time), QString::fromLatin1(c.zone))
                .toMSecsSinceEpoch(),
            c.expected);
    }
    // Reading the gap instant back gives 03:30 and not the 02:30 that was typed, so the conversion
    // cannot be reversed there.
    EXPECT_EQ(
        storeLocalParts(utc(2025, 3, 30, 1, 30), QStringLiteral("Europe/Berlin")).second, QStringLiteral("03:30"));
}

// Day keys and wall clocks of the first and last int64 instants, shifted past the int64 range
// by the zone's offset, and day keys or times whose instant lies beyond it, which are refused
// (a day key has no sign, so only a time reaches below the range).
TEST(StoreCalendar, TheEndsOfTheInt64Range)
{
    using Parts = std::pair<QString, QString>;
    const auto parts = [](int64_t t, const char* zone) { return storeLocalParts(t, QString::fromLatin1(zone)); };
    EXPECT_EQ(parts(INT64_MAX, "UTC"), Parts(QStringLiteral("292278994-08-17"), QStringLiteral("07:12")));
    // Names of the Etc family carry an inverted sign: Etc/GMT-14 is 14 hours ahead of UTC. The
    // wall clock 07:12 + 14 h = 21:12 lies beyond the last int64 millisecond, so the offset cannot
    // simply be added to the instant in int64.
    EXPECT_EQ(parts(INT64_MAX, "Etc/GMT-14"), Parts(QStringLiteral("292278994-08-17"), QStringLiteral("21:12")));
    EXPECT_EQ(parts(INT64_MAX - 1, "Asia/Tehran"), Parts(QStringLiteral("292278994-08-17"), QStringLiteral("10:42")));
    EXPECT_EQ(parts(INT64_MIN, "UTC"), Parts(QStringLiteral("-292275055-05-16"), QStringLiteral("16:47")));
    EXPECT_EQ(parts(INT64_MIN, "Etc/GMT+12"), Parts(QStringLiteral("-292275055-05-16"), QStringLiteral("04:47")));
    EXPECT_EQ(
        parts(INT64_MIN + 1, "America/New_York"), Parts(QStringLiteral("-292275055-05-16"), QStringLiteral("12:47")));
    EXPECT_EQ(storeDayKey(INT64_MAX, QStringLiteral("Europe/Berlin")), QStringLiteral("292278994-08-17"));

    // Rounds down to a whole UTC day. The result lies a little over seven hours before INT64_MAX,
    // which makes it the last UTC midnight that an int64 can hold.
    const int64_t lastMidnight = civil::floorDiv(INT64_MAX, civil::kMsPerDay) * civil::kMsPerDay;
    EXPECT_EQ(startOfStoreDayMs(QStringLiteral("292278994-08-17"), QStringLiteral("UTC")), lastMidnight);
    EXPECT_EQ(storeLocalParts(lastMidnight, QStringLiteral("UTC")).second, QStringLiteral("00:00"));

    struct Refused {
        const char* name;
        // Holds the call without making it, so that it runs inside EXPECT_THROW.
        std::function<void()> call;
    };
    // The returned lambda copies the pointers, not the texts. This works because the arguments are
    // string literals, which live as long as the program.
    const auto start = [](const char* key, const char* zone) {
        return [=] { startOfStoreDayMs(QString::fromLatin1(key), QString::fromLatin1(zone)); };
    };
    const auto local = [](const char* key, const char* time) {
        return [=] { storeLocalToInstant(QString::fromLatin1(key), QString::fromLatin1(time), QStringLiteral("UTC")); };
    };
    // At UTC-12 the midnight of the last day is 12:00 UTC, after the last instant at 07:12.
    // Numbers of 18 digits still fit an int64, so reading them does not fail; turned into
    // milliseconds they would overflow, and this has to end in a RangeError rather than in a
    // wrapped instant.
    const Refused refused[] = {
        { "the day after the last instant", start("292278994-08-18", "UTC") },
        { "the last day begins after the last instant west of UTC", start("292278994-08-17", "Etc/GMT+12") },
        { "the end of the last day",
            [] { endOfStoreDayMs(QStringLiteral("292278994-08-17"), QStringLiteral("UTC")); } },
        { "an 18-digit year", start("999999999999999999-01-01", "Asia/Baghdad") },
        { "an 18-digit month", start("2025-999999999999999999-01", "Asia/Baghdad") },
        { "an 18-digit day", start("2025-01-999999999999999999", "Australia/Sydney") },
        { "an 18-digit hour", local("2025-01-01", "999999999999999999:00") },
        { "an 18-digit negative minute", local("0001-01-01", "00:-999999999999999999") },
        { "an 18-digit negative hour", local("0001-01-01", "-999999999999999999") },
    };
    for (const Refused& c : refused) {
        SCOPED_TRACE(c.name);
        EXPECT_THROW(c.call(), RangeError);
    }
    // A month beyond 12 is not refused as long as the result fits: month 25 of 2025 is 24 months
    // after January 2025, so January 2027.
    EXPECT_EQ(startOfStoreDayMs(QStringLiteral("2025-25-01"), QStringLiteral("UTC")), utc(2027, 1, 1));
}

TEST(DateTexts, ByLanguage)
{
    // Late on the 6th in UTC but already the 7th in Baghdad, so a formatter that skipped the zone
    // would show another day.
    const QVariant t = at(utc(2025, 3, 6, 22, 30));
    const QString baghdad = QStringLiteral("Asia/Baghdad");
    EXPECT_EQ(formatDay(t, QStringLiteral("en"), baghdad), QStringLiteral("07.03.2025"));
    EXPECT_EQ(formatDay(t, QStringLiteral("de")), QStringLiteral("07.03.2025"));
    EXPECT_EQ(formatDay(t, QStringLiteral("ar"), baghdad), lrm + QStringLiteral("2025.03.07"));
    // The region suffix does not keep ckb from getting the year-first form.
    EXPECT_EQ(formatDay(t, QStringLiteral("ckb-IQ"), baghdad), lrm + QStringLiteral("2025.03.07"));
    EXPECT_EQ(formatDayShort(t, QStringLiteral("en"), baghdad), QStringLiteral("07.03"));
    EXPECT_EQ(formatDayShort(t, QStringLiteral("ar"), baghdad), lrm + QStringLiteral("03.07"));
    EXPECT_EQ(formatDayTime(t, QStringLiteral("en"), baghdad), QStringLiteral("07.03.2025 01:30"));
    EXPECT_EQ(formatDayTime(t, QStringLiteral("kmr"), QStringLiteral("UTC")), lrm + QStringLiteral("2025.03.06 22:30"));
    EXPECT_EQ(formatTime(t, baghdad), QStringLiteral("01:30"));
    EXPECT_EQ(formatTime(QStringLiteral("2025-03-07T10:05:00Z"), std::nullopt), QStringLiteral("13:05"));
    // Missing, unreadable and numeric values give an empty text instead of an exception, so a
    // caller can display the result directly.
    EXPECT_EQ(formatDay(QVariant(), QStringLiteral("en")), QString());
    EXPECT_EQ(formatDayTime(QStringLiteral("junk"), QStringLiteral("en"), baghdad), QString());
    EXPECT_EQ(formatTime(QVariant(42), baghdad), QString());
}

TEST(DateTexts, DayAndMonthKeys)
{
    const DeviceZone zone("XST+11"); // far west of UTC: a zone shift would change the day
    EXPECT_EQ(formatDayKey(QStringLiteral("2025-03-07"), QStringLiteral("en")), QStringLiteral("07.03.2025"));
    EXPECT_EQ(formatDayKey(QStringLiteral("2025-03-07"), QStringLiteral("en"), true), QStringLiteral("07.03"));
    EXPECT_EQ(formatDayKey(QStringLiteral("2025-03-07"), QStringLiteral("ar"), true), lrm + QStringLiteral("03.07"));
    EXPECT_EQ(formatDayKey(QStringLiteral("2025-02-30"), QStringLiteral("de")), QStringLiteral("02.03.2025"));
    EXPECT_EQ(formatDayKey(QStringLiteral("today"), QStringLiteral("en")), QStringLiteral("today"));
    // The leading space makes this no day key, so the text comes back untouched; toInstant, by
    // contrast, trims it.
    EXPECT_EQ(formatDayKey(QStringLiteral(" 2025-03-07"), QStringLiteral("en")), QStringLiteral(" 2025-03-07"));
    EXPECT_EQ(formatTypedDayKey(QStringLiteral("2025-03-07"), QStringLiteral("en")), QStringLiteral("07.03.2025"));
    // Typed keys stay day first in ar and ckb too and just gain the mark, where formatDayKey puts
    // the month or year first.
    EXPECT_EQ(
        formatTypedDayKey(QStringLiteral("2025-03-07"), QStringLiteral("ar")), lrm + QStringLiteral("07.03.2025"));
    EXPECT_EQ(
        formatTypedDayKey(QStringLiteral("2025-03-07"), QStringLiteral("ckb")), lrm + QStringLiteral("07.03.2025"));
    EXPECT_EQ(formatTypedDayKey(QStringLiteral("later"), QStringLiteral("ar")), QStringLiteral("later"));
    EXPECT_EQ(formatMonthKey(QStringLiteral("2025-03"), QStringLiteral("de")), QStringLiteral("03.2025"));
    EXPECT_EQ(formatMonthKey(QStringLiteral("2025-03"), QStringLiteral("ar")), lrm + QStringLiteral("2025.03"));
    // Month 13 rolls on into January of the next year and month 00 back into December of the year
    // before. A one-digit month does not have the key's shape and is returned unchanged.
    EXPECT_EQ(formatMonthKey(QStringLiteral("2025-13"), QStringLiteral("en")), QStringLiteral("01.2026"));
    EXPECT_EQ(formatMonthKey(QStringLiteral("2025-00"), QStringLiteral("en")), QStringLiteral("12.2024"));
    EXPECT_EQ(formatMonthKey(QStringLiteral("2025-3"), QStringLiteral("en")), QStringLiteral("2025-3"));
}

} // namespace

} // namespace datetime_test
