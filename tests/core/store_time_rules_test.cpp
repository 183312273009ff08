// Rules that look at store-local time: report buckets, payroll months, table times and
// customer absence.
#include "core/back_office/payroll.h"
#include "core/back_office/reports.h"
#include "core/customers/customer_absence.h"
#include "core/errors.h"
#include "core/restaurant/table_time.h"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

namespace tarlex {
namespace store_time_rules_test {
namespace {

const std::optional<QString> baghdad = QStringLiteral("Asia/Baghdad"); // UTC+3
const std::optional<QString> utc = QStringLiteral("UTC");

QDateTime at(const char* iso)
{
    // The literals end in Z, so the parsed value is in UTC and the tests do not depend on the time
    // zone of the machine.
    return QDateTime::fromString(QString::fromUtf8(iso), Qt::ISODateWithMs);
}

int64_t ms(const char* iso)
{
    return at(iso).toMSecsSinceEpoch();
}

// Only the presence of voidedAt matters to these tests; its fixed value lies after the one order
// that uses it.
SoldOrder sold(const char* when, int64_t total, int64_t tax = 0, bool voided = false)
{
    SoldOrder o;
    o.soldAt = QString::fromUtf8(when);
    o.totalMinor = total;
    o.taxMinor = tax;
    if (voided)
        o.voidedAt = QStringLiteral("2025-03-08T00:00:00Z");
    return o;
}

TEST(StoreTimeRules, RevenueByHourAndDay)
{
    const std::vector<SoldOrder> orders {
        sold("2025-03-07T23:30:00.000Z", 1000, 100), // 02:30 on the 8th in Baghdad
        sold("2025-03-07T09:00:00.000Z", 500, 50), sold("2025-03-07T09:59:00.000Z", 700, 0, true),
        sold("2025-03-12T09:00:00.000Z", 9999, 9), // outside the range
    };
    // There is no date range here, so the order of 12 March counts as well. At UTC+3 both 09:00Z
    // orders fall into hour 12, giving 500 + 9999 = 10499 from two orders, while the voided 700
    // adds neither money nor count. Hours without sales are still present as zero buckets.
    const auto hours = revenueByHour(orders, baghdad);
    ASSERT_EQ(hours.size(), 24u);
    EXPECT_EQ(hours[2], (HourBucket { 2, 1000, 1 }));
    EXPECT_EQ(hours[12], (HourBucket { 12, 10499, 2 }));
    EXPECT_EQ(hours[23], (HourBucket { 23, 0, 0 }));
    EXPECT_EQ(revenueByHour(orders, utc)[23], (HourBucket { 23, 1000, 1 }));

    // The bounds are store-local midnights written in UTC: 21:00Z on the 6th is 00:00 on the 7th
    // in Baghdad, and 20:59:59.999Z on the 9th is the last millisecond of the 9th. The 9th has no
    // sales but still gets a bucket, and the order sold at 23:30Z on the 7th belongs to the 8th.
    const auto days = revenueByDay(
        orders, QStringLiteral("2025-03-06T21:00:00.000Z"), QStringLiteral("2025-03-09T20:59:59.999Z"), baghdad);
    EXPECT_EQ(days,
        (std::vector<DayBucket> {
            { "2025-03-07", 500, 1, 50 }, { "2025-03-08", 1000, 1, 100 }, { "2025-03-09", 0, 0, 0 } }));
    // An unreadable sale time must raise an error, since skipping the order would silently
    // understate revenue.
    EXPECT_THROW(revenueByHour({ sold("someday", 1) }, baghdad), FormatException);
}

TEST(StoreTimeRules, PayrollMonthInStoreTime)
{
    // 21:30Z on 31 March is 00:30 on 1 April in Baghdad, so the same instant belongs to different
    // payroll months in the two zones.
    EXPECT_EQ(monthKey(at("2025-03-31T21:30:00Z"), baghdad), QStringLiteral("2025-04"));
    EXPECT_EQ(monthKey(at("2025-03-31T21:30:00Z"), utc), QStringLiteral("2025-03"));
    // An unknown zone name falls back to UTC+3 and not to UTC: 23:00Z becomes 02:00 on 1 January,
    // which moves the key into the next year.
    EXPECT_EQ(monthKey(ms("2024-12-31T23:00:00Z"), std::optional<QString>(QStringLiteral("garbage"))),
        QStringLiteral("2025-01"));
    EXPECT_EQ(storeUtcOffset(baghdad, at("2025-03-07T00:00:00Z")), std::chrono::minutes(180));
}

TEST(StoreTimeRules, TableTimes)
{
    using namespace table_time;
    // Started minutes are not counted, a start in the future gives 0, and the result is capped at
    // 2^31; the 8000 years below would be about 4.2 billion minutes.
    EXPECT_EQ(minutesSince(at("2025-03-07T10:00:00Z"), at("2025-03-07T10:45:59Z")), 45);
    EXPECT_EQ(minutesSince(at("2025-03-07T10:00:00Z"), at("2025-03-07T09:00:00Z")), 0);
    EXPECT_EQ(minutesSince(at("1000-01-01T00:00:00Z"), at("9000-01-01T00:00:00Z")), int64_t { 1 } << 31);

    const QDateTime now = at("2025-03-07T12:00:00Z"); // 15:00 in Baghdad
    // Below 90 minutes the age is shown in minutes, from exactly 90 on as a time. The third case
    // is 23:59 on the previous day in Baghdad, and the change of store day decides there.
    EXPECT_EQ(openSinceKind(now.addSecs(-89 * 60), now, baghdad), OpenSinceKind::minutes);
    EXPECT_EQ(openSinceKind(now.addSecs(-90 * 60), now, baghdad), OpenSinceKind::time);
    EXPECT_EQ(openSinceKind(at("2025-03-06T20:59:00Z"), now, baghdad), OpenSinceKind::day);

    EXPECT_EQ(dayAwareTime(at("2025-03-07T11:05:00Z"), now, QStringLiteral("en"), baghdad), QStringLiteral("14:05"));
    EXPECT_EQ(
        dayAwareTime(at("2025-03-06T11:05:00Z"), now, QStringLiteral("en"), baghdad), QStringLiteral("06.03 14:05"));
}

TEST(StoreTimeRules, CustomerAbsence)
{
    const int64_t now = ms("2025-03-07T06:00:00Z"); // 09:00 in Baghdad
    const VisitInput yesterdayEvening { ms("2024-01-01T00:00:00Z"), ms("2025-03-06T18:00:00Z"), std::nullopt };
    // Days are counted by store calendar date, not in blocks of 24 hours: 21:00 yesterday to 09:00
    // today is only 12 hours but counts as 1.
    EXPECT_EQ(absence(yesterdayEvening, now, baghdad), (Absence { ms("2025-03-06T18:00:00Z"), 1, false }));
    const VisitInput future { ms("2024-01-01T00:00:00Z"), std::nullopt, ms("2025-03-08T00:00:00Z") };
    // A visit later than now is clamped to 0 days, so the count does not go negative.
    EXPECT_EQ(absence(future, now, baghdad)->days, 0);
    const VisitInput onlyCreated { ms("2025-01-06T10:00:00Z"), std::nullopt, std::nullopt };
    // Without a purchase or visit the creation time stands in as the last visit and neverBought is
    // set. From 6 January to 7 March that is 25 + 28 + 7 = 60 days.
    EXPECT_EQ(absence(onlyCreated, now, baghdad), (Absence { ms("2025-01-06T10:00:00Z"), 60, true }));
    EXPECT_EQ(absence(onlyCreated, now, baghdad)->toJson().dump(),
        R"({"lastVisitMs":1736157600000,"days":60,"neverBought":true})");

    const std::vector<CustomerVisit> items {
        { "c", { ms("2025-01-06T12:00:00Z"), std::nullopt, std::nullopt } }, // 60 days
        { "b", onlyCreated }, // 60 days, earlier
        { "a", { ms("2025-02-05T10:00:00Z"), std::nullopt, std::nullopt } }, // 30 days
        { "d", { ms("2025-02-20T10:00:00Z"), std::nullopt, std::nullopt } }, // 15 days
    };
    // The threshold of 20 days drops d with its 15. The longest absence comes first, and b
    // precedes c at an equal 60 days because its last visit is two hours earlier. The input order
    // and the ids differ from the expected order, so neither can produce it by chance.
    const auto ranked = rankAbsent(items, now, baghdad, 20);
    ASSERT_EQ(ranked.size(), 3u);
    EXPECT_EQ(ranked[0].customerId, QStringLiteral("b"));
    EXPECT_EQ(ranked[1].customerId, QStringLiteral("c"));
    EXPECT_EQ(ranked[2].customerId, QStringLiteral("a"));

    // The threshold is inclusive, so both customers with exactly 60 days stay. In the filtered
    // view below, a is in the set but has only 30 days, and b has the days but is not in the set,
    // which leaves c.
    const AbsentView view = absentView(items, now, baghdad, 60, std::nullopt);
    EXPECT_TRUE(view.anyLongAbsent);
    ASSERT_EQ(view.customers.size(), 2u);
    const AbsentView filtered = absentView(items, now, baghdad, 60, std::set<QString> { "c", "a" });
    EXPECT_TRUE(filtered.anyLongAbsent);
    ASSERT_EQ(filtered.customers.size(), 1u);
    EXPECT_EQ(filtered.customers[0].customerId, QStringLiteral("c"));
    // The 15 days of this customer pass the threshold of 10 given here, yet the flag stays false,
    // so it does not follow from that argument.
    EXPECT_FALSE(absentView({ items[3] }, now, baghdad, 10, std::nullopt).anyLongAbsent);
}

} // namespace
} // namespace store_time_rules_test
} // namespace tarlex
