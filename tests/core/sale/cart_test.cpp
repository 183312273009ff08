/*
 * Pins down the figures a sale comes to, from the gross of one line up to the final total, in
 * whole minor units. Lines built by a shared helper go with a CartSettings into computeTotals, and
 * the CartTotals it returns is compared with figures worked out by hand. Line discounts come off
 * first, then the cart discount and the coupon, which are split over the lines by largest
 * remainder; the service fee and the taxes are taken from what is left. Moving a step or a
 * rounding can shift an expected figure by a unit.
 */
#include "core/sale/cart.h"

#include "core/errors.h"

#include <gtest/gtest.h>

#include <limits>

namespace tarlex {
namespace cart_test {
namespace {

// The static counter gives each call a fresh id and product id, so two lines with equal figures
// are still different lines. An empty taxBp means the line takes the default rate of the settings,
// which is not the same as an explicit 0.
CartLine line(int64_t price, double quantity, int64_t discount = 0, std::optional<int64_t> taxBp = std::nullopt,
    int64_t packQty = 1)
{
    static int counter = 0;
    CartLine l;
    l.id = QStringLiteral("l%1").arg(++counter);
    l.productId = QStringLiteral("p%1").arg(counter);
    l.unitPriceMinor = price;
    l.quantity = quantity;
    l.discountMinor = discount;
    l.taxBp = taxBp;
    l.packQty = packQty;
    return l;
}

// The parts must add up to the amount exactly. With 10 over three equal weights each gets 3 and
// the leftover unit goes to the first; with 1 over 1 and 2 the remainders are 0.33 and 0.67, so
// the second gets it. A negative amount mirrors the positive one, a negative weight counts as 0,
// and weights that are all 0 leave the whole amount on the first entry. Without weights the result
// is empty.
TEST(AllocateLargestRemainder, SplitsExactlyWithTiesToTheLowerIndex)
{
    struct Case {
        int64_t amount;
        std::vector<int64_t> weights;
        std::vector<int64_t> expected;
    };
    const Case cases[] = {
        { 10, { 1, 1, 1 }, { 4, 3, 3 } },
        { -10, { 1, 1, 1 }, { -4, -3, -3 } },
        { 7, { 0, 0 }, { 7, 0 } },
        { 5, { -3, 2 }, { 0, 5 } },
        { 1, { 1, 2 }, { 0, 1 } },
        { 0, { 1, 2 }, { 0, 0 } },
        { 5, {}, {} },
        { 100, { 1000, 1000, 1000 }, { 34, 33, 33 } },
        { 600, { 1000, 2000, 3000 }, { 100, 200, 300 } },
        // Products beyond int64 stay exact.
        { std::numeric_limits<int64_t>::max(), { std::numeric_limits<int64_t>::max(), 1 },
            { std::numeric_limits<int64_t>::max() - 1, 1 } },
    };
    for (const Case& c : cases) {
        // The cases have no names, so the weights are put into the trace to tell which one failed.
        testing::Message weights;
        for (int64_t w : c.weights)
            weights << " " << w;
        SCOPED_TRACE(testing::Message() << c.amount << " over" << weights);
        EXPECT_EQ(allocateLargestRemainder(c.amount, c.weights), c.expected);
    }
}

// 999 × 0.5 = 499.5 becomes 500, while 1001 × 0.125 = 125.125 stays at 125. The subtotal is the
// gross less the line discount and stops at 0: 1000 − 1500 gives 0, not −500.
TEST(CartTotals, LineGrossIsRoundedHalfUpOnTheDouble)
{
    EXPECT_EQ(lineGross(line(2500, 1.5)), 3750);
    EXPECT_EQ(lineGross(line(999, 0.5)), 500);
    EXPECT_EQ(lineGross(line(1001, 0.125)), 125);
    EXPECT_EQ(lineSubtotal(line(1000, 1, 1500)), 0);
    EXPECT_EQ(lineSubtotal(line(1000, 2, 300)), 1700);
}

TEST(CartTotals, EmptyCartIsAllZeros)
{
    CartSettings percentFee;
    percentFee.serviceFeeBp = 1000;
    const CartTotals totals = computeTotals({}, percentFee);
    // Comparing with a default CartTotals covers the fields not named here as well, so a field
    // that is not zero for an empty cart fails the test.
    CartTotals expected;
    expected.serviceFeeBp = 1000; // the percentage in effect, though nothing is charged
    EXPECT_EQ(totals, expected);
    // No lines means no tax bucket, hence no single rate to report, not even 0.
    EXPECT_FALSE(singleTaxBp(totals).has_value());

    CartSettings fixedFee;
    fixedFee.serviceFeeFixedMinor = 2500;
    EXPECT_EQ(computeTotals({}, fixedFee).serviceFeeMinor, 0);

    CartSettings withCoupon;
    // The fourth value is the minimum total. An empty cart comes to 0, which is below 5000.
    withCoupon.coupon = CouponApply { QStringLiteral("invoice"), 1000, std::nullopt, 5000, std::nullopt };
    EXPECT_TRUE(computeTotals({}, withCoupon).couponBelowMinimum);
}

// Only 1000 of the 1500 discount is counted, so subtotal less line discount still equals the
// total: 2000 − 1000 = 1000. Counting all 1500 would break that sum.
TEST(CartTotals, LineDiscountCountsOnlyUpToTheGross)
{
    const CartTotals totals = computeTotals({ line(1000, 1, 1500), line(500, 2) });
    EXPECT_EQ(totals.subtotalMinor, 2000);
    EXPECT_EQ(totals.lineDiscountMinor, 1000);
    EXPECT_EQ(totals.lines[0].netMinor, 0);
    EXPECT_EQ(totals.totalMinor, 1000);
}

// 10 % of 6000 is 600, shared 100, 200 and 300 by the size of the lines. The fixed 100 over three
// equal lines splits 34, 33, 33, so the first line ends one unit lower. Percentage and fixed
// amount add up, here 500 + 10000, and are then capped at the 1000 that the lines are worth.
TEST(CartTotals, CartDiscountIsSplitOverTheLines)
{
    CartSettings percent;
    percent.cartDiscountBp = 1000;
    const CartTotals a = computeTotals({ line(1000, 1), line(2000, 1), line(3000, 1) }, percent);
    EXPECT_EQ(a.cartDiscountMinor, 600);
    EXPECT_EQ(a.lines[0].netMinor, 900);
    EXPECT_EQ(a.lines[1].netMinor, 1800);
    EXPECT_EQ(a.lines[2].netMinor, 2700);

    CartSettings money;
    money.cartDiscountMinor = 100;
    const CartTotals b = computeTotals({ line(1000, 1), line(1000, 1), line(1000, 1) }, money);
    EXPECT_EQ(b.lines[0].netMinor, 966);
    EXPECT_EQ(b.lines[1].netMinor, 967);
    EXPECT_EQ(b.lines[2].netMinor, 967);

    CartSettings tooMuch;
    tooMuch.cartDiscountBp = 5000;
    tooMuch.cartDiscountMinor = 10000;
    const CartTotals c = computeTotals({ line(1000, 1) }, tooMuch);
    EXPECT_EQ(c.cartDiscountMinor, 1000);
    EXPECT_EQ(c.totalMinor, 0);
}

// Exclusive tax goes on top: 15 % of 10000 adds 1500. Inclusive tax is taken out of the price:
// 10000 × 1500 / 11500 = 1304.35, so 1304, and the base is the rest, 8696. Base and tax therefore
// add up to the price again without a rounding gap.
TEST(CartTotals, InclusiveAndExclusiveTax)
{
    CartSettings exclusive;
    exclusive.taxBp = 1500;
    const CartTotals ex = computeTotals({ line(10000, 1) }, exclusive);
    EXPECT_EQ(ex.taxMinor, 1500);
    EXPECT_EQ(ex.totalMinor, 11500);
    EXPECT_EQ(ex.taxes, (std::vector<TaxRateTotals> { { 1500, 10000, 1500 } }));

    CartSettings inclusive = exclusive;
    inclusive.taxInclusive = true;
    const CartTotals in = computeTotals({ line(10000, 1) }, inclusive);
    EXPECT_EQ(in.taxMinor, 1304);
    EXPECT_EQ(in.totalMinor, 10000);
    EXPECT_EQ(in.taxes, (std::vector<TaxRateTotals> { { 1500, 8696, 1304 } }));
    EXPECT_EQ(in.taxes[0].toString(), QStringLiteral("TaxRateTotals(1500 bp: base 8696, tax 1304)"));
    EXPECT_EQ(singleTaxBp(in), 1500);
}

// The two 5 % lines share one bucket, 1000 + 3000 = 4000 with tax 200. The untaxed line keeps a
// bucket of its own and comes first, although it is second in the cart. Two buckets mean there is
// no single rate.
TEST(CartTotals, TaxBucketsAscendByRate)
{
    const CartTotals mixed = computeTotals({ line(1000, 1, 0, 500), line(2000, 1, 0, 0), line(3000, 1, 0, 500) });
    ASSERT_EQ(mixed.taxes.size(), 2U);
    EXPECT_EQ(mixed.taxes[0], (TaxRateTotals { 0, 2000, 0 }));
    EXPECT_EQ(mixed.taxes[1], (TaxRateTotals { 500, 4000, 200 }));
    EXPECT_FALSE(singleTaxBp(mixed).has_value());

    // Lines without a rate of their own take the default; a negative rate is no tax.
    CartSettings defaultRate;
    defaultRate.taxBp = -5;
    EXPECT_EQ(singleTaxBp(computeTotals({ line(1000, 1), line(500, 1) }, defaultRate)), 0);
}

TEST(CartTotals, ServiceFee)
{
    CartSettings fixed;
    fixed.serviceFeeFixedMinor = 2500;
    fixed.serviceFeeBp = 1000; // ignored next to a fixed fee
    fixed.serviceTaxBp = 1000;
    const CartTotals a = computeTotals({ line(10000, 1) }, fixed);
    // The reported percentage is the one really used, so it reads 0 when the fixed fee applies.
    EXPECT_EQ(a.serviceFeeBp, 0);
    EXPECT_EQ(a.serviceFeeMinor, 2500);
    EXPECT_EQ(a.serviceTaxMinor, 250);
    EXPECT_EQ(a.totalMinor, 10000 + 2750);
    // The fee is taxed at its own rate and forms its own bucket, with the fee as base: 10 % of
    // 2500 is 250.
    EXPECT_EQ(a.taxes, (std::vector<TaxRateTotals> { { 0, 10000, 0 }, { 1000, 2500, 250 } }));

    CartSettings percent;
    percent.serviceFeeBp = 1000;
    percent.serviceTaxBp = 1000;
    // This discount eats up the whole line, so the percentage fee has nothing to work on. With no
    // fee there is no service tax, and its rate is reported as 0 too.
    percent.cartDiscountMinor = 10000;
    const CartTotals b = computeTotals({ line(10000, 1) }, percent);
    EXPECT_EQ(b.serviceFeeMinor, 0);
    EXPECT_EQ(b.serviceTaxMinor, 0);
    EXPECT_EQ(b.serviceTaxBp, 0);
    EXPECT_EQ(b.totalMinor, 0);
}

TEST(CartTotals, Coupons)
{
    CartSettings invoice;
    // The values after the kind are percentage, fixed amount, minimum total and the flags per
    // line. 10 % of 1005 is 100.5, rounded up to 101.
    invoice.coupon = CouponApply { QStringLiteral("invoice"), 1000, std::nullopt, std::nullopt, std::nullopt };
    const CartTotals a = computeTotals({ line(1005, 1) }, invoice);
    EXPECT_EQ(a.codeDiscountMinor, 101);
    EXPECT_EQ(a.couponBaseMinor, 1005);
    EXPECT_EQ(a.totalMinor, 904);

    CartSettings perPiece;
    perPiece.coupon
        = CouponApply { QStringLiteral("items"), std::nullopt, 300, std::nullopt, std::vector<bool> { true, false } };
    // The fixed amount counts per piece, and a quantity of 2 in packs of 6 is 12 pieces. 12 × 300
    // = 3600 is capped at the line's 2000. The second line's flag is false, so its 700 stays
    // untouched.
    const CartTotals b = computeTotals({ line(1000, 2, 0, std::nullopt, 6), line(700, 1) }, perPiece);
    EXPECT_EQ(b.codeDiscountMinor, 2000);
    EXPECT_EQ(b.lines[0].netMinor, 0);
    EXPECT_EQ(b.lines[1].netMinor, 700);

    CartSettings noFlags;
    // An "items" coupon without flags matches no line and takes nothing off.
    noFlags.coupon = CouponApply { QStringLiteral("items"), 1000, std::nullopt, std::nullopt, std::nullopt };
    EXPECT_EQ(computeTotals({ line(1000, 1) }, noFlags).codeDiscountMinor, 0);

    CartSettings atMinimum;
    // The minimum is inclusive: a cart of exactly 1000 still gets the coupon, and one unit more in
    // the minimum refuses it.
    atMinimum.coupon = CouponApply { QStringLiteral("invoice"), std::nullopt, 500, 1000, std::nullopt };
    const CartTotals c = computeTotals({ line(1000, 1) }, atMinimum);
    EXPECT_EQ(c.codeDiscountMinor, 500);
    EXPECT_FALSE(c.couponBelowMinimum);

    atMinimum.coupon->minTotalMinor = 1001;
    const CartTotals d = computeTotals({ line(1000, 1) }, atMinimum);
    EXPECT_EQ(d.codeDiscountMinor, 0);
    EXPECT_TRUE(d.couponBelowMinimum);

    // A fixed invoice amount never exceeds what is left.
    atMinimum.coupon = CouponApply { QStringLiteral("invoice"), std::nullopt, 5000, std::nullopt, std::nullopt };
    EXPECT_EQ(computeTotals({ line(1000, 1), line(2000, 1) }, atMinimum).codeDiscountMinor, 3000);
}

// An infinite quantity gives an infinite gross, which has no integer value; converting it would be
// undefined in C++, so an exception is expected instead of a figure.
TEST(CartTotals, NonFiniteAmountsAreRefused)
{
    EXPECT_THROW(computeTotals({ line(1000, std::numeric_limits<double>::infinity()) }), ArgumentError);
}

// Whole sales, checked figure by figure.
TEST(CartTotals, WholeSaleExclusiveTaxWithDiscountsCouponAndServiceFee)
{
    CartSettings s;
    s.cartDiscountBp = 500; // 5 %
    s.cartDiscountMinor = 250;
    s.coupon = CouponApply { QStringLiteral("invoice"), 1000, std::nullopt, 10000, std::nullopt };
    s.serviceFeeBp = 1000;
    s.serviceTaxBp = 500;
    s.taxBp = 1500;
    // One line takes the default 15 %, one is set to 0 and one has its own 10 %, so each lands in
    // a different bucket.
    const std::vector<CartLine> lines = {
        line(4500, 2, 500), // gross 9000, net 8500
        line(3250, 1.5, 0, 0), // gross 4875 (4875.0), untaxed
        line(12000, 0.25, 0, 1000), // gross 3000
    };
    const CartTotals t = computeTotals(lines, s);
    EXPECT_EQ(t.subtotalMinor, 16875);
    EXPECT_EQ(t.lineDiscountMinor, 500);
    // A = 16375; P = jsRound(16375 × 500 / 10000) = 819; C = 1069.
    EXPECT_EQ(t.cartDiscountMinor, 1069);
    // Shares of 1069 over 8500, 4875, 3000: 554.88, 318.25, 195.85 -> 555, 318, 196 (the two leftover
    // units go to the largest remainders). m = 7945, 4557, 2804; A = 15306;
    // coupon D = (15306 × 1000 + 5000) / 10000 = 1531.
    EXPECT_EQ(t.couponBaseMinor, 15306);
    EXPECT_EQ(t.codeDiscountMinor, 1531);
    // Coupon shares over 7945, 4557, 2804: 794.69, 455.81, 280.39 -> 795, 456, 280.
    EXPECT_EQ(t.lines[0], (LineTotals { 7150, 1073, 1500 })); // 1072.5 rounds up
    EXPECT_EQ(t.lines[1], (LineTotals { 4101, 0, 0 }));
    EXPECT_EQ(t.lines[2], (LineTotals { 2524, 252, 1000 }));
    // B = 13775; fee 1378 (1377.5 rounds up); service tax 69 (68.9).
    EXPECT_EQ(t.serviceFeeBp, 1000);
    EXPECT_EQ(t.serviceFeeMinor, 1378);
    EXPECT_EQ(t.serviceTaxBp, 500);
    EXPECT_EQ(t.serviceTaxMinor, 69);
    EXPECT_EQ(t.taxMinor, 1073 + 252 + 69);
    EXPECT_EQ(t.discountMinor, 500 + 1069 + 1531);
    EXPECT_EQ(t.totalMinor, 13775 + 1378 + 1394);
    // The service fee adds a fourth bucket at 5 %. The bases sum to 15153, which is the 13775 of
    // the lines plus the fee of 1378.
    EXPECT_EQ(t.taxes,
        (std::vector<TaxRateTotals> { { 0, 4101, 0 }, { 500, 1378, 69 }, { 1000, 2524, 252 }, { 1500, 7150, 1073 } }));
    EXPECT_EQ(t.toString(), QStringLiteral("CartTotals(subtotal: 16875, discount: 3100, tax: 1394, total: 16547)"));
}

// The tax sits inside the prices, so the total is just the lines plus the fee. The fee is taxed at
// the same 15 % as the first line and joins its bucket: base 9565 + 1739 = 11304 and tax 1696 make
// up 11000 + 2000.
TEST(CartTotals, WholeSaleInclusiveTax)
{
    CartSettings s;
    s.taxBp = 1500;
    s.taxInclusive = true;
    s.cartDiscountMinor = 1000;
    s.serviceFeeFixedMinor = 2000;
    s.serviceTaxBp = 1500;
    const CartTotals t = computeTotals({ line(11500, 1), line(5750, 2, 0, 0) }, s);
    // A = 23000, C = 1000 split 500/500: lines 11000 and 11000.
    EXPECT_EQ(t.lines[0], (LineTotals { 11000, 1435, 1500 })); // 1434.78
    EXPECT_EQ(t.lines[1], (LineTotals { 11000, 0, 0 }));
    EXPECT_EQ(t.serviceFeeMinor, 2000);
    EXPECT_EQ(t.serviceTaxMinor, 261); // 260.87
    EXPECT_EQ(t.totalMinor, 22000 + 2000);
    EXPECT_EQ(t.taxMinor, 1435 + 261);
    EXPECT_EQ(t.taxes, (std::vector<TaxRateTotals> { { 0, 11000, 0 }, { 1500, 9565 + 1739, 1435 + 261 } }));
}

// The two carts hold lines with different ids, so equality rests on the figures alone. For the
// unequal cart only the values are compared, as different values may share a hash.
TEST(CartTotals, EqualTotalsHashAlike)
{
    const CartTotals a = computeTotals({ line(1000, 1, 0, 500) });
    const CartTotals b = computeTotals({ line(1000, 1, 0, 500) });
    EXPECT_EQ(a, b);
    EXPECT_EQ(qHash(a), qHash(b));
    EXPECT_NE(a, computeTotals({ line(1001, 1, 0, 500) }));
}

// The mode text picks one kind of fee, and the function for the other kind then returns 0. Note
// that the two functions take their arguments in a different order.
TEST(ServiceFee, ExistsOnlyWithTablesAndWhenSwitchedOn)
{
    EXPECT_EQ(effectiveServiceFeeBp(true, 1000, true, QStringLiteral("percent")), 1000);
    EXPECT_EQ(effectiveServiceFeeBp(true, -10, true, QStringLiteral("percent")), 0);
    EXPECT_EQ(effectiveServiceFeeBp(false, 1000, true, QStringLiteral("percent")), 0);
    EXPECT_EQ(effectiveServiceFeeBp(true, 1000, false, QStringLiteral("percent")), 0);
    EXPECT_EQ(effectiveServiceFeeBp(true, 1000, true, QStringLiteral("fixed")), 0);
    EXPECT_EQ(effectiveServiceFeeFixedMinor(true, true, 2500, QStringLiteral("fixed")), 2500);
    EXPECT_EQ(effectiveServiceFeeFixedMinor(true, true, 0, QStringLiteral("fixed")), 0);
    EXPECT_EQ(effectiveServiceFeeFixedMinor(true, true, 2500, QStringLiteral("percent")), 0);
    EXPECT_EQ(effectiveServiceFeeFixedMinor(false, true, 2500, QStringLiteral("fixed")), 0);
}

} // namespace
} // namespace cart_test
} // namespace tarlex
