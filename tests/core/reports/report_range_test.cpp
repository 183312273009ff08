#include "core/reports/report_range.h"

#include <gtest/gtest.h>

namespace tarlex {
namespace report_range_test {
namespace {

QDateTime utc(const char* iso)
{
    return QDateTime::fromString(QString::fromLatin1(iso), Qt::ISODate).toUTC();
}

using Query = std::map<QString, QString>;

TEST(ReportRequest, ReadsTheQuery)
{
    struct Case {
        const char* name;
        Query query;
        ReportRequest request;
    } cases[] = {
        { "empty query", {}, { QStringLiteral("30d") } },
        { "a named range", { { QStringLiteral("range"), QStringLiteral("90d") } }, { QStringLiteral("90d") } },
        { "last month", { { QStringLiteral("range"), QStringLiteral("lastMonth") } }, { QStringLiteral("lastMonth") } },
        { "custom without days", { { QStringLiteral("range"), QStringLiteral("custom") } }, { QStringLiteral("30d") } },
        { "an unknown range", { { QStringLiteral("range"), QStringLiteral("week") } }, { QStringLiteral("30d") } },
        { "two days win over the range, kept as written",
            { { QStringLiteral("from"), QStringLiteral("2025-03-10") },
                { QStringLiteral("to"), QStringLiteral("2025-03-01") },
                { QStringLiteral("range"), QStringLiteral("7d") } },
            { QStringLiteral("custom"), QStringLiteral("2025-03-10"), QStringLiteral("2025-03-01") } },
        { "a day without its padding",
            { { QStringLiteral("from"), QStringLiteral("2025-3-1") },
                { QStringLiteral("to"), QStringLiteral("2025-03-09") } },
            { QStringLiteral("30d") } },
        { "only one day",
            { { QStringLiteral("from"), QStringLiteral("2025-03-01") },
                { QStringLiteral("range"), QStringLiteral("today") } },
            { QStringLiteral("today") } },
        { "a day the calendar lacks is no custom range",
            { { QStringLiteral("from"), QStringLiteral("2024-02-30") },
                { QStringLiteral("to"), QStringLiteral("2024-03-02") } },
            { QStringLiteral("30d") } },
        { "a leap day is a real day",
            { { QStringLiteral("from"), QStringLiteral("2024-02-29") },
                { QStringLiteral("to"), QStringLiteral("2024-03-02") } },
            { QStringLiteral("custom"), QStringLiteral("2024-02-29"), QStringLiteral("2024-03-02") } },
        { "month 13",
            { { QStringLiteral("from"), QStringLiteral("2024-13-01") },
                { QStringLiteral("to"), QStringLiteral("2024-12-02") } },
            { QStringLiteral("30d") } },
        { "a year before the supported ones",
            { { QStringLiteral("from"), QStringLiteral("1999-12-31") },
                { QStringLiteral("to"), QStringLiteral("2000-01-02") } },
            { QStringLiteral("30d") } },
        { "a year after them",
            { { QStringLiteral("from"), QStringLiteral("2100-12-01") },
                { QStringLiteral("to"), QStringLiteral("2101-01-01") } },
            { QStringLiteral("30d") } },
        { "exactly ten years",
            { { QStringLiteral("from"), QStringLiteral("2030-03-01") },
                { QStringLiteral("to"), QStringLiteral("2020-03-01") } },
            { QStringLiteral("custom"), QStringLiteral("2030-03-01"), QStringLiteral("2020-03-01") } },
        { "ten years and a day",
            { { QStringLiteral("from"), QStringLiteral("2020-03-01") },
                { QStringLiteral("to"), QStringLiteral("2030-03-02") } },
            { QStringLiteral("30d") } },
        { "the whole supported calendar",
            { { QStringLiteral("from"), QStringLiteral("2000-01-01") },
                { QStringLiteral("to"), QStringLiteral("2100-12-31") } },
            { QStringLiteral("30d") } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ReportRequest read = ReportRequest::fromQuery(c.query);
        EXPECT_EQ(read, c.request);
        EXPECT_EQ(ReportRequest::fromQuery(read.toQuery()), read) << "its own query reads back the same";
    }
    const ReportRequest custom { QStringLiteral("custom"), QStringLiteral("2025-03-01"), QStringLiteral("2025-03-10") };
    EXPECT_EQ(custom.toString(), QStringLiteral("custom(2025-03-01..2025-03-10)"));
    EXPECT_EQ(custom.toQuery(),
        (Query { { QStringLiteral("from"), QStringLiteral("2025-03-01") },
            { QStringLiteral("to"), QStringLiteral("2025-03-10") } }));
    EXPECT_EQ(ReportRequest { QStringLiteral("7d") }.toString(), QStringLiteral("7d"));
}

TEST(ReportRange, NamedRangesCountStoreDaysUpToToday)
{
    const QString baghdad = QStringLiteral("Asia/Baghdad");
    struct Case {
        const char* name;
        const char* range;
        const char* now;
        const char* fromDay;
        const char* toDay;
    } cases[] = {
        { "today", "today", "2025-03-03T10:00:00Z", "2025-03-03", "2025-03-03" },
        { "7 days into February", "7d", "2025-03-03T10:00:00Z", "2025-02-25", "2025-03-03" },
        { "7 days over a leap day", "7d", "2024-03-03T10:00:00Z", "2024-02-26", "2024-03-03" },
        { "30 days", "30d", "2025-03-03T10:00:00Z", "2025-02-02", "2025-03-03" },
        { "90 days", "90d", "2025-03-03T10:00:00Z", "2024-12-04", "2025-03-03" },
        { "this month", "thisMonth", "2025-01-15T10:00:00Z", "2025-01-01", "2025-01-15" },
        { "last month across the year", "lastMonth", "2025-01-15T10:00:00Z", "2024-12-01", "2024-12-31" },
        { "last month ending on a leap day", "lastMonth", "2024-03-31T10:00:00Z", "2024-02-01", "2024-02-29" },
        { "an unknown key is 30 days", "week", "2025-03-03T10:00:00Z", "2025-02-02", "2025-03-03" },
        { "late evening UTC is the next store day", "today", "2025-03-02T22:30:00Z", "2025-03-03", "2025-03-03" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ReportRange range = resolveReportRange({ QString::fromLatin1(c.range) }, utc(c.now), baghdad);
        EXPECT_EQ(range.fromDay, QString::fromLatin1(c.fromDay));
        EXPECT_EQ(range.toDay, QString::fromLatin1(c.toDay));
        EXPECT_EQ(range.range,
            isNamedReportRange(QString::fromLatin1(c.range)) ? QString::fromLatin1(c.range) : QStringLiteral("30d"));
        EXPECT_EQ(range.endsToday(), QString::fromLatin1(c.range) != QLatin1String("lastMonth"));
    }
}

// The instants are local midnights of the store's zone, also across a change of the clocks.
TEST(ReportRange, DayBoundariesInTheStoreZone)
{
    struct Case {
        const char* name;
        const char* zone;
        ReportRequest request;
        const char* start;
        const char* end;
    } cases[] = {
        { "a day in UTC+3", "Asia/Baghdad",
            { QStringLiteral("custom"), QStringLiteral("2025-03-03"), QStringLiteral("2025-03-03") },
            "2025-03-02T21:00:00Z", "2025-03-03T21:00:00Z" },
        { "an unknown zone is Baghdad's", "Mars/Olympus",
            { QStringLiteral("custom"), QStringLiteral("2025-03-03"), QStringLiteral("2025-03-03") },
            "2025-03-02T21:00:00Z", "2025-03-03T21:00:00Z" },
        { "Berlin's spring day of 23 hours", "Europe/Berlin",
            { QStringLiteral("custom"), QStringLiteral("2025-03-30"), QStringLiteral("2025-03-30") },
            "2025-03-29T23:00:00Z", "2025-03-30T22:00:00Z" },
        { "Berlin's autumn day of 25 hours", "Europe/Berlin",
            { QStringLiteral("custom"), QStringLiteral("2025-10-26"), QStringLiteral("2025-10-26") },
            "2025-10-25T22:00:00Z", "2025-10-26T23:00:00Z" },
        { "a Berlin week over the spring change", "Europe/Berlin",
            { QStringLiteral("custom"), QStringLiteral("2025-03-27"), QStringLiteral("2025-04-02") },
            "2025-03-26T23:00:00Z", "2025-04-02T22:00:00Z" },
        { "custom days are put in order", "Asia/Baghdad",
            { QStringLiteral("custom"), QStringLiteral("2025-03-10"), QStringLiteral("2025-03-01") },
            "2025-02-28T21:00:00Z", "2025-03-10T21:00:00Z" },
        { "a day the calendar lacks rolls over", "UTC",
            { QStringLiteral("custom"), QStringLiteral("2024-02-30"), QStringLiteral("2024-02-30") },
            "2024-03-01T00:00:00Z", "2024-03-02T00:00:00Z" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ReportRange range
            = resolveReportRange(c.request, utc("2025-06-01T12:00:00Z"), QString::fromLatin1(c.zone));
        EXPECT_EQ(range.start, utc(c.start));
        EXPECT_EQ(range.end, utc(c.end));
        EXPECT_TRUE(range.isCustom());
        EXPECT_EQ(QString::compare(range.fromDay, range.toDay) <= 0, true);
    }
    const ReportRange day
        = resolveReportRange({ QStringLiteral("custom"), QStringLiteral("2025-03-03"), QStringLiteral("2025-03-03") },
            utc("2025-03-03T10:00:00Z"), QStringLiteral("Asia/Baghdad"));
    EXPECT_EQ(day.lastInstant(), utc("2025-03-03T20:59:59Z"));
    EXPECT_TRUE(day.isSingleDay());
    EXPECT_TRUE(day.endsToday());
    EXPECT_EQ(day.fromDay, QStringLiteral("2025-03-03"));

    // A "7d" range on a Berlin day after the change starts at the local midnight six days back.
    const ReportRange week
        = resolveReportRange({ QStringLiteral("7d") }, utc("2025-04-02T10:00:00Z"), QStringLiteral("Europe/Berlin"));
    EXPECT_EQ(week.fromDay, QStringLiteral("2025-03-27"));
    EXPECT_EQ(week.start, utc("2025-03-26T23:00:00Z"));
    EXPECT_EQ(week.end, utc("2025-04-02T22:00:00Z"));
}

TEST(ReportRange, PickedDateOfADayKey)
{
    EXPECT_EQ(pickedOfDayKey(QStringLiteral("2025-03-07")), QDate(2025, 3, 7));
    EXPECT_EQ(pickedOfDayKey(QStringLiteral("2024-02-30")), QDate(2024, 3, 1));
    EXPECT_FALSE(pickedOfDayKey(QStringLiteral("7.3.2025")).isValid());
}

} // namespace
} // namespace report_range_test
} // namespace tarlex
