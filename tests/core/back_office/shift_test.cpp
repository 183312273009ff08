/*
 * Checks the sums behind closing a cash drawer: the cash expected per currency, how a count
 * differs from it, how grave the gap is, and what the sales report totals. The tests pass plain
 * rows to free functions and mostly compare whole result structs, so a change in field order shows
 * up here. The output of expectedCash feeds countCash and drawerCurrencies, and one test sends the
 * same payment through summarize and expectedCash so that report and drawer cannot drift apart.
 * Amounts are integers in minor units.
 */
#include "core/back_office/shift.h"

#include <QSet>
#include <QStringList>

#include <gtest/gtest.h>

namespace tarlex {
namespace shift_test {
namespace {

const QString IQD = QStringLiteral("IQD");
const QString USD = QStringLiteral("USD");
const QString EUR = QStringLiteral("EUR");
const QString cash = QStringLiteral("cash");
const QString card = QStringLiteral("card");

TEST(Shift, OpeningFloatAloneIsExpected)
{
    const auto e = expectedCash({}, { { IQD, 50000 } });
    // Must be an ASSERT: the next lines index the vector and would read past its end if it were
    // empty.
    ASSERT_EQ(e.size(), 1u);
    EXPECT_EQ(e[0].currencyCode, IQD);
    EXPECT_EQ(e[0].expectedMinor, 50000);
    EXPECT_TRUE(expectedCash({}, {}).empty());
}

TEST(Shift, ExpectationPerCurrency)
{
    const std::vector<ShiftPayment> sales {
        { cash, USD, 1000, 2500, IQD }, // 10 USD in, 2 500 IQD change out
        { card, IQD, 99999, 0, std::nullopt },
        { cash, IQD, 20000, 500, std::nullopt }, // change without currency went in the tender's
    };
    DrawerMovements m;
    // The refund hands out 5000 IQD and takes 100 USD back as change, so one row moves two
    // currencies in opposite directions. Card and transfer rows must leave the drawer untouched.
    m.refunds = { { cash, IQD, 5000, 100, USD }, { card, IQD, 7000, 0, std::nullopt } };
    m.debtPayments = { { cash, IQD, 3000 }, { card, IQD, 4000 } };
    m.expenses = { { EUR, 200 } }; // whatever the method, it left the drawer
    m.customerCashOuts = { { cash, IQD, 1000 }, { QStringLiteral("transfer"), IQD, 9000 } };
    const auto e = expectedCash(sales, { { IQD, 50000 } }, m);
    ASSERT_EQ(e.size(), 3u);
    EXPECT_EQ(e[0], (CashExpectation { EUR, 0, 0, 0, 0, 0, 200, 0, -200 }));
    // 50000 float + 20000 taken - 3000 change (2500 + 500) + 3000 debt paid - 5000 refunded - 1000
    // cashed out = 64000.
    EXPECT_EQ(e[1], (CashExpectation { IQD, 50000, 20000, 3000, 3000, 5000, 0, 1000, 64000 }));
    // The change from the refund counts as a negative refund: 1000 - (-100) = 1100.
    EXPECT_EQ(e[2], (CashExpectation { USD, 0, 1000, 0, 0, -100, 0, 0, 1100 }));
}

TEST(Shift, CountComparesWithExpectation)
{
    const auto e = expectedCash({}, { { IQD, 50000 }, { USD, 100 } });
    // USD is expected but not counted, so it counts as 0 and the whole 100 is missing. EUR is
    // counted but not expected and gets no row.
    const auto counts = countCash(e, { { IQD, 45000 }, { EUR, 5 } });
    ASSERT_EQ(counts.size(), 2u);
    EXPECT_EQ(counts[0], (CashCount { IQD, 50000, 45000, -5000 }));
    EXPECT_EQ(counts[1], (CashCount { USD, 100, 0, -100 }));
}

TEST(Shift, VarianceSeverity)
{
    struct Case {
        int64_t difference;
        int64_t expected;
        VarianceSeverity severity;
    };
    // The limit for small is the larger of 1000 and one percent of the expected amount: for 500000
    // it is 5000, so 5000 is small and 5001 serious. A negative expectation does not widen it, or
    // 1001 against -500000 would be small. INT64_MIN has no positive counterpart in int64_t, so a
    // plain negation would overflow.
    const Case cases[] = {
        { 0, 50000, VarianceSeverity::ok },
        { 0, -7, VarianceSeverity::ok },
        { -999, 50000, VarianceSeverity::small },
        { -1000, 50000, VarianceSeverity::small },
        { -1001, 50000, VarianceSeverity::serious },
        { 5000, 500000, VarianceSeverity::small },
        { 5001, 500000, VarianceSeverity::serious },
        { -5001, 500000, VarianceSeverity::serious },
        { 1050, 104950, VarianceSeverity::small }, // 1049.5 rounds up to 1050
        { 1001, -500000, VarianceSeverity::serious },
        { INT64_MIN, 0, VarianceSeverity::serious },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.difference << " " << c.expected);
        EXPECT_EQ(varianceSeverity(c.difference, c.expected), c.severity);
    }
}

TEST(Shift, DrawerCurrenciesAndBlankLines)
{
    DrawerMovements m;
    m.expenses = { { EUR, 10 } };
    auto e = expectedCash({}, { { QStringLiteral("AAA"), 0 } }, m);
    e.push_back({ QStringLiteral("TRY"), 0, 0, 0, 0, 0, 0, 0, 500 }); // expected alone does not count
    // The home currency leads, the repeated USD appears once, and EUR joins because an expense
    // moved it. AAA with a zero float stays out.
    EXPECT_EQ(drawerCurrencies({ USD, IQD, USD }, IQD, e), (std::vector<QString> { IQD, USD, EUR }));

    EXPECT_TRUE(isBlankForeignCount(USD, IQD, 0, 0, std::nullopt, std::nullopt));
    // The home currency is never blank, even with zeros throughout, so its line always stays.
    EXPECT_FALSE(isBlankForeignCount(IQD, IQD, 0, 0, 0, 0));
    EXPECT_FALSE(isBlankForeignCount(USD, IQD, 0, 0, 5, 5));
    EXPECT_FALSE(isBlankForeignCount(USD, IQD, 10, 0, 0, 0));
}

TEST(Shift, SummaryByMethodAndCurrency)
{
    // The first order carries a void time and drops out of the totals, leaving 15000 + 3000 =
    // 18000. The third holds a present but null string, which does not count as voided.
    const std::vector<ShiftOrder> orders {
        { 9000, QStringLiteral("2025-03-07T10:00:00.000Z"), { { cash, 9000, IQD } } },
        { 15000, std::nullopt, { { cash, 5000, IQD }, { card, 10, USD }, { QStringLiteral("debt"), 2000, IQD } } },
        { 3000, QString(), { { card, 3000, IQD }, { cash, 1, EUR }, { QStringLiteral("debt"), 5, USD } } },
    };
    const ShiftSummary s = summarize(orders, USD);
    EXPECT_EQ(s.orderCount, 2);
    EXPECT_EQ(s.voidedCount, 1);
    EXPECT_EQ(s.totalMinor, 18000);
    EXPECT_EQ(s.debtMinor, 2005);
    QStringList texts;
    for (const MethodTotal& t : s.methodTotals)
        texts << t.toString();
    // The home currency USD comes first, then the others by code; within a currency the methods
    // are in alphabetical order.
    EXPECT_EQ(texts,
        (QStringList { "MethodTotal(card, USD, 10)", "MethodTotal(debt, USD, 5)", "MethodTotal(cash, EUR, 1)",
            "MethodTotal(card, IQD, 3000)", "MethodTotal(cash, IQD, 5000)", "MethodTotal(debt, IQD, 2000)" }));
}

// 1,050 paid with 2,000 and 950 handed back is 1,050 of cash, in the report as in the drawer.
TEST(Shift, CashTotalsAreTheCashKept)
{
    struct Case {
        const char* what;
        ShiftOrderPayment payment;
        QStringList totals;
        int64_t expectedIqd;
    };
    const Case cases[] = {
        { "change in the tender's currency", { cash, 2000, IQD, 950, IQD }, { "MethodTotal(cash, IQD, 1050)" }, 1050 },
        { "a row that names no change currency", { cash, 2000, IQD, 950, std::nullopt },
            { "MethodTotal(cash, IQD, 1050)" }, 1050 },
        { "dollars in, dinars back", { cash, 10, USD, 2500, IQD },
            { "MethodTotal(cash, IQD, -2500)", "MethodTotal(cash, USD, 10)" }, -2500 },
        { "a card's change field means nothing", { card, 1050, IQD, 0, std::nullopt },
            { "MethodTotal(card, IQD, 1050)" }, 0 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QStringList totals;
        for (const MethodTotal& t : summarize({ { 1050, std::nullopt, { c.payment } } }, IQD).methodTotals)
            totals << t.toString();
        EXPECT_EQ(totals, c.totals);
        // The two payment structs order their fields differently, currency before amount here, so
        // the values are passed one by one.
        const ShiftPayment drawer { c.payment.methodKey, c.payment.currencyCode, c.payment.amountMinor,
            c.payment.changeMinor, c.payment.changeCurrencyCode };
        // Stays 0 when no IQD row comes back, which is what the card case expects.
        int64_t iqd = 0;
        for (const CashExpectation& e : expectedCash({ drawer }, {})) {
            if (e.currencyCode == IQD)
                iqd = e.expectedMinor;
        }
        EXPECT_EQ(iqd, c.expectedIqd) << "the drawer keeps what the report calls cash";
    }
}

TEST(Shift, MethodTotalsHashLikeTheyCompare)
{
    const MethodTotal a { cash, IQD, 5000 };
    EXPECT_EQ(qHash(a), qHash(MethodTotal { cash, IQD, 5000 }));
    // Each of the last three entries differs from the first in exactly one field, so equality must
    // look at method, currency and amount. The repeated first entry collapses, leaving 4 of 5.
    const QSet<MethodTotal> set { a, { cash, IQD, 5000 }, { cash, USD, 5000 }, { card, IQD, 5000 },
        { cash, IQD, 5001 } };
    EXPECT_EQ(set.size(), 4);
    EXPECT_TRUE(set.contains(MethodTotal { card, IQD, 5000 }));
}

} // namespace
} // namespace shift_test
} // namespace tarlex
