/*
 * Runs the report providers against a seeded database and a real session, from stored rows to the
 * figures a screen would read. Tests insert orders, rates, expenses and payouts, start watching a
 * provider through settled(), then change the data, the store's switches or the signed-in member
 * and wait for the new figures. Results have two layers: hasValue() says that an answer has
 * arrived, and that answer may itself be empty when there is nothing to report. Since an earlier
 * answer can still be readable after a change, the later waits look for a figure or note that just
 * the new state can give.
 */
#include "app_state/session/app_session.h"
#include "features/pos/till_fixture.h"
#include "features/reports/state/report_providers.h"

#include <gtest/gtest.h>

namespace report_providers_test {

namespace {

using namespace tarlex;
using namespace tarlex::reports;

// A dinar store on 2024-03-01 (09:30 UTC, 12:30 in Baghdad) that also prices in dollars.
class ReportProvidersTest : public test::TillFixture {
protected:
    // Ends with an owner signed in, so profit is included until a test unlocks another role or
    // locks the session.
    void seedStore()
    {
        addStore();
        linkCurrency(QStringLiteral("IQD"), true, 0);
        linkCurrency(QStringLiteral("USD"), false, 1);
        addProduct({ QStringLiteral("p1"), QStringLiteral("Tea") });
        addPrice(QStringLiteral("p1"), QStringLiteral("USD"), 100);
        container->notifier(app_state::sessionProvider)
            .unlock({ QStringLiteral("m1"), QStringLiteral("Sara"), QStringLiteral("OWNER") });
    }

    // The defaults describe a paid dinar sale of one product with no known cost. The total is what
    // remains after the discount. Cash names its currency for each payment, while card is always
    // in dinars. An order without settledAt counts on the day it was created.
    struct Sale {
        const char* id;
        QDateTime createdAt;
        int64_t total;
        QString currency = QStringLiteral("IQD");
        std::optional<QDateTime> settledAt = std::nullopt;
        QString status = QStringLiteral("paid");
        int64_t discount = 0;
        std::optional<int64_t> lineCost = std::nullopt;
        std::optional<QString> productId = QStringLiteral("p1");
        int64_t promo = 0;
        std::vector<std::pair<QString, int64_t>> cash {}; // currency, amount
        int64_t card = 0;
        bool voided = false;
    };
    // Writes the order first, then the line and payments that refer to it by id. There is one line
    // of quantity 1000, which is one unit, so lineCost is the cost of the whole line.
    void sale(const Sale& s)
    {
        const QString id = QString::fromLatin1(s.id);
        OrdersCompanion row = OrdersCompanion::insert(
            id, QStringLiteral("s1"), id, QStringLiteral("m1"), s.currency, s.createdAt, s.createdAt);
        row.paymentStatusKey = s.status;
        row.totalMinor = s.total;
        // The discount is added back, so o2 with a total of 4500 and a discount of 500 has a
        // subtotal of 5000.
        row.subtotalMinor = s.total + s.discount;
        row.discountMinor = s.discount;
        if (s.settledAt)
            row.settledAt = std::optional<QDateTime>(*s.settledAt);
        if (s.voided)
            row.voidedAt = std::optional<QDateTime>(s.createdAt.addSecs(60));
        insert(db(), app().orders(), row);
        OrderItemsCompanion item = OrderItemsCompanion::insert(id + QStringLiteral("-1"), id, 1000, s.total, s.total);
        item.productId = s.productId;
        item.costMinorSnapshot = s.lineCost;
        item.promoDiscountMinor = s.promo;
        insert(db(), app().orderItems(), item);
        // Numbers the cash payments so that each id is unique within the order; the card payment
        // has its own suffix.
        int n = 0;
        for (const auto& [currency, amount] : s.cash) {
            insert(db(), app().orderPayments(),
                OrderPaymentsCompanion::insert(
                    id + QString::number(++n), id, QStringLiteral("cash"), currency, amount));
        }
        if (s.card > 0) {
            insert(db(), app().orderPayments(),
                OrderPaymentsCompanion::insert(
                    id + QStringLiteral("-card"), id, QStringLiteral("card"), QStringLiteral("IQD"), s.card));
        }
    }

    // Watches the provider as a screen would, and returns its value once it has one.
    template <class P> auto settled(const P& provider)
    {
        // The subscription is kept for the rest of the test, so the provider stays watched and
        // reacts to later changes.
        m_kept.push_back(container->listen(provider, [](const auto*, const auto&) {}));
        // The result of this wait is not checked, so callers assert hasValue() before they use the
        // value. A provider that was already watched may pass at once with its earlier value;
        // draining the events lets pending updates in before the final read.
        test::processEventsUntil([&] { return container->read(provider).hasValue(); });
        test::drainEvents();
        return container->read(provider);
    }

    std::vector<state::Subscription> m_kept;
};

TEST_F(ReportProvidersTest, NoStoreGivesNoReport)
{
    const auto env = settled(reportEnvProvider);
    ASSERT_TRUE(env.hasValue());
    // An answer has arrived and it is empty, which differs from still loading. The report below
    // shows the same with a null pointer.
    EXPECT_EQ(env.value(), std::nullopt);
    const auto report = settled(reportProvider(ReportRequest { QStringLiteral("today") }));
    ASSERT_TRUE(report.hasValue());
    EXPECT_EQ(report.value(), nullptr);
}

TEST_F(ReportProvidersTest, TheEnvironment)
{
    seedStore();
    // The cases run on one database and build on each other. The rate of 0 from the second is
    // still stored in the third, where a rate dated one second later wins. A missing profile and
    // "owner" both keep costs on the device, and "terminal" does not. 1'310'000'000 micros means
    // 1310 dinars to the dollar.
    struct Case {
        const char* name;
        std::optional<QString> profile;
        std::optional<int64_t> rateMicros;
        std::optional<RateContext> rate;
        bool costOnDevice;
    } cases[] = {
        { "no rate yet", std::nullopt, std::nullopt, std::nullopt, true },
        { "a rate of 0 is no rate", QStringLiteral("owner"), 0, std::nullopt, true },
        { "the newest rate", QStringLiteral("terminal"), 1'310'000'000,
            RateContext { QStringLiteral("USD"), QStringLiteral("IQD"), 1'310'000'000 }, false },
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        setKv(QStringLiteral("deviceProfile"), c.profile);
        if (c.rateMicros) {
            ++n;
            addRate(QStringLiteral("r%1").arg(n), QStringLiteral("USD"), QStringLiteral("IQD"), *c.rateMicros,
                at(n * 1000));
        }
        test::drainEvents();
        const auto env = settled(reportEnvProvider);
        ASSERT_TRUE(env.hasValue() && env.value());
        EXPECT_EQ(env.value()->secondaryCurrencyCode, QStringLiteral("USD"));
        EXPECT_EQ(env.value()->rate, c.rate);
        EXPECT_EQ(env.value()->costOnDevice, c.costOnDevice);
    }
}

// Today's figures from the database: a voided order and an open table bill are not sold; a
// table bill opened yesterday and settled today is today's; a dollar receipt counts apart.
TEST_F(ReportProvidersTest, TodayOnASeededDatabase)
{
    seedStore();
    addRate(QStringLiteral("r1"), QStringLiteral("USD"), QStringLiteral("IQD"), 1'310'000'000);
    // The clock stands at 12:30 in Baghdad and the offsets are in milliseconds, so this sale is at
    // 11:30 today.
    sale({ .id = "o1", .createdAt = at(-3600'000), .total = 10000, .lineCost = 3000, .cash = { { "IQD", 10000 } } });
    sale({ .id = "o2",
        .createdAt = at(-1800'000),
        .total = 4500,
        .discount = 500,
        .lineCost = 1000,
        .promo = 300,
        .card = 4500 });
    sale({ .id = "o3", .createdAt = at(-900'000), .total = 99000, .cash = { { "IQD", 99000 } }, .voided = true });
    // Opened 14 hours ago, at 22:30 yesterday, and settled at 10:30 today.
    sale({ .id = "o4",
        .createdAt = at(-14 * 3600'000),
        .total = 6000,
        .settledAt = at(-2 * 3600'000),
        .cash = { { "IQD", 6000 } } });
    sale({ .id = "o5",
        .createdAt = at(-600'000),
        .total = 2500,
        .currency = QStringLiteral("USD"),
        .cash = { { "USD", 2500 } } });
    sale({ .id = "o6", .createdAt = at(-300'000), .total = 8000, .status = QStringLiteral("open") });
    // A custom amount paid in dollars: 1000 cents are 10 dollars, which at 1310 come to the 13100
    // dinars of the total.
    sale({ .id = "o7",
        .createdAt = at(-200'000),
        .total = 13100,
        .productId = std::nullopt,
        .cash = { { "USD", 1000 } } });
    sale({ .id = "y1", .createdAt = at(-24 * 3600'000), .total = 7000, .lineCost = 1000, .cash = { { "IQD", 7000 } } });

    const auto today = settled(reportProvider(ReportRequest { QStringLiteral("today") }));
    ASSERT_TRUE(today.hasValue() && today.value());
    // Every read shares the one snapshot: a screen reads it at each rebuild.
    EXPECT_EQ(
        container->read(reportProvider(ReportRequest { QStringLiteral("today") })).value().get(), today.value().get());
    const ReportSnapshot& s = *today.value();
    EXPECT_EQ(s.range.fromDay, QStringLiteral("2024-03-01"));
    EXPECT_EQ(s.orderCount, 4) << "o1, o2, o4 and o7";
    EXPECT_EQ(s.revenueMinor, 10000 + 4500 + 6000 + 13100);
    // 33600 over the four counted orders.
    EXPECT_EQ(s.avgTicketMinor, 8400);
    EXPECT_EQ(s.otherCurrencyOrders, 1);
    // Both kinds of discount on o2 are in here, 500 on the order and 300 from the promotion. The
    // next figure shows the promotion's part alone.
    EXPECT_EQ(s.discountMinor, 800);
    EXPECT_EQ(s.promoDiscountMinor, 300);
    ASSERT_EQ(s.profitNote, ProfitNote::none);
    ASSERT_TRUE(s.profit);
    // Lines without a cost subtract nothing, so the sales of o4 and o7 count in full and the
    // result is 29600.
    EXPECT_EQ(s.profit->grossProfitMinor, 33600 - 3000 - 1000);
    EXPECT_EQ(s.profit->linesWithoutCost, 1) << "o4's line has no cost; o7's custom amount does not count";
    // 33600 dinars at 1310 are about 25.649 dollars, rounded to 2565 cents.
    EXPECT_EQ(s.revenueSecondaryMinor(), std::optional<int64_t>(2565));
    // Each entry has the amount in its own currency, then its worth in dinars, then its rounded
    // percentage of 33600: 16000 is 47.6 and becomes 48. Cash is split by currency. The 2500 cents
    // of o5 are missing from the dollar entry because that order counts apart.
    EXPECT_EQ(s.payments,
        (std::vector<PaymentShare> {
            { QStringLiteral("cash"), QStringLiteral("IQD"), 16000, 16000, 48 },
            { QStringLiteral("cash"), QStringLiteral("USD"), 1000, 13100, 39 },
            { QStringLiteral("card"), QStringLiteral("IQD"), 4500, 4500, 13 },
        }));

    const auto week = settled(reportProvider(ReportRequest { QStringLiteral("7d") }));
    ASSERT_TRUE(week.hasValue() && week.value());
    // The size is asserted before indexing. The list runs from oldest to newest, so index 6 is
    // today and index 5 is yesterday, the leap day.
    ASSERT_EQ(week.value()->byDay.size(), 7u);
    EXPECT_EQ(week.value()->byDay[5].day, QStringLiteral("2024-02-29"));
    EXPECT_EQ(week.value()->byDay[5].revenueMinor, 7000) << "only y1: o4 belongs to the day it was settled";
    EXPECT_EQ(week.value()->byDay[6].revenueMinor, 33600);

    // Without the profit right the same figures come without profit.
    container->notifier(app_state::sessionProvider)
        .unlock({ QStringLiteral("m2"), QStringLiteral("Ali"), QStringLiteral("CASHIER") });
    // The owner's report can still be readable after the unlock, so the wait is for the note that
    // a cashier's report carries. The asserts below catch a wait that ran out.
    test::processEventsUntil([&] {
        const auto next = container->read(reportProvider(ReportRequest { QStringLiteral("today") }));
        return next.hasValue() && next.value() && next.value()->profitNote == ProfitNote::ownerOnly;
    });
    const auto hidden = container->read(reportProvider(ReportRequest { QStringLiteral("today") }));
    ASSERT_TRUE(hidden.hasValue() && hidden.value());
    EXPECT_EQ(hidden.value()->profitNote, ProfitNote::ownerOnly);
    EXPECT_FALSE(hidden.value()->profit);

    // A sale while the report is watched computes it again.
    sale({ .id = "o8", .createdAt = at(-100'000), .total = 400, .cash = { { "IQD", 400 } } });
    // The four orders from before plus o8, now seen by the cashier.
    EXPECT_TRUE(test::processEventsUntil([&] {
        const auto next = container->read(reportProvider(ReportRequest { QStringLiteral("today") }));
        return next.hasValue() && next.value() && next.value()->orderCount == 5;
    }));
}

// A lock sums nothing for the signed-out session, and keeps none of the last member's figures;
// the next member's come at their unlock.
TEST_F(ReportProvidersTest, NothingIsSummedWhileNoOneIsSignedIn)
{
    seedStore();
    sale({ .id = "o1", .createdAt = at(-3600'000), .total = 10000, .lineCost = 3000, .cash = { { "IQD", 10000 } } });
    const ReportRequest today { QStringLiteral("today") };
    const auto owners = settled(reportProvider(today));
    // The owner's report must really hold a profit here, or the later checks that it is gone would
    // prove nothing.
    ASSERT_TRUE(owners.hasValue() && owners.value() && owners.value()->profit);

    container->notifier(app_state::sessionProvider).lock();
    // Settled means a value that is not loading: a sum started for the lock would be awaited.
    ASSERT_TRUE(test::processEventsUntil([&] { return !container->read(reportProvider(today)).isLoading(); }));
    test::drainEvents();
    const auto locked = container->read(reportProvider(today));
    ASSERT_TRUE(locked.hasValue());
    EXPECT_EQ(locked.value(), nullptr) << "no figures while no one is signed in";

    container->notifier(app_state::sessionProvider)
        .unlock({ QStringLiteral("m2"), QStringLiteral("Ali"), QStringLiteral("CASHIER") });
    // The locked report already has a value, a null pointer, so hasValue() alone would pass too
    // early. The pointer has to be set as well.
    ASSERT_TRUE(test::processEventsUntil([&] {
        const auto next = container->read(reportProvider(today));
        return !next.isLoading() && next.hasValue() && next.value();
    }));
    const auto cashiers = container->read(reportProvider(today));
    EXPECT_EQ(cashiers.value()->orderCount, 1);
    EXPECT_EQ(cashiers.value()->profitNote, ProfitNote::ownerOnly);
    EXPECT_FALSE(cashiers.value()->profit);
}

// The net profit subtracts the expenses of the range's days and the salaries paid inside
// its instants; a switch that is off leaves its side out.
TEST_F(ReportProvidersTest, NetProfitOfARange)
{
    seedStore();
    sale({ .id = "o1", .createdAt = at(-3600'000), .total = 10000, .lineCost = 4000, .cash = { { "IQD", 10000 } } });
    // An expense belongs to a calendar day given as text, not to an instant, so the 9999 dated one
    // day earlier must stay out.
    const auto expense = [&](const char* id, const char* day, int64_t amount) {
        ExpensesCompanion row = ExpensesCompanion::insert(QString::fromLatin1(id), QStringLiteral("s1"),
            QStringLiteral("IQD"), amount, QString::fromLatin1(day), at(), at());
        row.categoryKey = QStringLiteral("rent");
        insert(db(), app().expenses(), row);
    };
    expense("e1", "2024-03-01", 1500);
    expense("e2", "2024-02-29", 9999);
    const ReportRequest today { QStringLiteral("today") };
    // Resolved from the same request and zone as the report, so the payouts below can sit exactly
    // on its edges.
    const ReportRange range = resolveReportRange(today, at(), QStringLiteral("Asia/Baghdad"));
    const auto payout = [&](const char* id, const QDateTime& paidAt, int64_t net) {
        SalaryPayoutsCompanion row = SalaryPayoutsCompanion::insert(QString::fromLatin1(id), QStringLiteral("s1"),
            QStringLiteral("emp"), QStringLiteral("2024-02"), QStringLiteral("IQD"), paidAt);
        row.netMinor = net;
        insert(db(), app().salaryPayouts(), row);
    };
    // The range includes its start and excludes its end: 2000 is subtracted and 7777 is not. The
    // moment of payment decides, although both rows carry 2024-02.
    payout("pay1", range.start, 2000);
    payout("pay2", range.end, 7777);

    const auto both = settled(reportNetProvider(today));
    ASSERT_TRUE(both.hasValue() && both.value());
    // The gross profit is 10000 less the cost of 4000. Taking off 1500 and 2000 leaves 2500.
    EXPECT_EQ(both.value()->result.netMinor, 6000 - 1500 - 2000)
        << "yesterday's expense and the payout at the range's end are outside";
    EXPECT_TRUE(both.value()->expensesEnabled);

    StoresCompanion noExpenses;
    noExpenses.expensesEnabled = false;
    updateStore(noExpenses);
    // 6000 less the payout of 2000 gives 4000, a figure the earlier state could not show.
    EXPECT_TRUE(test::processEventsUntil([&] {
        const auto next = container->read(reportNetProvider(today));
        return next.hasValue() && next.value() && next.value()->result.netMinor == 4000;
    })) << "without expenses only the payroll is subtracted";

    // Just the payroll switch is set here; the expenses are still off from the update before.
    StoresCompanion neither;
    neither.payrollEnabled = false;
    updateStore(neither);
    EXPECT_TRUE(test::processEventsUntil([&] {
        const auto next = container->read(reportNetProvider(today));
        return next.hasValue() && !next.value();
    })) << "with both switches off there is no net profit";

    // Both switches go back on, so a missing net profit can then come from the device profile
    // alone.
    StoresCompanion back;
    back.expensesEnabled = true;
    back.payrollEnabled = true;
    updateStore(back);
    setKv(QStringLiteral("deviceProfile"), QStringLiteral("terminal"));
    // The net profit was already empty from the previous step, so its absence alone could pass on
    // an old answer. The report's costNotOnDevice note shows that the new profile has taken
    // effect.
    EXPECT_TRUE(test::processEventsUntil([&] {
        const auto report = container->read(reportProvider(today));
        const auto next = container->read(reportNetProvider(today));
        return report.hasValue() && report.value() && report.value()->profitNote == ProfitNote::costNotOnDevice
            && next.hasValue() && !next.value();
    })) << "a device without cost prices shows no net profit";
}

} // namespace

} // namespace report_providers_test
