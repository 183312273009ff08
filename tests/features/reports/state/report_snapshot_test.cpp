/*
 * Feeds hand-built orders to buildReportSnapshot, taxCollected and paymentShares and compares the
 * figures that come back, with no database or screen in between. Small builders make the rows, and
 * each test adds the taxes, items or payments it is about. snapshotOf runs them against a fixed
 * week in Baghdad, so the results do not depend on the clock; the tax and payment tables call
 * their functions directly. Amounts are minor units: whole dinars for IQD, cents for USD and EUR.
 */
#include "features/reports/state/report_snapshot.h"

#include <gtest/gtest.h>

namespace report_snapshot_test {

namespace {

using namespace tarlex;
using namespace tarlex::reports;

const QString IQD = QStringLiteral("IQD");
const QString USD = QStringLiteral("USD");
const QString EUR = QStringLiteral("EUR");

// The text must carry its offset, here a Z; without one Qt would read it as local time and the day
// checks would depend on the machine.
QDateTime utc(const char* iso)
{
    return QDateTime::fromString(QString::fromLatin1(iso), Qt::ISODate).toUTC();
}

// Subtotal and total start out equal, with no items and no payments. A test that sets a tax or a
// discount afterwards has to give a total that already reflects it, as nothing here adds up again.
OrderDetail order(const char* at, int64_t total, const QString& currency = IQD)
{
    OrderDetail detail;
    detail.order.createdAt = utc(at);
    detail.order.totalMinor = total;
    detail.order.subtotalMinor = total;
    detail.order.currencyCode = currency;
    detail.order.paymentStatusKey = QStringLiteral("paid");
    return detail;
}

// Quantity is in thousandths and cost is for one unit, while subtotal is for the whole line: 10000
// with a cost of 600 is ten pieces costing 6000. No product id makes the line a custom amount, and
// no cost means none was recorded.
OrderItemRow line(
    std::optional<QString> productId, int64_t quantityMilli, int64_t subtotal, std::optional<int64_t> cost)
{
    OrderItemRow item;
    item.productId = std::move(productId);
    item.quantityMilli = quantityMilli;
    item.subtotalMinor = subtotal;
    item.costMinorSnapshot = cost;
    item.packQty = 1;
    return item;
}

// The amount is what was handed over, before change. An empty changeCurrency leaves the change in
// the currency of the tender.
OrderPaymentRow pay(const char* method, const QString& currency, int64_t amount, int64_t change = 0,
    std::optional<QString> changeCurrency = std::nullopt)
{
    OrderPaymentRow payment;
    payment.methodKey = QString::fromLatin1(method);
    payment.currencyCode = currency;
    payment.amountMinor = amount;
    payment.changeMinor = change;
    payment.changeCurrencyCode = std::move(changeCurrency);
    return payment;
}

// A week in Baghdad ending on 2027-05-10.
ReportRange week()
{
    // Noon UTC is 15:00 in Baghdad, so both zones agree on the last day, and the seven days run
    // from 2027-05-04 to 2027-05-10 with both ends included.
    return resolveReportRange({ QStringLiteral("7d") }, utc("2027-05-10T12:00:00Z"), QStringLiteral("Asia/Baghdad"));
}

// Sets neither a second currency nor a rate; a test that needs them fills a ReportSnapshotInput
// itself.
ReportSnapshot snapshotOf(std::vector<OrderDetail> orders, bool mayReadProfit = true, bool costOnDevice = true)
{
    ReportSnapshotInput input;
    input.mayReadProfit = mayReadProfit;
    input.costOnDevice = costOnDevice;
    input.orders = std::move(orders);
    input.primaryCode = IQD;
    input.range = week();
    input.timeZone = QStringLiteral("Asia/Baghdad");
    return buildReportSnapshot(input);
}

TEST(ReportSnapshot, NoOrders)
{
    const ReportSnapshot s = snapshotOf({});
    EXPECT_EQ(s.orderCount, 0);
    EXPECT_EQ(s.revenueMinor, 0);
    EXPECT_EQ(s.avgTicketMinor, 0);
    EXPECT_TRUE(s.products.empty());
    EXPECT_TRUE(s.payments.empty());
    // Hours and days are filled with zero buckets even without sales, so a chart has its full
    // axis. The sizes are asserted because front and back below need a day to exist.
    ASSERT_EQ(s.byHour.size(), 24u);
    ASSERT_EQ(s.byDay.size(), 7u);
    EXPECT_EQ(s.byDay.front().day, QStringLiteral("2027-05-04"));
    EXPECT_EQ(s.byDay.back().day, QStringLiteral("2027-05-10"));
    for (const DayBucket& day : s.byDay)
        EXPECT_EQ(day.orders, 0);
    EXPECT_EQ(s.profitNote, ProfitNote::none);
    // No orders is not the same as no recorded cost: profit is present and zero, and the margin is
    // 0 rather than a division by zero revenue.
    ASSERT_TRUE(s.profit.has_value());
    EXPECT_EQ(s.profit->grossProfitMinor, 0);
    EXPECT_EQ(s.profit->marginBp, 0);
}

// The days are the store's: a sale at 22:30 UTC falls on the next day in Baghdad, a table
// bill counts on the day it was settled, and a receipt in another currency only counts apart.
TEST(ReportSnapshot, DaysCurrenciesAndVoids)
{
    // Created the day before the week begins and settled on its last day, so it reaches the day
    // figures through settledAt alone.
    OrderDetail settledLater = order("2027-05-03T10:00:00Z", 700);
    settledLater.order.settledAt = utc("2027-05-10T09:00:00Z");
    OrderDetail voided = order("2027-05-10T08:00:00Z", 90000);
    voided.order.voidedAt = utc("2027-05-10T08:30:00Z");
    // The voided order carries a payment so that the payment split is tested for leaving it out
    // too.
    voided.payments = { pay("cash", IQD, 90000) };
    const ReportSnapshot s = snapshotOf(
        { order("2027-05-04T08:00:00Z", 1000), order("2027-05-09T22:30:00Z", 500), order("2027-05-10T07:00:00Z", 250),
            order("2027-05-10T07:30:00Z", 900, USD), settledLater, order("2027-05-01T08:00:00Z", 5000), voided });
    ASSERT_EQ(s.byDay.size(), 7u);
    EXPECT_EQ(s.byDay.front().revenueMinor, 1000);
    EXPECT_EQ(s.byDay.back().revenueMinor, 500 + 250 + 700) << "the late-evening sale and the later settlement count";
    EXPECT_EQ(s.byDay.back().orders, 3) << "neither the dollar receipt nor the voided one";
    // The days hold 1000 + 1450 = 2450 while the revenue further down is 7450: buckets are cut to
    // the range, totals are not. Whoever hands orders in must already have chosen those of the
    // range.
    int64_t inDays = 0;
    for (const DayBucket& day : s.byDay)
        inDays += day.revenueMinor;
    EXPECT_EQ(inDays, 2450) << "the sale before the seven days is left out of the days";
    EXPECT_EQ(s.otherCurrencyOrders, 1);
    EXPECT_EQ(s.orderCount, 5) << "every dinar receipt handed in, the voided one not";
    EXPECT_EQ(s.revenueMinor, 1000 + 500 + 250 + 700 + 5000);
    EXPECT_TRUE(s.payments.empty()) << "the voided order's cash is not in the split";
}

TEST(ReportSnapshot, AverageProfitAndDiscounts)
{
    // Ten pieces at a cost of 600 make 6000, which leaves a profit of 4000.
    OrderDetail costed = order("2027-05-10T08:00:00Z", 10000);
    costed.items = { line(QStringLiteral("tea"), 10000, 10000, 600) };
    // With no cost, the full 5000 counts as profit and the line is reported as missing its cost.
    // Together with the costed receipt that gives 4000 + 5000 = 9000.
    OrderDetail uncosted = order("2027-05-10T09:00:00Z", 5000);
    uncosted.items = { line(QStringLiteral("bread"), 2000, 5000, std::nullopt) };
    // The dollar receipt must not enter the average: (10000 + 5000) / 2 = 7500, with its 40 cents
    // and its count both left out.
    OrderDetail dollars = order("2027-05-10T09:30:00Z", 40, USD);
    dollars.items = { line(QStringLiteral("tea"), 1000, 40, 1) };
    // The receipt's 1000 already contains the 400 of the code, so the discount expected below is
    // 1000 + 500 = 1500 and not 1900.
    OrderDetail discounted = order("2027-05-10T10:00:00Z", 9000);
    discounted.order.discountMinor = 1000;
    discounted.order.codeDiscountMinor = 400;
    discounted.items = { line(QStringLiteral("cake"), 1000, 10000, std::nullopt) };
    discounted.items.front().promoDiscountMinor = 500;
    OrderDetail custom = order("2027-05-10T11:00:00Z", 3000);
    custom.items = { line(std::nullopt, 1000, 3000, std::nullopt) };
    struct Case {
        const char* name;
        std::vector<OrderDetail> orders;
        bool mayRead;
        bool costOnDevice;
        int64_t average;
        ProfitNote note;
        // Empty when the snapshot must hold no profit at all; missingCost is compared just in the
        // cases that do have one.
        std::optional<int64_t> gross;
        int64_t missingCost;
    };
    const Case cases[] = {
        { "a costed and an uncosted receipt", { costed, uncosted, dollars }, true, true, 7500, ProfitNote::none, 9000,
            1 },
        { "no line carries a cost", { uncosted }, true, true, 5000, ProfitNote::noCostRecorded, std::nullopt, 0 },
        { "a member without the profit right", { costed }, false, true, 10000, ProfitNote::ownerOnly, std::nullopt, 0 },
        { "a device without cost prices", { costed }, true, false, 10000, ProfitNote::costNotOnDevice, std::nullopt,
            0 },
        { "a custom amount is never a missing cost", { custom }, true, true, 3000, ProfitNote::none, 3000, 0 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ReportSnapshot s = snapshotOf(c.orders, c.mayRead, c.costOnDevice);
        EXPECT_EQ(s.avgTicketMinor, c.average);
        EXPECT_EQ(s.profitNote, c.note);
        EXPECT_EQ(s.profit.has_value(), c.gross.has_value());
        if (s.profit) {
            EXPECT_EQ(s.profit->grossProfitMinor, *c.gross);
            EXPECT_EQ(s.profit->linesWithoutCost, c.missingCost);
        }
        // The product rows follow the report: where the report withholds profit, no row may give
        // it away.
        for (const TopRow& row : s.products)
            EXPECT_EQ(row.profitMinor.has_value(), c.gross.has_value());
    }
    {
        SCOPED_TRACE("without the right, costs count as 0 everywhere");
        // Losing the right to profit takes nothing from revenue, which stays at 10000.
        const ReportSnapshot s = snapshotOf({ costed }, false);
        EXPECT_EQ(s.products.front().revenueMinor, 10000);
    }
    const ReportSnapshot s = snapshotOf({ discounted });
    EXPECT_EQ(s.discountMinor, 1500) << "the line's offer and the receipt's discount";
    EXPECT_EQ(s.promoDiscountMinor, 500);
    EXPECT_EQ(s.codeDiscountMinor, 400);
}

TEST(ReportSnapshot, TaxPerRate)
{
    OrderDetail lines = order("2027-05-10T08:00:00Z", 11000);
    // The order's tax includes the tax on the service charge: 400 + 500 from the lines and 100
    // from the service make 1000, all at 1500 basis points, or 15 percent.
    lines.order.taxMinor = 1000;
    lines.order.taxBp = 1500;
    lines.order.serviceTaxMinor = 100;
    lines.order.serviceTaxBp = 1500;
    lines.items = { line(QStringLiteral("a"), 1000, 4000, 1), line(QStringLiteral("b"), 1000, 6000, 1) };
    lines.items[0].taxBp = 1500;
    lines.items[0].taxMinor = 400;
    lines.items[1].taxBp = 1500;
    lines.items[1].taxMinor = 500;
    OrderDetail orderOnly = order("2027-05-10T09:00:00Z", 2250);
    orderOnly.order.taxMinor = 250;
    orderOnly.order.taxBp = 1000;
    // The line has neither rate nor tax of its own, so the order's 250 is booked at the order's
    // 1000 basis points.
    orderOnly.items = { line(QStringLiteral("c"), 1000, 2000, 1) };
    // Differs from orderOnly by its service tax alone. The 50 is taken out of the 250, leaving 200
    // at the order's rate, and the rates come back in ascending order.
    OrderDetail withService = orderOnly;
    withService.order.serviceTaxMinor = 50;
    withService.order.serviceTaxBp = 500;
    struct Case {
        const char* name;
        std::vector<OrderDetail> orders;
        std::vector<TaxRateTotal> byRate;
        int64_t total;
    };
    const Case cases[] = {
        { "line taxes and the service tax at one rate", { lines }, { { 1500, 1000 } }, 1000 },
        { "lines without a rate take the order's", { orderOnly }, { { 1000, 250 } }, 250 },
        { "a service tax at its own rate", { withService }, { { 500, 50 }, { 1000, 200 } }, 250 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const TaxCollected tax = taxCollected(c.orders);
        EXPECT_EQ(tax.byRate, c.byRate);
        EXPECT_EQ(tax.totalMinor, c.total);
    }
}

TEST(ReportSnapshot, PaymentSplit)
{
    const RateContext euroRate { EUR, USD, 1'100'000 }; // one euro is 1.10 dollars
    // 120.00 euros are worth 132.00 dollars; less 20.00 dollars of change that is the total of
    // 112.00.
    OrderDetail change = order("2027-05-10T08:00:00Z", 11200, USD);
    change.payments = { pay("cash", EUR, 12000, 2000, USD) };
    OrderDetail changeUnnamed = order("2027-05-10T08:30:00Z", 2500, USD);
    changeUnnamed.payments = { pay("cash", USD, 5000, 2500) };
    // A third each rounds down to 33, and the missing point is not handed to any method. Equal
    // amounts stay in the order they were paid.
    OrderDetail three = order("2027-05-10T09:00:00Z", 3000, USD);
    three.payments = { pay("cash", USD, 1000), pay("card", USD, 1000), pay("qi", USD, 1000) };
    // The euro rate says nothing about TRY, so that entry has no dollar value and stays out of the
    // percentages: the cash alone makes 100.
    OrderDetail foreignCard = order("2027-05-10T10:00:00Z", 1000, USD);
    foreignCard.payments = { pay("card", QStringLiteral("TRY"), 500), pay("cash", USD, 1000) };
    struct Case {
        const char* name;
        std::vector<OrderDetail> orders;
        std::optional<RateContext> rate;
        // Each share lists method, currency, net amount, its value in the primary currency and its
        // percent. The list is ordered by that value, highest first, with unconvertible amounts at
        // the end.
        std::vector<PaymentShare> shares;
    };
    const Case cases[] = {
        { "change in the primary currency is a negative cash entry", { change }, euroRate,
            { { QStringLiteral("cash"), EUR, 12000, 13200, 100 }, { QStringLiteral("cash"), USD, -2000, -2000, 0 } } },
        { "without a rate nothing has a percent", { change }, std::nullopt,
            { { QStringLiteral("cash"), USD, -2000, -2000, std::nullopt },
                { QStringLiteral("cash"), EUR, 12000, std::nullopt, std::nullopt } } },
        { "change without its currency was given in the tender's", { changeUnnamed }, std::nullopt,
            { { QStringLiteral("cash"), USD, 2500, 2500, 100 } } },
        { "three equal methods", { three }, std::nullopt,
            { { QStringLiteral("cash"), USD, 1000, 1000, 33 }, { QStringLiteral("card"), USD, 1000, 1000, 33 },
                { QStringLiteral("qi"), USD, 1000, 1000, 33 } } },
        { "a third currency without a rate goes last", { foreignCard }, euroRate,
            { { QStringLiteral("cash"), USD, 1000, 1000, 100 },
                { QStringLiteral("card"), QStringLiteral("TRY"), 500, std::nullopt, std::nullopt } } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(paymentShares(c.orders, USD, c.rate), c.shares);
    }
}

TEST(ReportSnapshot, TopTenAndTheSecondCurrency)
{
    std::vector<OrderDetail> orders;
    // Eleven products, one more than top() shows, with revenues from 1000 to 1010; p0 is the one
    // that drops out.
    for (int i = 0; i < 11; ++i) {
        OrderDetail detail = order("2027-05-10T08:00:00Z", 1000 + i);
        detail.items = { line(QStringLiteral("p%1").arg(i), 1000, 1000 + i, 1) };
        orders.push_back(detail);
    }
    ReportSnapshot s = snapshotOf(orders);
    EXPECT_EQ(s.products.size(), 11u);
    ASSERT_EQ(s.top().size(), 10u);
    EXPECT_EQ(s.top().front().productId, QStringLiteral("p10")) << "highest revenue first";
    // Exactly ten rows is the boundary at which top() must take the whole list without reaching
    // past it.
    s.products.resize(10);
    EXPECT_EQ(s.top().size(), 10u);

    ReportSnapshotInput input;
    input.primaryCode = IQD;
    input.range = week();
    input.orders = { order("2027-05-10T08:00:00Z", 33600) };
    input.secondaryCode = IQD;
    EXPECT_EQ(buildReportSnapshot(input).secondaryCurrencyCode, std::nullopt) << "the primary one is no second";
    input.secondaryCode = USD;
    EXPECT_EQ(buildReportSnapshot(input).revenueSecondaryMinor(), std::nullopt) << "no rate";
    // The rate is scaled by a million, so this is 1310 dinars to the dollar: 33600 / 1310 =
    // 25.649, rounded to 2565 cents.
    input.rate = RateContext { USD, IQD, 1'310'000'000 };
    EXPECT_EQ(buildReportSnapshot(input).revenueSecondaryMinor(), std::optional<int64_t>(2565));
}

} // namespace

} // namespace report_snapshot_test
