/*
 * Checks the integer money arithmetic from the bottom up: rounding and overflow-checked operations
 * first, then the currency table, then conversion between minor units, cash steps and currencies,
 * and last the choice of a product's price. Amounts are int64 minor units and rates are
 * millionths, so 1'310'000'000 means 1310 units of the other currency for one of the base. Exact
 * halves round towards plus infinity throughout, and results that don't fit raise RangeError
 * instead of wrapping. Currencies registered by a test go into a shared registry and aren't
 * removed here, so codes used as unknown, such as XYQ and QQQ, must never be registered.
 */
#include "core/errors.h"
#include "core/money/checked_math.h"
#include "core/money/currency.h"
#include "core/money/format.h"
#include "core/money/js_math.h"
#include "core/money/product_price.h"

#include <gtest/gtest.h>

#include <cmath>
#include <iomanip>
#include <limits>

namespace money_test {

using namespace tarlex;

namespace {

TEST(JsRound, FollowsMathRoundOnDoubles)
{
    struct Case {
        double x;
        int64_t expected;
    };
    // Halves go up for both signs, so 2.5 gives 3 but -2.5 gives -2. The lower limit of int64 is
    // exactly -2^63, which a double holds exactly, so it must convert rather than raise.
    const Case cases[] = {
        { 2.5, 3 },
        { -2.5, -2 },
        { -0.5, 0 },
        { 0.49999999999999994, 0 }, // floor(x + 0.5) would give 1
        { 1.005 * 100, 100 }, // 100.49999999999999
        { -1.6, -2 },
        { -1.4, -1 },
        { 12.5, 13 },
        { 4503599627370495.5, 4503599627370496 },
        { -9223372036854775808.0, std::numeric_limits<int64_t>::min() },
    };
    for (const Case& c : cases) {
        // 17 digits tell neighbouring doubles apart; with the default precision
        // 0.49999999999999994 would be printed as 0.5.
        SCOPED_TRACE(testing::Message() << std::setprecision(17) << c.x);
        EXPECT_EQ(jsRound(c.x), c.expected);
    }
}

TEST(JsRound, IntegersPassUnchanged)
{
    EXPECT_EQ(jsRound(7), 7);
    // Integers must not pass through a double: the nearest double to the int64 maximum is 2^63,
    // which is already out of range.
    EXPECT_EQ(jsRound(std::numeric_limits<int64_t>::max()), std::numeric_limits<int64_t>::max());
    EXPECT_EQ(jsRound(int64_t { -3 }), -3);
}

TEST(JsRound, NonFiniteRaisesNichtRundbar)
{
    for (double x : { std::nan(""), HUGE_VAL, -HUGE_VAL }) {
        SCOPED_TRACE(x);
        // The exception is caught by hand because its name and message are checked too. If nothing
        // is thrown, FAIL() records that and leaves the test.
        try {
            jsRound(x);
            FAIL();
        } catch (const ArgumentError& e) {
            EXPECT_EQ(e.name(), QStringLiteral("x"));
            EXPECT_EQ(e.message(), QStringLiteral("Nicht rundbar"));
            EXPECT_STREQ(e.what(), "Nicht rundbar");
        }
    }
    // The variant that returns a double has a way to express NaN and infinities, so it passes them
    // on instead of raising.
    EXPECT_TRUE(std::isnan(jsRoundDouble(std::nan(""))));
    EXPECT_EQ(jsRoundDouble(-HUGE_VAL), -HUGE_VAL);
}

TEST(JsRound, OutsideInt64RaisesInsteadOfWrapping)
{
    // This is 2^63, one more than the int64 maximum and the smallest double that must be refused
    // at the upper end.
    EXPECT_THROW(jsRound(9223372036854775808.0), RangeError);
    EXPECT_THROW(jsRound(1e30), RangeError);
    EXPECT_THROW(jsRound(-1e19), RangeError);
}

TEST(CheckedMath, RaisesOnOverflow)
{
    constexpr int64_t max = std::numeric_limits<int64_t>::max();
    constexpr int64_t min = std::numeric_limits<int64_t>::min();
    // 3037000499 is the largest integer whose square fits in int64; the square of 3037000500 is
    // 9223372037000250000, which is too large.
    EXPECT_EQ(checkedMul(3037000499, 3037000499), 9223372030926249001);
    EXPECT_EQ(checkedAdd(max - 1, 1), max);
    EXPECT_THROW(checkedMul(3037000500, 3037000500), RangeError);
    // The int64 minimum has no positive counterpart, so multiplying it by -1 overflows, as
    // negating it does below.
    EXPECT_THROW(checkedMul(min, -1), RangeError);
    EXPECT_THROW(checkedAdd(max, 1), RangeError);
    EXPECT_THROW(checkedSub(min, 1), RangeError);
    EXPECT_THROW(checkedNeg(min), RangeError);
    EXPECT_THROW(narrowToInt64(static_cast<Int128>(max) + 1), RangeError);
    // 10^18 is the largest power of ten that fits in int64.
    EXPECT_THROW(pow10Int64(19), RangeError);
    // The longest 128-bit value needs 39 digits, a sign and the terminator, 41 characters in all.
    char buffer[48];
    EXPECT_STREQ(int128Text(static_cast<Int128>(min) * 10, buffer), "-92233720368547758080");
}

TEST(Currency, BuiltInTableAndUnknownCodes)
{
    const Currency iqd = getCurrency(QStringLiteral("IQD"));
    EXPECT_EQ(iqd, (Currency { QStringLiteral("IQD"), 0, 250, QStringLiteral(u"د.ع") }));
    EXPECT_EQ(iqd.toString(), QStringLiteral("Currency(IQD, 0, 250)"));
    EXPECT_EQ(getCurrency(QStringLiteral("JOD")).minorUnits, 3);
    EXPECT_EQ(getCurrency(QStringLiteral("SAR")).symbol, QStringLiteral(u"\uFDFC"));
    // This has to be an ASSERT: calling back() on an empty list would be undefined, so the test
    // must stop here if the size is wrong.
    ASSERT_EQ(builtInCurrencies().size(), 8u);
    EXPECT_EQ(builtInCurrencies().back().code, QStringLiteral("EGP"));
    EXPECT_FALSE(tryGetCurrency(QStringLiteral("iqd"))); // codes are case-sensitive

    try {
        getCurrency(QStringLiteral("XYQ"));
        FAIL();
    } catch (const ArgumentError& e) {
        EXPECT_EQ(e.name(), QStringLiteral("code"));
        EXPECT_EQ(e.value(), QStringLiteral("XYQ"));
        EXPECT_EQ(e.message(), QStringLiteral("Unbekannte Waehrung: XYQ"));
    }
}

TEST(Currency, RegistryAddsButNeverRedefinesBuiltIns)
{
    // XYZ must still be unknown at this point, so nothing that runs earlier in the same process
    // may register it.
    EXPECT_FALSE(tryGetCurrency(QStringLiteral("XYZ")));
    const Currency xyz { QStringLiteral("XYZ"), 1, 5, QStringLiteral("x") };
    registerCurrency(xyz);
    EXPECT_EQ(getCurrency(QStringLiteral("XYZ")), xyz);
    const Currency xyz2 { QStringLiteral("XYZ"), 2, 1, QStringLiteral("y") };
    registerCurrency(xyz2);
    EXPECT_EQ(getCurrency(QStringLiteral("XYZ")), xyz2);

    // Redefining a built-in code is ignored without an exception, whereas XYZ above was replaced
    // by its second definition.
    registerCurrency(Currency { QStringLiteral("IQD"), 3, 1, QStringLiteral("?") });
    EXPECT_EQ(getCurrency(QStringLiteral("IQD")).minorUnits, 0);
    EXPECT_EQ(getCurrency(QStringLiteral("IQD")).roundingStepMinor, 250);
}

TEST(Currency, CashRoundingModeNames)
{
    EXPECT_EQ(cashRoundingModeOf(QStringLiteral("nearest")), CashRoundingMode::nearest);
    EXPECT_EQ(cashRoundingModeOf(QStringLiteral("down")), CashRoundingMode::down);
    // Names are case-sensitive, and an unrecognised one falls back to up when no fallback is
    // passed.
    EXPECT_EQ(cashRoundingModeOf(QStringLiteral("Down")), CashRoundingMode::up);
    EXPECT_EQ(cashRoundingModeOf(std::nullopt, CashRoundingMode::nearest), CashRoundingMode::nearest);
    EXPECT_EQ(toString(CashRoundingMode::down), QStringLiteral("CashRoundingMode.down"));
}

TEST(MoneyFormat, MinorAndMajorUnits)
{
    struct Case {
        const char* code;
        double value;
        int64_t minor;
    };
    // The product in double precision decides, not the decimal text: 0.285 * 100 falls just below
    // 28.5 and gives 28. JOD scales by 1000, so 0.0015 becomes 1.5 and then 2, while -2.675
    // dollars become -267.5 and go up to -267.
    const Case cases[] = {
        { "IQD", 1500.4, 1500 },
        { "USD", 0.285, 28 }, // 28.499999999999996
        { "USD", 2.675, 268 }, // 267.5
        { "JOD", 0.0015, 2 },
        { "USD", -2.675, -267 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.value << " " << c.code);
        EXPECT_EQ(toMinor(QString::fromLatin1(c.code), c.value), c.minor);
    }

    EXPECT_DOUBLE_EQ(toMajor(1999, QStringLiteral("USD")), 19.99);
    EXPECT_EQ(toMajor(5, QStringLiteral("IQD")), 5.0);
    EXPECT_THROW(toMinor(QStringLiteral("USD"), std::nan("")), ArgumentError);
    EXPECT_THROW(toMinor(QStringLiteral("QQQ"), 1.0), ArgumentError);
    EXPECT_THROW(toMajor(1, QStringLiteral("QQQ")), ArgumentError);
}

TEST(MoneyFormat, CashRounding)
{
    // The amount is rounded to whole steps: 1100 / 250 is 4.4, so 4 steps or 1000, and 1125 / 250
    // is 4.5, so 5 steps or 1250.
    EXPECT_EQ(roundCashStep(1100, 250), 1000);
    EXPECT_EQ(roundCashStep(1125, 250), 1250);
    EXPECT_EQ(roundCashStep(-1125, 250), -1000); // halves towards positive infinity
    EXPECT_EQ(roundCashStep(1234, 1), 1234);
    // A step of 0 means no cash rounding, as 1 does, and must not lead to a division by zero.
    EXPECT_EQ(roundCashStep(1234, 0), 1234);
    EXPECT_EQ(roundCash(1100, QStringLiteral("IQD")), 1000);
    // AED rounds in steps of 25: 1012 is 40.48 steps and goes down to 1000, 1013 is 40.52 steps
    // and goes up to 1025.
    EXPECT_EQ(roundCash(1012, QStringLiteral("AED")), 1000);
    EXPECT_EQ(roundCash(1013, QStringLiteral("AED")), 1025);
    EXPECT_EQ(roundCash(1013, QStringLiteral("USD")), 1013);
}

TEST(MoneyFormat, ExchangeRateConversion)
{
    const QString usd = QStringLiteral("USD");
    const QString iqd = QStringLiteral("IQD");
    const QString jod = QStringLiteral("JOD");
    constexpr int64_t rate = 1'310'000'000;
    // 19.99 dollars times 1310 are 26186.9 dinars, so 26187. Going back gives 1999.0076 cents, so
    // this round trip returns the original amount.
    EXPECT_EQ(convertFromBase(1999, usd, iqd, rate), 26187);
    EXPECT_EQ(convertToBase(26187, usd, iqd, rate), 1999);
    // Negative amounts round to the nearest unit too, halves upwards: -1.6 units give -2,
    // -2.5 give -2.
    EXPECT_EQ(convertFromBase(-16, usd, usd, 100'000), -2);
    EXPECT_EQ(convertFromBase(-25, usd, usd, 100'000), -2);
    // Scaling up: 1 dollar at 0.708 dinars of Jordan (3 digits).
    EXPECT_EQ(convertFromBase(100, usd, jod, 708'000), 708);
    EXPECT_EQ(convertToBase(708, usd, jod, 708'000), 100);
    // Exact beyond double precision.
    EXPECT_EQ(convertFromBase(9'000'000'000'000'001, usd, usd, 1'000'000), 9'000'000'000'000'001);
}

// The final division rounds half up for both signs: the nearest whole unit, and an exact
// half goes towards plus infinity. Worked by hand: the exact quotient in units, then the
// rounded value. Rate 0.1 within one currency shows the rounding alone.
TEST(MoneyFormat, ConversionRoundsHalfUpForBothSigns)
{
    constexpr int64_t rate = 1'310'000'000;
    struct Case {
        const char* name;
        int64_t amount;
        bool toBase; // convertToBase (other -> base), else convertFromBase
        const char* base;
        const char* other;
        int64_t rateMicros;
        int64_t expected;
    };
    const Case cases[] = {
        { "2.0 exact", 20, false, "USD", "USD", 100'000, 2 },
        { "-2.0 exact", -20, false, "USD", "USD", 100'000, -2 },
        { "1.4", 14, false, "USD", "USD", 100'000, 1 },
        { "-1.4", -14, false, "USD", "USD", 100'000, -1 },
        { "1.6", 16, false, "USD", "USD", 100'000, 2 },
        { "-1.6", -16, false, "USD", "USD", 100'000, -2 },
        { "2.5 half", 25, false, "USD", "USD", 100'000, 3 },
        { "-2.5 half", -25, false, "USD", "USD", 100'000, -2 },
        { "-0.5 half", -5, false, "USD", "USD", 100'000, 0 },
        { "-0.6", -6, false, "USD", "USD", 100'000, -1 },
        // -1.00 dollar: -131,000,000,000 / 100 / 1,000,000 = -1,310 dinars exactly.
        { "-1 dollar in dinars", -100, false, "USD", "IQD", rate, -1310 },
        { "1 dollar in dinars", 100, false, "USD", "IQD", rate, 1310 },
        // -1,310 dinars: -1,310,000,000 x 100 / 1,310,000,000 = -100 cents exactly.
        { "-1,310 dinars in cents", -1310, true, "USD", "IQD", rate, -100 },
        // -19.99 dollars are -26,186.9 dinars: -26,187.
        { "-19.99 dollars", -1999, false, "USD", "IQD", rate, -26187 },
        // -26,187 dinars are -1,999.0076 cents: -1,999.
        { "-26,187 dinars", -26187, true, "USD", "IQD", rate, -1999 },
        // -655 dinars are -50 cents exactly; -654 dinars -49.92 cents: -50.
        { "-655 dinars", -655, true, "USD", "IQD", rate, -50 },
        { "-654 dinars", -654, true, "USD", "IQD", rate, -50 },
        { "-656 dinars", -656, true, "USD", "IQD", rate, -50 },
        // -50 cents at 1.000001 are -0.50000050 dinars, past the half: -1. The digits that
        // the scaling to dinars cuts off (-500,000.5 millionths) still count.
        { "-50 cents just past a half", -50, false, "USD", "IQD", 1'000'001, -1 },
        { "50 cents just past a half", 50, false, "USD", "IQD", 1'000'001, 1 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString base = QString::fromLatin1(c.base);
        const QString other = QString::fromLatin1(c.other);
        const RateContext context { base, other, c.rateMicros };
        if (c.toBase) {
            EXPECT_EQ(convertToBase(c.amount, base, other, c.rateMicros), c.expected);
            // convertBetween returns an amount unchanged when both codes are equal, so the rows at
            // rate 0.1 within USD can't be checked through it.
            if (base != other) {
                // convertBetween returns an optional; an empty one never equals a number, so a
                // refused conversion fails here too.
                EXPECT_EQ(convertBetween(c.amount, other, base, context), c.expected);
            }
        } else {
            EXPECT_EQ(convertFromBase(c.amount, base, other, c.rateMicros), c.expected);
            if (base != other) {
                EXPECT_EQ(convertBetween(c.amount, base, other, context), c.expected);
            }
        }
    }
}

TEST(MoneyFormat, ConversionFailures)
{
    const QString usd = QStringLiteral("USD");
    const QString iqd = QStringLiteral("IQD");
    // Converting to the base divides by the rate, so 0 is refused as a bad argument before it can
    // be used.
    EXPECT_THROW(convertToBase(100, usd, iqd, 0), ArgumentError);
    // The int64 maximum in cents would be about 1.2e20 dinars, far beyond int64, so the result is
    // refused rather than cut off.
    EXPECT_THROW(convertFromBase(std::numeric_limits<int64_t>::max(), usd, iqd, 1'310'000'000), RangeError);
    EXPECT_THROW(convertToBase(std::numeric_limits<int64_t>::max(), iqd, usd, 1), RangeError);
    EXPECT_THROW(convertFromBase(1, usd, QStringLiteral("QQQ"), 1), ArgumentError);
}

TEST(MoneyFormat, ConversionBetweenFarApartDigits)
{
    // Registered currencies may have many more minor digits than the built-in ones.
    registerCurrency(Currency { QStringLiteral("XWD"), 20, 1, QStringLiteral("w") });
    // With 20 digits the scale is 10^20, which doesn't fit in int64, so these conversions can't
    // rely on a 64-bit power of ten.
    const QString xwd = QStringLiteral("XWD");
    const QString iqd = QStringLiteral("IQD");
    // 9e18 minor units of 10^-20 are 0.09 units: 0 dinars at rate 1, 9e10 dinars at 1e12.
    EXPECT_EQ(convertFromBase(9'000'000'000'000'000'000, xwd, iqd, 1'000'000), 0);
    EXPECT_EQ(convertFromBase(9'000'000'000'000'000'000, xwd, iqd, 1'000'000'000'000'000'000), 90'000'000'000);
    // One dinar at a rate of 10^12 is 10^-12 units, which at 20 digits makes 10^8 minor units.
    EXPECT_EQ(convertToBase(1, xwd, iqd, 1'000'000'000'000'000'000), 100'000'000);
    // One dinar at rate 1 is one whole unit, or 10^20 minor units, more than int64 holds.
    EXPECT_THROW(convertFromBase(1, iqd, xwd, 1'000'000), RangeError);
}

TEST(ProductPrice, ConvertBetween)
{
    const QString usd = QStringLiteral("USD");
    const QString iqd = QStringLiteral("IQD");
    const RateContext ctx { usd, iqd, 1'310'000'000 };
    // Equal currencies need no rate, so a missing context is no obstacle here.
    EXPECT_EQ(convertBetween(500, iqd, iqd, std::nullopt), 500);
    EXPECT_EQ(convertBetween(1999, usd, iqd, ctx), 26187);
    EXPECT_EQ(convertBetween(26187, iqd, usd, ctx), 1999);
    // No context, a zero rate or a currency outside the context's pair gives an empty result, so a
    // caller can move on to another price without catching an exception.
    EXPECT_EQ(convertBetween(1999, usd, iqd, std::nullopt), std::nullopt);
    EXPECT_EQ(convertBetween(1999, usd, iqd, RateContext { usd, iqd, 0 }), std::nullopt);
    EXPECT_EQ(convertBetween(1999, QStringLiteral("EUR"), iqd, ctx), std::nullopt);
    // An unregistered code is also reported as empty, even when the context names it;
    // convertFromBase raises ArgumentError for an unknown code.
    EXPECT_EQ(
        convertBetween(1, QStringLiteral("QQA"), usd, RateContext { QStringLiteral("QQA"), usd, 1 }), std::nullopt);
}

TEST(ProductPrice, ResolvePrice)
{
    const QString usd = QStringLiteral("USD");
    const QString iqd = QStringLiteral("IQD");
    const QString eur = QStringLiteral("EUR");
    const RateContext ctx { usd, iqd, 1'310'000'000 };

    EXPECT_EQ(resolvePrice({}, iqd, ctx), std::nullopt);

    // The exact currency wins even after a convertible one; a missing cost reads 0.
    const std::vector<StoredPrice> both = { { usd, 1999, 1000 }, { iqd, 25000, std::nullopt } };
    // The fields are price, cost, source currency and whether it was converted. The dinar entry is
    // used as stored although the dollar entry comes first in the list.
    EXPECT_EQ(resolvePrice(both, iqd, ctx), (ResolvedPrice { 25000, 0, iqd, false }));

    // Otherwise the first convertible one in list order, its cost converted.
    const std::vector<StoredPrice> foreign = { { eur, 1800, 900 }, { usd, 1999, 1000 }, { usd, 5, 1 } };
    // The euro entry is skipped because the context has no rate for it. The next one gives 26187
    // for 1999 cents and 13100 for a cost of 1000 cents, and the cheaper dollar entry after it
    // isn't considered.
    EXPECT_EQ(resolvePrice(foreign, iqd, ctx), (ResolvedPrice { 26187, 13100, usd, true }));

    // A zero or absent cost stays 0.
    EXPECT_EQ(resolvePrice({ { usd, 100, 0 } }, iqd, ctx), (ResolvedPrice { 1310, 0, usd, true }));
    // When no stored price can be converted the result is empty, not a price of 0.
    EXPECT_EQ(resolvePrice({ { eur, 100, 5 } }, iqd, ctx), std::nullopt);
    EXPECT_EQ(resolvePrice({ { usd, 100, 5 } }, iqd, std::nullopt), std::nullopt);
}

} // namespace

} // namespace money_test
