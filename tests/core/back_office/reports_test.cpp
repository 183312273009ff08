/*
 * Checks the sales reports and the net profit calculation on small hand-made orders whose results
 * can be worked out on paper. The two builders fill in only the figures the reports read, and
 * tests then adjust single fields, such as tax or the void time. Voided orders appear in several
 * lists with amounts large enough to show up if they were counted. Amounts are whole minor units,
 * while quantities may be fractions, so rounding is part of what is tested.
 */
#include "core/back_office/net_profit.h"
#include "core/back_office/reports.h"
#include "core/errors.h"
#include "core/reports/report_range.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>

namespace tarlex {
namespace reports_test {
namespace {

SoldLine line(std::optional<QString> product, double qty, int64_t subtotal, int64_t cost = 0, int64_t pack = 1)
{
    SoldLine l;
    l.productId = std::move(product);
    // Reads the id from the line, since the parameter has already been moved from. A line without
    // a product gets the name "free".
    l.nameI18n = { { QStringLiteral("en"), l.productId.value_or(QStringLiteral("free")) } };
    l.quantity = qty;
    l.subtotalMinor = subtotal;
    l.costMinor = cost;
    l.packQty = pack;
    return l;
}

SoldOrder order(std::vector<SoldLine> lines, int64_t total, int64_t tax = 0, std::optional<QString> voided = {})
{
    SoldOrder o;
    o.soldAt = QStringLiteral("2025-03-07T10:00:00.000Z");
    o.lines = std::move(lines);
    o.totalMinor = total;
    o.taxMinor = tax;
    // The subtotal follows from the lines but the total is given separately; comparing the two is
    // how a test makes tax lie on top of the prices or inside them.
    for (const SoldLine& l : o.lines)
        o.subtotalMinor += l.subtotalMinor;
    o.voidedAt = std::move(voided);
    return o;
}

TEST(Reports, TaxInLines)
{
    // 6000 + 4000 + 1500 tax = 11500, so the tax was added on top and the lines contain none of
    // it.
    SoldOrder o = order({ line("a", 1, 6000), line("b", 1, 4000) }, 11500, 1500);
    EXPECT_EQ(taxInLines(o), (std::vector<int64_t> { 0, 0 })); // added on top
    o.totalMinor = 10000; // included in the prices
    EXPECT_EQ(taxInLines(o), (std::vector<int64_t> { 900, 600 }));
    // Service tax is not part of the line prices: 1500 - 500 leaves 1000, split 6000 to 4000 into
    // 600 and 400.
    o.serviceTaxMinor = 500;
    EXPECT_EQ(taxInLines(o), (std::vector<int64_t> { 600, 400 }));
    // Tax recorded on the lines replaces the split by share, and the amounts are taken as they
    // stand, even though they do not add up to the order's tax.
    o.lines[0].taxBp = 1500;
    o.lines[0].taxMinor = 783;
    o.lines[1].taxMinor = 11;
    EXPECT_EQ(taxInLines(o), (std::vector<int64_t> { 783, 11 }));
    EXPECT_EQ(taxInLines(order({ line("a", 1, 6000) }, 5000, 0)), (std::vector<int64_t> { 0 }));
    EXPECT_TRUE(taxInLines(order({}, 100, 10)).empty());
}

TEST(Reports, DiscountTotalsSkipVoidedOrders)
{
    SoldOrder a = order({ line("a", 1, 1000), line("b", 1, 1000) }, 1800);
    a.lines[0].promoDiscountMinor = 100;
    a.lines[1].promoDiscountMinor = 50;
    a.discountMinor = 30;
    a.codeDiscountMinor = 20;
    SoldOrder v = a;
    v.voidedAt = QStringLiteral("2025-03-07T11:00:00Z");
    SoldOrder emptyVoid = a;
    emptyVoid.voidedAt = QString(); // an empty void time is a valid order
    // Two of the three orders count. Each has 150 promotion and 30 order discount, so 2 x 180 =
    // 360 in total and 2 x 150 = 300 from promotions. The code's 20 is already inside the 30 and
    // is only listed separately, as 40.
    EXPECT_EQ(discountTotals({ a, v, emptyVoid }), (DiscountTotals { 360, 300, 40 }));
}

TEST(Reports, AllProducts)
{
    const std::vector<SoldOrder> orders {
        order({ line("milk", 2, 1000, 300, 6), line(std::nullopt, 1, 500), line("bread", 1.5, 3000, 1001) }, 4500),
        order({ line("bread", 0.0005, 0), line(std::nullopt, 1, 700) }, 700),
        order({ line("milk", 1, 99999) }, 99999, 0, QStringLiteral("2025-03-07T12:00:00Z")),
        order({ line("eggs", 1, 1200) }, 1200),
    };
    const auto top = allProducts(orders);
    ASSERT_EQ(top.size(), 4u);
    EXPECT_EQ(top[0].productId, QStringLiteral("bread"));
    // 1.5 + 0.0005 = 1.5005 is rounded to three decimals, and the cost of 1.5 x 1001 = 1501.5 goes
    // up to 1502.
    EXPECT_DOUBLE_EQ(top[0].quantity, 1.501);
    EXPECT_EQ(top[0].profitMinor, 3000 - 1502);
    // Lines without a product form one shared group: 500 + 700 = 1200.
    EXPECT_EQ(top[1].productId, std::nullopt);
    EXPECT_EQ(top[1].revenueMinor, 1200);
    EXPECT_EQ(top[1].nameI18n, (LocalizedText { { "en", "free" } }));
    EXPECT_EQ(top[2].productId, QStringLiteral("eggs")); // equal revenue: first sold stays first
    EXPECT_EQ(top[3].productId, QStringLiteral("milk"));
    // Quantity is in single units, 2 packs of 6, but cost is per pack sold, 2 x 300 = 600. The
    // voided sale of 99999 would otherwise put milk first.
    EXPECT_DOUBLE_EQ(top[3].quantity, 12);
    EXPECT_EQ(top[3].profitMinor, 1000 - 600);
}

TEST(Reports, ProfitSummary)
{
    const std::vector<SoldOrder> orders {
        order({ line("a", 2, 10000, 2500), line("b", 1, 1500), line(std::nullopt, 1, 500) }, 11500, 1500),
        order({ line("c", 1, 5000, 1000) }, 5000, 0, QStringLiteral("2025-03-07T12:00:00Z")),
    };
    const ProfitSummary s = profitSummary(orders);
    // The voided 5000 stays out of the revenue of 11500. Less 1500 tax that is 10000, and the cost
    // of 2 x 2500 = 5000 leaves half of it.
    EXPECT_EQ(s, (ProfitSummary { 11500, 5000, 5000, 1, 1, 0 }));
    EXPECT_EQ(profitSummary({}), (ProfitSummary {}));
    // With no revenue there is nothing to divide by, so the margin is 0 despite the cost.
    EXPECT_EQ(profitSummary({ order({ line("a", 1, 0, 10) }, 0) }).marginBp, 0);

    // An infinite quantity has no whole-number cost, so both reports refuse the order instead of
    // returning a meaningless amount.
    const auto bad = order({ line("a", std::numeric_limits<double>::infinity(), 100, 5) }, 100);
    EXPECT_THROW(profitSummary({ bad }), ArgumentError);
    EXPECT_THROW(allProducts({ bad }), ArgumentError);
}

// Every calendar day of a range is one bucket, in order, whatever its length: across the
// autumn and the spring change of Berlin (the spring day is reached from 23:00 winter time,
// which stepping whole days of 24 hours jumps over), and in Beirut, whose clocks change at
// midnight, so that one day begins at 01:00 and another lasts 25 hours.
TEST(Reports, RevenueByDayAcrossClockChanges)
{
    struct Case {
        const char* name;
        const char* zone;
        const char* from;
        const char* to;
        // Counted with both ends: Berlin has 12 + 30 + 31 + 31 + 28 + 31 + 5 = 168 days from
        // October to April.
        int days;
        const char* saleAt; // a sale on the changing day
        // For the long day in Beirut, 21:30 UTC falls in the repeated hour, at 23:30 on the 25th.
        // Using the summer offset would place it at 00:30 on the 26th.
        const char* saleDay;
    } cases[] = {
        { "Berlin, autumn then spring", "Europe/Berlin", "2024-10-20", "2025-04-05", 168, "2025-03-30T10:00:00Z",
            "2025-03-30" },
        { "Beirut, a day starting at 01:00", "Asia/Beirut", "2025-03-28", "2025-04-02", 6, "2025-03-30T09:00:00Z",
            "2025-03-30" },
        { "Beirut, a day of 25 hours", "Asia/Beirut", "2025-10-24", "2025-10-28", 5, "2025-10-25T21:30:00Z",
            "2025-10-25" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString zone = QString::fromLatin1(c.zone);
        // The given "now" lies after all three ranges, so none of them reaches into the future.
        const ReportRange range
            = resolveReportRange({ QStringLiteral("custom"), QString::fromLatin1(c.from), QString::fromLatin1(c.to) },
                QDateTime::fromString(QStringLiteral("2025-11-01T00:00:00Z"), Qt::ISODate), zone);
        SoldOrder sale = order({ line("a", 1, 700) }, 700);
        sale.soldAt = QString::fromLatin1(c.saleAt);
        SoldOrder first = order({ line("a", 1, 5) }, 5);
        // The sales at both edges sit on the exact first and last instants, so a day boundary that
        // is off by an hour would lose or move the 5 or the 9.
        first.soldAt = range.start.toString(Qt::ISODateWithMs);
        SoldOrder last = order({ line("a", 1, 9) }, 9);
        last.soldAt = range.lastInstant().toString(Qt::ISODateWithMs);
        // Passed out of time order on purpose: a sale's bucket must depend on its instant, not on
        // its place in the list.
        const auto days = revenueByDay({ sale, first, last }, range.start.toString(Qt::ISODateWithMs),
            range.lastInstant().toString(Qt::ISODateWithMs), zone);
        ASSERT_EQ(int(days.size()), c.days);
        EXPECT_EQ(days.front().day, QString::fromLatin1(c.from));
        EXPECT_EQ(days.back().day, QString::fromLatin1(c.to));
        EXPECT_EQ(days.front().revenueMinor, 5) << "the range's first instant is its first day";
        EXPECT_EQ(days.back().revenueMinor, 9) << "its last instant its last day";
        // The right count alone could hide one day missing and another doubled, so each
        // neighbouring pair is checked.
        for (size_t i = 1; i < days.size(); ++i)
            EXPECT_EQ(pickedOfDayKey(days[i - 1].day).addDays(1), pickedOfDayKey(days[i].day)) << "day " << i;
        const auto changed = std::find_if(
            days.begin(), days.end(), [&](const DayBucket& d) { return d.day == QString::fromLatin1(c.saleDay); });
        ASSERT_NE(changed, days.end());
        EXPECT_EQ(changed->revenueMinor, 700);
    }
}

TEST(NetProfit, ExpensesAndPayroll)
{
    const QString IQD = QStringLiteral("IQD");
    const QString USD = QStringLiteral("USD");
    const RatePair pair { USD, IQD }; // 1 USD = 1310 IQD
    // The costs are 100000 + 30000 + 13100 + 43100 = 186200. The 13100 is 10 USD at 1310. The row
    // of 999999 has its last flag set and is left out.
    const std::vector<NetProfitExpense> expenses {
        { QStringLiteral("rent"), std::nullopt, IQD, 100000, std::nullopt, false },
        { std::nullopt, QStringLiteral("c1"), IQD, 30000, std::nullopt, false },
        { QStringLiteral("ignored"), QStringLiteral("c1"), USD, 1000, 1'310'000'000, false }, // 10 USD
        { std::nullopt, QStringLiteral("c2"), USD, 500, std::nullopt, false }, // no rate
        { std::nullopt, QStringLiteral("c2"), QStringLiteral("EUR"), 700, 1'400'000'000, false }, // not the pair
        { QStringLiteral("rent"), std::nullopt, IQD, 999999, std::nullopt, true },
        { std::nullopt, QStringLiteral("c3"), IQD, 43100, std::nullopt, false },
    };
    const std::vector<NetProfitPayout> payouts { { IQD, 250000 }, { USD, 300 }, { USD, 200 } };
    const NetProfitResult r = netProfit(expenses, true, payouts, true, IQD, pair, 1'000'000);
    EXPECT_TRUE(r.hasCosts);
    EXPECT_EQ(r.lines,
        (std::vector<NetProfitLine> { { "salesProfit", 1'000'000 }, { "expenses", -186200 }, { "payroll", -250000 } }));
    // 1000000 - 186200 - 250000 = 563800; amounts that could not be converted are reported apart
    // and do not lower it.
    EXPECT_EQ(r.netMinor, 563800);
    ASSERT_EQ(r.categories.size(), 3u);
    // Largest first. The row carrying both "ignored" and "c1" is counted under c1, so the second
    // key wins over the first.
    EXPECT_EQ(r.categories[0], (NetProfitCategory { "rent", std::nullopt, 100000 }));
    EXPECT_EQ(r.categories[1], (NetProfitCategory { std::nullopt, "c1", 43100 })); // 30000 + 13100; ties by key text
    EXPECT_EQ(r.categories[2], (NetProfitCategory { std::nullopt, "c3", 43100 }));
    // Summed per currency and sorted by its code: EUR comes first although a USD row precedes it
    // in the input. A rate alone does not help EUR, because it is not in the pair.
    EXPECT_EQ(r.unconvertedExpenses, (std::vector<UnconvertedAmount> { { 700, "EUR" }, { 500, USD } }));
    // Payouts carry no rate of their own, so 300 + 200 USD stay unconverted even though the pair
    // is known.
    EXPECT_EQ(r.unconvertedPayroll, (std::vector<UnconvertedAmount> { { 500, USD } }));

    // Both switches are off, so the same expenses and payouts must leave no line, category or
    // unconverted amount behind.
    const NetProfitResult none = netProfit(expenses, false, payouts, false, IQD, pair, 1234);
    EXPECT_FALSE(none.hasCosts);
    EXPECT_EQ(none.lines, (std::vector<NetProfitLine> { { "salesProfit", 1234 } }));
    EXPECT_EQ(none.netMinor, 1234);
    EXPECT_TRUE(none.categories.empty());
    EXPECT_TRUE(none.unconvertedPayroll.empty());

    // Without a pair even the USD row that has a rate stays unconverted: costs fall by 13100 to
    // 173100, and USD rises to 1000 + 500 = 1500.
    const NetProfitResult noPair = netProfit(expenses, true, {}, false, IQD, std::nullopt, 0);
    EXPECT_EQ(noPair.lines.back(), (NetProfitLine { "expenses", -173100 }));
    EXPECT_EQ(noPair.unconvertedExpenses, (std::vector<UnconvertedAmount> { { 700, "EUR" }, { 1500, USD } }));
}

} // namespace
} // namespace reports_test
} // namespace tarlex
