#include "core/sale/payment.h"

#include "core/errors.h"

#include <gtest/gtest.h>

namespace tarlex {
namespace payment_test {
namespace {

PaymentContext dinars(int64_t step, CashRoundingMode mode)
{
    PaymentContext c;
    c.currencyCode = QStringLiteral("IQD");
    c.secondaryCode = QStringLiteral("USD");
    c.rateMicros = 1310000000; // 1,310 dinars to the dollar
    c.cashStep = step;
    c.roundingMode = mode;
    return c;
}

Tender cash(int64_t amount, const QString& code = QStringLiteral("IQD"))
{
    return Tender { QStringLiteral("cash"), code, amount };
}
Tender card(int64_t amount)
{
    return Tender { QStringLiteral("card"), QStringLiteral("IQD"), amount };
}
Tender debt()
{
    return Tender { QStringLiteral("debt"), QStringLiteral("IQD"), 0 };
}

TEST(Payment, CashRoundingInTheThreeModes)
{
    using M = CashRoundingMode;
    struct Case {
        const char* name;
        int64_t total;
        std::vector<Tender> tenders;
        M mode;
        int64_t due; // cashDue with no tenders
        int64_t change; // of the given tenders
        int64_t rounding; // total + change − paid
    };
    const Case cases[] = {
        { "up", 1100, { cash(2000) }, M::up, 1250, 750, -150 },
        { "down", 1100, { cash(2000) }, M::down, 1000, 1000, 100 },
        { "nearest", 1100, { cash(2000) }, M::nearest, 1000, 1000, 100 },
        // A half is paid up and changed down.
        { "nearest, a half", 1125, { cash(2000) }, M::nearest, 1250, 750, -125 },
        // A cash part below one step is paid as one full step, in every mode.
        { "below one step, up", 100, { cash(250) }, M::up, 250, 0, -150 },
        { "below one step, down", 100, { cash(250) }, M::down, 250, 0, -150 },
        { "below one step, nearest", 100, { cash(250) }, M::nearest, 250, 0, -150 },
        // Card and cash: only the cash part is rounded.
        { "card and cash, up", 1100, { card(600), cash(600) }, M::up, 1250, 0, -100 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const PaymentContext context = dinars(250, c.mode);
        EXPECT_EQ(cashDue(c.total, {}, context), c.due);
        const PaymentPlan plan = computePayment(c.total, c.tenders, context);
        EXPECT_TRUE(plan.complete);
        EXPECT_EQ(plan.changeMinor, c.change);
        EXPECT_EQ(plan.roundingMinor, c.rounding);
    }
}

TEST(Payment, DueAndRoundingFigures)
{
    const PaymentContext up = dinars(250, CashRoundingMode::up);
    EXPECT_EQ(computePayment(1100, { cash(2000) }, up), (PaymentPlan { 2000, 0, 750, -150, true }));
    EXPECT_EQ(computePayment(1100, { cash(2000) }, dinars(250, CashRoundingMode::down)),
        (PaymentPlan { 2000, 0, 1000, 100, true }));
    EXPECT_EQ(computePayment(100, { cash(250) }, up), (PaymentPlan { 250, 0, 0, -150, true }));
    EXPECT_EQ(computePayment(1100, { card(600), cash(600) }, up), (PaymentPlan { 1200, 0, 0, -100, true }));
    // Card only: never rounded.
    EXPECT_EQ(computePayment(1100, { card(1100) }, up), (PaymentPlan { 1100, 0, 0, 0, true }));
    // Not enough: the plan says what is still due, and is not complete.
    EXPECT_EQ(computePayment(1100, { cash(1000) }, up), (PaymentPlan { 1000, 250, 0, 0, false }));
    EXPECT_EQ(computePayment(1100, { card(1000) }, up), (PaymentPlan { 1000, 100, 0, 0, false }));
}

TEST(Payment, SecondCurrencyConvertsExactly)
{
    const PaymentContext up = dinars(250, CashRoundingMode::up);
    // 10.00 dollars at 1,310 dinars: 13,100 dinars; the change of 100 is cut to whole steps.
    EXPECT_EQ(tenderInOrderCurrency(cash(1000, QStringLiteral("USD")), up), 13100);
    EXPECT_EQ(
        computePayment(13000, { cash(1000, QStringLiteral("USD")) }, up), (PaymentPlan { 13100, 0, 0, -100, true }));

    // A third currency is divided by the rate, half up; without a rate it counts unit for unit.
    PaymentContext usdOrder;
    usdOrder.currencyCode = QStringLiteral("USD");
    usdOrder.secondaryCode = QStringLiteral("USD");
    EXPECT_EQ(tenderInOrderCurrency(cash(1250, QStringLiteral("EUR")), usdOrder), 1250);
    EXPECT_EQ(tenderInOrderCurrency(cash(13100, QStringLiteral("IQD")), usdOrder), 1310000);

    EXPECT_THROW(tenderInOrderCurrency(cash(1, QStringLiteral("XXX")), up), ArgumentError);
    // A third currency needs a rate to divide by.
    PaymentContext noRate = up;
    noRate.rateMicros = 0;
    EXPECT_THROW(tenderInOrderCurrency(cash(100, QStringLiteral("EUR")), noRate), ArgumentError);
    EXPECT_EQ(tenderInOrderCurrency(cash(100, QStringLiteral("IQD")), noRate), 100);
}

TEST(Payment, SettleOnCredit)
{
    const PaymentContext up = dinars(250, CashRoundingMode::up);
    const Settlement partial = settle(1100, { debt(), cash(500) }, up);
    EXPECT_TRUE(partial.onCredit);
    EXPECT_EQ(partial.debtMinor, 600);
    EXPECT_EQ(partial.paymentStatus, QStringLiteral("partial"));
    EXPECT_TRUE(partial.bookable());

    const Settlement allDebt = settle(1100, { debt() }, up);
    EXPECT_EQ(allDebt.debtMinor, 1100);
    EXPECT_EQ(allDebt.paymentStatus, QStringLiteral("debt"));

    const Settlement paid = settle(1100, { debt(), cash(1500) }, up);
    EXPECT_EQ(paid.debtMinor, 0);
    EXPECT_EQ(paid.plan.changeMinor, 400); // no cash rounding on credit
    EXPECT_EQ(paid.paymentStatus, QStringLiteral("paid"));

    // Without a debt tender an incomplete plan still reads "paid": it must not be booked.
    const Settlement short_ = settle(1100, { cash(500) }, up);
    EXPECT_EQ(short_.paymentStatus, QStringLiteral("paid"));
    EXPECT_FALSE(short_.plan.complete);
    EXPECT_FALSE(short_.bookable());
}

TEST(Payment, CashDue)
{
    const PaymentContext up = dinars(250, CashRoundingMode::up);
    EXPECT_EQ(cashDue(1100, {}, up), 1250);
    EXPECT_EQ(cashDue(1100, { card(1100) }, up), 0);
    EXPECT_EQ(cashDue(1100, { card(600) }, up), 500);
}

TEST(Payment, QuickTenders)
{
    EXPECT_EQ(quickTenders(1100, QStringLiteral("IQD")), (std::vector<int64_t> { 1000, 1250, 1500, 2000, 5000 }));
    EXPECT_EQ(quickTenders(1837, QStringLiteral("USD")), (std::vector<int64_t> { 1837, 1900, 2000, 5000, 10000 }));
    EXPECT_THROW(quickTenders(100, QStringLiteral("XXX")), ArgumentError);
}

TEST(Payment, EuclideanModIsNeverNegative)
{
    EXPECT_EQ(euclideanMod(-100, 250), 150);
    EXPECT_EQ(euclideanMod(100, 250), 100);
    EXPECT_EQ(euclideanMod(-250, 250), 0);
}

} // namespace
} // namespace payment_test
} // namespace tarlex
