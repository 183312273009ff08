/*
 * Checks payroll sums, the month a payout goes to, and the month, day and period rules used for
 * expenses. All inputs are literals and "today" is passed in as text, so no result depends on the
 * clock. Two sets of month functions are tested side by side and must not be swapped: the payroll
 * ones return something for malformed keys, while the expense ones throw. Period results are
 * compared as complete JSON text, which pins the field order as well as the values.
 */
#include "core/back_office/expense_month.h"
#include "core/back_office/expense_period.h"
#include "core/back_office/payroll.h"
#include "core/errors.h"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

namespace tarlex {
namespace payroll_expense_test {
namespace {

const QString IQD = QStringLiteral("IQD");

// Defaults describe the ordinary case, an unsettled entry in the salary currency, so a test spells
// out only what differs.
PayrollEntry entry(const char* id, const char* type, int64_t amount, bool settled = false, QString currency = IQD)
{
    return { QString::fromUtf8(id), QString::fromUtf8(type), currency, amount, settled };
}

TEST(Payroll, SumsUnsettledEntriesOfTheSalaryCurrency)
{
    // Net pay is 475500 + 25250 - 99750 - 10500 = 390500. The settled entry and the USD one are
    // skipped with a reason. The unknown type "gift" counts as applied, yet its 7777 enters no
    // sum.
    const PayrollResult r = computePayroll({ 475500, IQD,
        { entry("b", "bonus", 25250), entry("a", "advance", 99750), entry("p", "penalty", 10500),
            entry("s", "advance", 50500, true), entry("u", "bonus", 2000, false, QStringLiteral("USD")),
            entry("x", "gift", 7777) } });
    EXPECT_EQ(r.bonusesMinor, 25250);
    EXPECT_EQ(r.advancesMinor, 99750);
    EXPECT_EQ(r.penaltiesMinor, 10500);
    EXPECT_EQ(r.netPayableMinor, 390500);
    EXPECT_EQ(r.deficitMinor, 0);
    EXPECT_EQ(r.appliedEntryIds, (std::vector<QString> { "b", "a", "p", "x" }));
    EXPECT_EQ(r.skipped,
        (std::vector<SkippedEntry> {
            { "s", IQD, SkipReason::alreadySettled }, { "u", QStringLiteral("USD"), SkipReason::otherCurrency } }));

    // A negative advance counts by its size. 120500 - 150250 is below zero, so the net is held at
    // 0 and the missing 29750 is reported as the deficit.
    const PayrollResult negative = computePayroll({ 120500, IQD, { entry("a", "advance", -150250) } });
    EXPECT_EQ(negative.advancesMinor, 150250);
    EXPECT_EQ(negative.netPayableMinor, 0);
    EXPECT_EQ(negative.deficitMinor, 29750);
    // One more than the largest 64-bit amount must raise an error instead of wrapping round to a
    // negative salary.
    EXPECT_THROW(computePayroll({ INT64_MAX, IQD, { entry("b", "bonus", 1) } }), RangeError);
}

TEST(Payroll, MonthKeys)
{
    struct Case {
        const char* key;
        const char* next;
        const char* previous;
    };
    // Malformed keys never throw here. "abc" and "2025" have no month to step, so next returns
    // them unchanged, while previous yields NaN parts. "0999-3" is read as numbers: the year loses
    // its zero and the month gains one.
    const Case cases[] = {
        { "2025-12", "2026-01", "2025-11" },
        { "2025-09", "2025-10", "2025-08" },
        { "2025-01", "2025-02", "2024-12" },
        { "2025-03", "2025-04", "2025-02" },
        { "abc", "abc", "NaN-NaN" },
        { "2025", "2025", "2025-NaN" },
        { "0999-3", "999-04", "999-02" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        EXPECT_EQ(payroll::nextMonthKey(QString::fromUtf8(c.key)), QString::fromUtf8(c.next));
        EXPECT_EQ(payroll::previousMonthKey(QString::fromUtf8(c.key)), QString::fromUtf8(c.previous));
    }
}

TEST(Payroll, PayoutTarget)
{
    const QString march = QStringLiteral("2025-03");
    // In these cases the first flag tells that the asked month is already paid. The second is true
    // when the target is the month right after it and false when the walk went further, to May.
    // The third is true for a paid month with a last argument of 0, and false with 2.
    EXPECT_EQ(payoutTarget(march, { march }, 0), (PayoutTarget { QStringLiteral("2025-04"), true, true, true }));
    EXPECT_EQ(payoutTarget(march, { march }, 2), (PayoutTarget { QStringLiteral("2025-04"), true, true, false }));
    EXPECT_EQ(payoutTarget(march, { march, QStringLiteral("2025-04") }, 0),
        (PayoutTarget { QStringLiteral("2025-05"), true, false, true }));
    EXPECT_EQ(payoutTarget(march, {}, 0), (PayoutTarget { march, false, false, false }));
    // Stepping a key without a month gives the same key back, so the walk can never leave "junk"
    // and must still come to an end.
    EXPECT_EQ(payoutTargetMonth(QStringLiteral("junk"), { QStringLiteral("junk") }), QStringLiteral("junk"));

    // Every month paid: the walk stops after 1200 steps.
    std::vector<QString> all;
    // 1300 paid months reach beyond the limit, so the walk finds no free month. 1200 steps are 100
    // years, which is why it ends on 2125-03 even though that month is in the list too.
    QString m = march;
    for (int i = 0; i < 1300; ++i, m = payroll::nextMonthKey(m))
        all.push_back(m);
    EXPECT_EQ(payoutTargetMonth(march, all), QStringLiteral("2125-03"));
}

TEST(ExpenseMonth, StrictMonthRules)
{
    EXPECT_TRUE(expense_month::isMonthKey(QStringLiteral("2025-03")));
    // Each key breaks one rule: padding, month range, nothing after the month, a four-digit year,
    // no day part. The newline case matters because a pattern's end anchor can match just before a
    // final newline.
    for (const char* bad : { "2025-3", "2025-13", "2025-00", "2025-03\n", "25-03", "2025-03-01" }) {
        SCOPED_TRACE(bad);
        EXPECT_FALSE(expense_month::isMonthKey(QString::fromUtf8(bad)));
    }
    EXPECT_EQ(expense_month::monthDays(QStringLiteral("2024-02")),
        std::make_pair(QStringLiteral("2024-02-01"), QStringLiteral("2024-02-29")));
    EXPECT_EQ(expense_month::monthDays(QStringLiteral("2025-02")).second, QStringLiteral("2025-02-28"));
    // The argument name and message are compared as well as the type, so changing either text
    // breaks this test. FAIL is reached only if nothing was thrown.
    try {
        expense_month::monthDays(QStringLiteral("2025-13"));
        FAIL();
    } catch (const ArgumentError& e) {
        EXPECT_EQ(e.name(), QStringLiteral("key"));
        EXPECT_EQ(e.message(), QStringLiteral("kein Monat"));
    }
    EXPECT_EQ(expense_month::nextMonthKey(QStringLiteral("2025-12")), QStringLiteral("2026-01"));
    // Two different failures: "2025" does not split into year and month and gives a StateError,
    // whereas "2025-ab" splits but its month is no number and gives a FormatException. The payroll
    // function returns "2025" as it is.
    try {
        expense_month::nextMonthKey(QStringLiteral("2025"));
        FAIL();
    } catch (const StateError& e) {
        EXPECT_EQ(e.message(), QStringLiteral("Pattern matching error"));
    }
    EXPECT_THROW(expense_month::nextMonthKey(QStringLiteral("2025-ab")), FormatException);
    // The number is always the distance, and the word says how the first argument compares with
    // the second: 3 against 5 is 2 less.
    EXPECT_EQ(expense_month::monthDelta(3, 5), std::make_pair(int64_t { 2 }, QStringLiteral("less")));
    EXPECT_EQ(expense_month::monthDelta(5, 5), std::make_pair(int64_t { 0 }, QStringLiteral("same")));
    EXPECT_EQ(expense_month::monthDelta(9, 5), std::make_pair(int64_t { 4 }, QStringLiteral("more")));
}

TEST(ExpensePeriod, DayKeys)
{
    using namespace expense_period;
    EXPECT_TRUE(isDayKey(QStringLiteral("2024-02-29")));
    EXPECT_TRUE(isDayKey(QStringLiteral("1850-01-01")));
    EXPECT_FALSE(isDayKey(QStringLiteral("2025-02-29")));
    EXPECT_FALSE(isDayKey(QStringLiteral("2025-2-01")));
    EXPECT_EQ(addDays(QStringLiteral("2024-12-31"), 1), QStringLiteral("2025-01-01"));
    EXPECT_EQ(addDays(QStringLiteral("2024-03-01"), -1), QStringLiteral("2024-02-29"));
    // Both end days count: they lie 365 days apart in the leap year 2024, which makes 366.
    EXPECT_EQ(inclusiveDays(QStringLiteral("2024-01-01"), QStringLiteral("2024-12-31")), 366);
    // Weeks run from Saturday to Friday, so a Friday goes back six days, a Saturday stays and a
    // Sunday goes back one.
    EXPECT_EQ(weekStart(QStringLiteral("2025-03-07")), QStringLiteral("2025-03-01")); // Friday
    EXPECT_EQ(weekStart(QStringLiteral("2025-03-01")), QStringLiteral("2025-03-01")); // Saturday
    EXPECT_EQ(weekStart(QStringLiteral("2025-03-02")), QStringLiteral("2025-03-01")); // Sunday
    try {
        addDays(QStringLiteral("2025-02-30"), 1);
        FAIL();
    } catch (const ArgumentError& e) {
        EXPECT_EQ(e.name(), QStringLiteral("day"));
        EXPECT_EQ(e.message(), QStringLiteral("kein Tag"));
    }
}

// Fixes today at Friday 2025-03-07. Absent arguments stay distinct from empty strings.
QString periodJson(const std::optional<QString>& period, const std::optional<QString>& from = std::nullopt,
    const std::optional<QString>& to = std::nullopt, const std::optional<QString>& month = std::nullopt)
{
    return QString::fromStdString(
        expense_period::resolvePeriod(QStringLiteral("2025-03-07"), period, from, to, month).toJson().dump());
}

TEST(ExpensePeriod, ResolvesWeeksMonthsAndRanges)
{
    // The current month is also the fallback for unusable input. Its next is null because there is
    // no stepping past today's month.
    const QString march
        = R"({"kind":"month","first":"2025-03-01","last":"2025-03-31","prevFirst":"2025-02-01","prevLast":"2025-02-28",)"
          R"("prev":{"period":"month","month":"2025-02"},"next":null,"month":"2025-03","error":null})";
    // Cuts off the closing "null}" (5 characters), so the text ends at "error": and a case can
    // append its own code. A rejected range still returns the current month's dates next to the
    // error.
    const QString marchWith = march.left(march.size() - 5);
    struct Case {
        std::optional<QString> period, from, to, month;
        QString json;
    };
    // A future month or week falls back to the current one without an error. A day inside a past
    // week is moved to its Saturday: 2025-02-10 gives 02-08 to 02-14. A custom range is compared
    // with the equally long stretch just before it, so 31 days of January look back to 12-01. The
    // longest range is 366 days: all of 2024 passes, one day more is "tooLong". Custom with an
    // empty start is treated as no range at all.
    const Case cases[] = {
        { std::nullopt, std::nullopt, std::nullopt, std::nullopt, march },
        { QStringLiteral("year"), std::nullopt, std::nullopt, QStringLiteral("2025-04"), march },
        { std::nullopt, std::nullopt, std::nullopt, QStringLiteral("2025-3"), march },
        { std::nullopt, std::nullopt, std::nullopt, QStringLiteral("2025-01"),
            R"({"kind":"month","first":"2025-01-01","last":"2025-01-31","prevFirst":"2024-12-01","prevLast":"2024-12-31",)"
            R"("prev":{"period":"month","month":"2024-12"},"next":{"period":"month","month":"2025-02"},"month":"2025-01","error":null})" },
        { QStringLiteral("week"), std::nullopt, std::nullopt, std::nullopt,
            R"({"kind":"week","first":"2025-03-01","last":"2025-03-07","prevFirst":"2025-02-22","prevLast":"2025-02-28",)"
            R"("prev":{"period":"week","from":"2025-02-22"},"next":null,"month":null,"error":null})" },
        { QStringLiteral("week"), QStringLiteral("2025-02-10"), std::nullopt, std::nullopt,
            R"({"kind":"week","first":"2025-02-08","last":"2025-02-14","prevFirst":"2025-02-01","prevLast":"2025-02-07",)"
            R"("prev":{"period":"week","from":"2025-02-01"},"next":{"period":"week","from":"2025-02-15"},"month":null,"error":null})" },
        { QStringLiteral("week"), QStringLiteral("2025-03-20"), std::nullopt, std::nullopt,
            R"({"kind":"week","first":"2025-03-01","last":"2025-03-07","prevFirst":"2025-02-22","prevLast":"2025-02-28",)"
            R"("prev":{"period":"week","from":"2025-02-22"},"next":null,"month":null,"error":null})" },
        { QStringLiteral("custom"), QStringLiteral("2025-01-01"), QStringLiteral("2025-01-31"), std::nullopt,
            R"({"kind":"custom","first":"2025-01-01","last":"2025-01-31","prevFirst":"2024-12-01","prevLast":"2024-12-31",)"
            R"("prev":null,"next":null,"month":null,"error":null})" },
        { QStringLiteral("custom"), QStringLiteral("2024-01-01"), QStringLiteral("2024-12-31"), std::nullopt,
            R"({"kind":"custom","first":"2024-01-01","last":"2024-12-31","prevFirst":"2022-12-31","prevLast":"2023-12-31",)"
            R"("prev":null,"next":null,"month":null,"error":null})" },
        { QStringLiteral("custom"), QStringLiteral("2024-01-01"), QStringLiteral("2025-01-01"), std::nullopt,
            marchWith + R"("tooLong"})" },
        { QStringLiteral("custom"), QStringLiteral("2025-02-30"), QStringLiteral("2025-03-01"), std::nullopt,
            marchWith + R"("invalid"})" },
        { QStringLiteral("custom"), QStringLiteral("2025-03-02"), QStringLiteral("2025-03-01"), std::nullopt,
            marchWith + R"("invalid"})" },
        { QStringLiteral("custom"), QString(), std::nullopt, std::nullopt, march },
    };
    // Prints "none" for an absent value and quotes for an empty one, which would look alike in a
    // failure message.
    const auto text = [](const std::optional<QString>& v) { return v ? "\"" + v->toStdString() + "\"" : "none"; };
    for (const Case& c : cases) {
        SCOPED_TRACE(
            "period " + text(c.period) + ", from " + text(c.from) + ", to " + text(c.to) + ", month " + text(c.month));
        EXPECT_EQ(periodJson(c.period, c.from, c.to, c.month), c.json);
    }
}

} // namespace
} // namespace payroll_expense_test
} // namespace tarlex
