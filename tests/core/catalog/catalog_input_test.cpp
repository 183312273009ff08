/*
 * Checks how text typed into catalog fields becomes integers and how stored integers become field
 * text again. Input is normalised for digits and separators, then read as thousandths, whole
 * numbers, hundredths of a percent or currency minor units. A reader returns a value, an error, or
 * neither for an optional blank field, and show() flattens these three outcomes into one string
 * for the tables. A second suite covers adding currencies to the registry that the money functions
 * share; what it registers stays there for later lookups.
 */
#include "core/catalog/catalog_input.h"

#include <gtest/gtest.h>

#include <limits>

namespace tarlex {
namespace catalog_input_test {
namespace {

using P = Parsed<int64_t>;

// A value takes precedence over an error. Neither being set means a blank optional field, shown as
// "nothing" so that it can't be confused with a zero.
QString show(const P& p)
{
    if (p.value)
        return QString::number(*p.value);
    return p.error ? toString(*p.error) : QStringLiteral("nothing");
}

TEST(CatalogInput, NormalizesDigitsAndTheFirstComma)
{
    struct Case {
        QString text;
        QString expected;
    };
    // Arabic-Indic and Persian digits become ASCII, and the Arabic decimal and thousands signs
    // both become a dot. Just the first comma is turned into a dot, so "1,234.5" ends up with two
    // dots and is no longer a number; the quantity reader relies on that to refuse it instead of
    // guessing.
    const Case cases[] = {
        { QStringLiteral(" \u0661\u0662\u066B\u0665 "), QStringLiteral("12.5") },
        { QStringLiteral("12,5"), QStringLiteral("12.5") },
        { QStringLiteral("1,234.5"), QStringLiteral("1.234.5") },
        { QStringLiteral("1,2,3"), QStringLiteral("1.2,3") },
        { QStringLiteral("\u06F3\u066C\u06F0"), QStringLiteral("3.0") },
    };
    for (const Case& c : cases)
        EXPECT_EQ(normalizeNumberInput(c.text), c.expected) << c.text.toStdString();
}

TEST(CatalogInput, QuantitiesInThousandths)
{
    struct Case {
        QString text;
        bool wholeOnly;
        bool allowZero;
        bool required;
        QString expected;
    };
    // Quantities are rounded to the nearest thousandth, halves up: 0.0005 gives 1 and 0.0004 gives
    // 0. The zero check comes after rounding, so 0.0004 is refused as not positive where zero
    // isn't allowed. Whole-only looks at the value and not the spelling, which is why "2." passes
    // and "3.2" fails. Exponents and inner spaces are refused.
    const Case cases[] = {
        { QStringLiteral(""), false, true, false, QStringLiteral("nothing") },
        { QStringLiteral("   "), false, true, true, QStringLiteral("InputError.required") },
        { QStringLiteral("2.5"), false, true, false, QStringLiteral("2500") },
        { QStringLiteral("0.0005"), false, true, false, QStringLiteral("1") },
        { QStringLiteral("0.0004"), false, true, false, QStringLiteral("0") },
        { QStringLiteral("0.0004"), false, false, false, QStringLiteral("InputError.notPositive") },
        { QStringLiteral("-1"), false, true, false, QStringLiteral("InputError.negative") },
        { QStringLiteral("3.2"), true, true, false, QStringLiteral("InputError.notWhole") },
        { QStringLiteral("+0"), false, true, false, QStringLiteral("0") },
        { QStringLiteral("2."), true, true, false, QStringLiteral("2000") },
        { QStringLiteral(".75"), false, true, false, QStringLiteral("750") },
        { QStringLiteral(" \u0663\u066B\u0665 "), false, true, false, QStringLiteral("3500") },
        { QStringLiteral("3,5"), false, true, false, QStringLiteral("3500") },
        { QStringLiteral("3,500.5"), false, true, false, QStringLiteral("InputError.invalidNumber") },
        { QStringLiteral("abc"), false, true, false, QStringLiteral("InputError.invalidNumber") },
        { QStringLiteral("1e3"), false, true, false, QStringLiteral("InputError.invalidNumber") },
        { QStringLiteral("1 2"), false, true, false, QStringLiteral("InputError.invalidNumber") },
        { QStringLiteral("1.2.3"), false, true, false, QStringLiteral("InputError.invalidNumber") },
        // Too large for thousandths in an int64: unreadable, never a wrapped or thrown value.
        { QStringLiteral("99999999999999999999"), false, true, false, QStringLiteral("InputError.invalidNumber") },
        { QString(400, QLatin1Char('9')), false, true, false, QStringLiteral("InputError.invalidNumber") },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        EXPECT_EQ(show(parseQuantityMilli(c.text, c.wholeOnly, c.allowZero, c.required)), c.expected);
    }
}

TEST(CatalogInput, WholeNumbersPercentagesAndMoney)
{
    // The result is the plain count, not thousandths: "2.0" gives 2. A zero fraction is accepted,
    // any other is an error and is not rounded away.
    EXPECT_EQ(show(parseWholeNumber(QStringLiteral("2.0"))), QStringLiteral("2"));
    EXPECT_EQ(show(parseWholeNumber(QStringLiteral("2.5"))), QStringLiteral("InputError.notWhole"));
    EXPECT_EQ(show(parseWholeNumber(QStringLiteral("-2"))), QStringLiteral("InputError.negative"));
    EXPECT_EQ(show(parseWholeNumber(QString())), QStringLiteral("nothing"));

    struct Case {
        QString text;
        QString expected;
    };
    // Percentages are kept in hundredths of a percent, so 12.345 is 1234.5 and rounds to 1235. The
    // range check follows the rounding: 100.004 becomes 10000 and passes, 100.01 becomes 10001 and
    // fails. Unreadable text reports the range error too, and a blank field is always an error
    // here.
    const Case percents[] = {
        { QStringLiteral(""), QStringLiteral("InputError.required") },
        { QStringLiteral("5"), QStringLiteral("500") },
        { QStringLiteral("12.345"), QStringLiteral("1235") },
        { QStringLiteral("100"), QStringLiteral("10000") },
        { QStringLiteral("100.004"), QStringLiteral("10000") },
        { QStringLiteral("100.01"), QStringLiteral("InputError.percentRange") },
        { QStringLiteral("-1"), QStringLiteral("InputError.percentRange") },
        { QStringLiteral("abc"), QStringLiteral("InputError.percentRange") },
        { QStringLiteral("\u0661\u0665"), QStringLiteral("1500") },
    };
    for (const Case& c : percents)
        EXPECT_EQ(show(parsePercentBp(c.text)), c.expected) << c.text.toStdString();

    const QString usd = QStringLiteral("USD");
    EXPECT_EQ(show(parseMoneyMinor(QString(), usd)), QStringLiteral("nothing"));
    EXPECT_EQ(show(parseMoneyMinor(QString(), usd, true)), QStringLiteral("InputError.required"));
    EXPECT_EQ(show(parseMoneyMinor(QStringLiteral("0"), usd)), QStringLiteral("0"));
    // A comma before three digits groups thousands in money, unlike in quantities, where "3,500.5"
    // is refused.
    EXPECT_EQ(show(parseMoneyMinor(QStringLiteral("1,234.50"), usd)), QStringLiteral("123450"));
    EXPECT_EQ(show(parseMoneyMinor(QStringLiteral("abc"), usd)), QStringLiteral("InputError.invalidAmount"));
    // Money is not rounded: a fraction finer than the currency's minor unit is an error, whereas a
    // quantity would be rounded.
    EXPECT_EQ(show(parseMoneyMinor(QStringLiteral("0.001"), usd)), QStringLiteral("InputError.invalidAmount"));
    EXPECT_EQ(
        show(parseMoneyMinor(QStringLiteral("5"), QStringLiteral("XXQ"))), QStringLiteral("InputError.invalidAmount"));
}

TEST(CatalogInput, StoredNumbersAsFieldTexts)
{
    struct MilliCase {
        int64_t milli;
        QString text;
    };
    // Trailing zeros go, but zeros inside the fraction stay: 2050 is "2.05", not "2.5". The
    // smallest int64_t has no positive counterpart, so the sign can't be handled by simply
    // negating the number.
    const MilliCase millis[] = {
        { 2500, QStringLiteral("2.5") },
        { 2050, QStringLiteral("2.05") },
        { 3000, QStringLiteral("3") },
        { 1, QStringLiteral("0.001") },
        { -1500, QStringLiteral("-1.5") },
        { 0, QStringLiteral("0") },
        { 5000, QStringLiteral("5") },
        { std::numeric_limits<int64_t>::min(), QStringLiteral("-9223372036854775.808") },
    };
    for (const MilliCase& c : millis)
        EXPECT_EQ(milliToInput(c.milli), c.text);

    EXPECT_EQ(bpToPercentInput(1500), QStringLiteral("15"));
    EXPECT_EQ(bpToPercentInput(1250), QStringLiteral("12.5"));
    EXPECT_EQ(bpToPercentInput(5), QStringLiteral("0.05"));
    EXPECT_EQ(bpToPercentInput(0), QStringLiteral("0"));

    EXPECT_EQ(minorToInput(2599, 2), QStringLiteral("25.99"));
    // Money keeps all the digits of its currency, so 100 reads "1.00" where a quantity would read
    // "1".
    EXPECT_EQ(minorToInput(100, 2), QStringLiteral("1.00"));
    EXPECT_EQ(minorToInput(7000, 0), QStringLiteral("7000"));
    // The whole part is 0 and can't carry the sign, so the minus has to be written separately.
    EXPECT_EQ(minorToInput(-5, 2), QStringLiteral("-0.05"));
    EXPECT_EQ(minorToInput(5, 3), QStringLiteral("0.005"));
    // Round trip through the money reader for the digits a currency has.
    EXPECT_EQ(show(parseMoneyMinor(minorToInput(123456, 2), QStringLiteral("USD"))), QStringLiteral("123456"));
}

} // namespace
} // namespace catalog_input_test
} // namespace tarlex

#include "core/money/currency.h"

namespace tarlex {
namespace row_currency_test {
namespace {

// A currency from a stored row registers only with 0 to 4 minor digits, and never over a
// known code; anything else stays unknown.
TEST(RowCurrencies, OnlyPlausibleDigitsAreRegistered)
{
    EXPECT_TRUE(registerRowCurrency(Currency { QStringLiteral("RW4"), 4, 1, QStringLiteral("r") }));
    // value_or turns a missing currency into a failed comparison instead of a read from an empty
    // optional.
    EXPECT_EQ(tryGetCurrency(QStringLiteral("RW4")).value_or(Currency {}).minorUnits, 4);
    // 2 digits would be acceptable, so the refusal comes from the code being known already. The
    // first registration stands, as the next line shows.
    EXPECT_FALSE(registerRowCurrency(Currency { QStringLiteral("RW4"), 2, 1, QStringLiteral("r") }));
    EXPECT_EQ(tryGetCurrency(QStringLiteral("RW4")).value_or(Currency {}).minorUnits, 4);
    EXPECT_FALSE(registerRowCurrency(Currency { QStringLiteral("RW9"), 19, 1, QStringLiteral("r") }));
    EXPECT_FALSE(registerRowCurrency(Currency { QStringLiteral("RWN"), -1, 1, QStringLiteral("r") }));
    EXPECT_FALSE(tryGetCurrency(QStringLiteral("RW9")));
    EXPECT_FALSE(tryGetCurrency(QStringLiteral("RWN")));
    // 3 digits are within the range as well; overwriting USD would change how every stored dollar
    // amount reads.
    EXPECT_FALSE(registerRowCurrency(Currency { QStringLiteral("USD"), 3, 1, QStringLiteral("$") }));
    EXPECT_EQ(getCurrency(QStringLiteral("USD")).minorUnits, 2);
}

} // namespace
} // namespace row_currency_test
} // namespace tarlex
