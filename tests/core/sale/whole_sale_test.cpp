// Whole sales from the cart lines to the settlement, checked figure by figure.
#include "core/sale/cart.h"
#include "core/sale/payment.h"

#include <gtest/gtest.h>

namespace tarlex {
namespace whole_sale_test {
namespace {

CartLine saleLine(int64_t price, double quantity, int64_t discount, std::optional<int64_t> taxBp, int64_t packQty = 1)
{
    CartLine l;
    l.unitPriceMinor = price;
    l.quantity = quantity;
    l.discountMinor = discount;
    l.taxBp = taxBp;
    l.packQty = packQty;
    return l;
}

Tender tender(const char* method, const char* code, int64_t amount)
{
    return Tender { QString::fromLatin1(method), QString::fromLatin1(code), amount };
}

PaymentContext context(const char* order, const char* second, int64_t rateMicros, int64_t step, CashRoundingMode mode)
{
    PaymentContext c;
    c.currencyCode = QString::fromLatin1(order);
    c.secondaryCode = QString::fromLatin1(second);
    c.rateMicros = rateMicros;
    c.cashStep = step;
    c.roundingMode = mode;
    return c;
}

// Dinars with a 250 step, dollars at 1,310 dinars; and dollars with a 5-cent step,
// dinars at 763 micro-dollars.
PaymentContext dinars(CashRoundingMode mode)
{
    return context("IQD", "USD", 1310000000, 250, mode);
}
PaymentContext dollars(CashRoundingMode mode)
{
    return context("USD", "IQD", 763, 5, mode);
}

// Exclusive tax, a line discount, 10 % off the cart and a 5 % service fee.
CartTotals saleOne()
{
    CartSettings s;
    s.cartDiscountBp = 1000;
    s.serviceFeeBp = 500;
    s.taxBp = 1000;
    return computeTotals({ saleLine(4750, 2, 250, std::nullopt), saleLine(1333, 3, 0, 0) }, s);
}

// Inclusive tax, a cart discount in money, a per-piece coupon on a pack line and a fixed
// service fee with its own tax.
CartTotals saleTwo()
{
    CartSettings s;
    s.cartDiscountMinor = 700;
    s.coupon
        = CouponApply { QStringLiteral("items"), std::nullopt, 100, 10000, std::vector<bool> { false, true, false } };
    s.serviceFeeFixedMinor = 1000;
    s.serviceTaxBp = 1500;
    s.taxBp = 1500;
    s.taxInclusive = true;
    return computeTotals(
        { saleLine(12500, 1, 0, std::nullopt), saleLine(2250, 4, 300, 500, 6), saleLine(999, 0.5, 0, std::nullopt) },
        s);
}

// A dollar sale: 2.5 % off the cart, a fixed invoice coupon with a minimum, 8.25 % tax.
CartTotals saleThree()
{
    CartSettings s;
    s.cartDiscountBp = 250;
    s.coupon = CouponApply { QStringLiteral("invoice"), std::nullopt, 300, 2000, std::nullopt };
    s.taxBp = 825;
    return computeTotals({ saleLine(1299, 3, 0, std::nullopt), saleLine(450, 1.25, 0, std::nullopt) }, s);
}

TEST(WholeSale, Totals)
{
    const CartTotals one = saleOne();
    // S 13,499; L 250; A 13,249; P = C = 1,325 split 925 / 400; B 11,924.
    EXPECT_EQ(one.subtotalMinor, 13499);
    EXPECT_EQ(one.lineDiscountMinor, 250);
    EXPECT_EQ(one.cartDiscountMinor, 1325);
    EXPECT_EQ(one.lines, (std::vector<LineTotals> { { 8325, 833, 1000 }, { 3599, 0, 0 } })); // 832.5 rounds up
    EXPECT_EQ(one.serviceFeeBp, 500);
    EXPECT_EQ(one.serviceFeeMinor, 596); // 596.2
    EXPECT_EQ(one.serviceTaxBp, 0);
    // The untaxed fee joins the bucket of rate 0.
    EXPECT_EQ(one.taxes, (std::vector<TaxRateTotals> { { 0, 3599 + 596, 0 }, { 1000, 8325, 833 } }));
    EXPECT_EQ(one.toString(), QStringLiteral("CartTotals(subtotal: 13499, discount: 1575, tax: 833, total: 13353)"));

    const CartTotals two = saleTwo();
    // Gross 12,500 + 9,000 + 500 (499.5); the coupon gives 100 × 6 pieces × 4 packs on line 2.
    EXPECT_EQ(two.subtotalMinor, 22000);
    EXPECT_EQ(two.couponBaseMinor, 21000);
    EXPECT_EQ(two.codeDiscountMinor, 2400);
    EXPECT_FALSE(two.couponBelowMinimum);
    EXPECT_EQ(two.lines, (std::vector<LineTotals> { { 12097, 1578, 1500 }, { 6019, 287, 500 }, { 484, 63, 1500 } }));
    EXPECT_EQ(two.serviceFeeBp, 0);
    EXPECT_EQ(two.serviceFeeMinor, 1000);
    EXPECT_EQ(two.serviceTaxMinor, 130); // 130.43, inside the fee
    EXPECT_EQ(
        two.taxes, (std::vector<TaxRateTotals> { { 500, 5732, 287 }, { 1500, 10519 + 421 + 870, 1578 + 63 + 130 } }));
    EXPECT_EQ(two.toString(), QStringLiteral("CartTotals(subtotal: 22000, discount: 3400, tax: 2058, total: 19600)"));

    const CartTotals three = saleThree();
    EXPECT_EQ(three.cartDiscountMinor, 112); // 111.5 rounds up
    EXPECT_EQ(three.codeDiscountMinor, 300);
    EXPECT_EQ(three.lines, (std::vector<LineTotals> { { 3537, 292, 825 }, { 511, 42, 825 } }));
    EXPECT_EQ(singleTaxBp(three), 825);
    EXPECT_EQ(three.toString(), QStringLiteral("CartTotals(subtotal: 4460, discount: 412, tax: 334, total: 4382)"));
}

TEST(WholeSale, Settlements)
{
    using M = CashRoundingMode;
    const int64_t one = saleOne().totalMinor;
    const int64_t two = saleTwo().totalMinor;
    const int64_t three = saleThree().totalMinor;
    ASSERT_EQ(one, 13353);
    ASSERT_EQ(two, 19600);
    ASSERT_EQ(three, 4382);
    struct Case {
        const char* name;
        int64_t total;
        std::vector<Tender> tenders;
        PaymentContext context;
        PaymentPlan plan;
        int64_t debt;
        const char* status;
    };
    const Case cases[] = {
        // 13,353 in cash: the cash part rounds to 13,500 (up) or 13,250 (down, nearest).
        { "one cash up", one, { tender("cash", "IQD", 15000) }, dinars(M::up), { 15000, 0, 1500, -147, true }, 0,
            "paid" },
        { "one cash down", one, { tender("cash", "IQD", 15000) }, dinars(M::down), { 15000, 0, 1750, 103, true }, 0,
            "paid" },
        { "one cash nearest", one, { tender("cash", "IQD", 15000) }, dinars(M::nearest), { 15000, 0, 1750, 103, true },
            0, "paid" },
        // Ten dollars are 13,100 dinars; with 500 dinars the change of 247 is cut to nothing.
        { "one dollars and dinars", one, { tender("cash", "USD", 1000), tender("cash", "IQD", 500) }, dinars(M::up),
            { 13600, 0, 0, -247, true }, 0, "paid" },
        { "one card and cash", one, { tender("card", "IQD", 5000), tender("cash", "IQD", 10000) }, dinars(M::nearest),
            { 15000, 0, 1750, 103, true }, 0, "paid" },
        // Short in cash: not complete, and without a debt tender the status still reads "paid".
        { "one short", one, { tender("cash", "IQD", 13000) }, dinars(M::down), { 13000, 250, 0, 0, false }, 0, "paid" },
        // Partly on credit: no cash rounding, the rest is debt.
        { "one partial debt", one, { tender("debt", "IQD", 0), tender("cash", "IQD", 5000) }, dinars(M::up),
            { 5000, 8353, 0, 0, false }, 8353, "partial" },
        { "two card", two, { tender("card", "IQD", 19600) }, dinars(M::up), { 19600, 0, 0, 0, true }, 0, "paid" },
        { "two dollars", two, { tender("cash", "USD", 2000) }, dinars(M::down), { 26200, 0, 6750, 150, true }, 0,
            "paid" },
        { "two all debt", two, { tender("debt", "IQD", 0) }, dinars(M::up), { 0, 19600, 0, 0, false }, 19600, "debt" },
        // A dollar order with a 5-cent step; 13,100 dinars are 10.00 dollars.
        { "three cash up", three, { tender("cash", "USD", 5000) }, dollars(M::up), { 5000, 0, 615, -3, true }, 0,
            "paid" },
        { "three cash down", three, { tender("cash", "USD", 5000) }, dollars(M::down), { 5000, 0, 620, 2, true }, 0,
            "paid" },
        { "three cash nearest", three, { tender("cash", "USD", 5000) }, dollars(M::nearest), { 5000, 0, 620, 2, true },
            0, "paid" },
        { "three dinars and dollars short", three, { tender("cash", "IQD", 13100), tender("cash", "USD", 3000) },
            dollars(M::nearest), { 4000, 380, 0, 0, false }, 0, "paid" },
        { "three card and debt", three, { tender("debt", "IQD", 0), tender("card", "USD", 2000) }, dollars(M::up),
            { 2000, 2382, 0, 0, false }, 2382, "partial" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Settlement s = settle(c.total, c.tenders, c.context);
        EXPECT_EQ(s.plan, c.plan);
        EXPECT_EQ(s.debtMinor, c.debt);
        EXPECT_EQ(s.paymentStatus, QString::fromLatin1(c.status));
        EXPECT_EQ(s.bookable(), c.plan.complete || c.debt > 0);
    }

    // What the next cash tender must cover.
    EXPECT_EQ(cashDue(one, { tender("cash", "IQD", 13000) }, dinars(M::down)), 250);
    EXPECT_EQ(cashDue(one, { tender("card", "IQD", 5000) }, dinars(M::up)), 8500);
    EXPECT_EQ(cashDue(three, { tender("cash", "IQD", 13100), tender("cash", "USD", 3000) }, dollars(M::nearest)), 380);
    EXPECT_EQ(cashDue(two, {}, dinars(M::up)), 19750);
}

} // namespace
} // namespace whole_sale_test
} // namespace tarlex
