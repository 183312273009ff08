/*
 * Pins the exact text that numbers, currency amounts and money values turn into for English,
 * German and Arabic, down to the invisible characters. The tests climb from the bottom: a locale
 * string picks a number profile, the profile shapes plain decimals, and currency formatting places
 * a symbol around such a decimal. The money functions come last and differ from the currency one
 * in finding the number of fraction digits from the currency code themselves. The larger tests are
 * tables run by one loop, where a trace names the row, so a failure can be found without counting
 * entries.
 */
#include "core/errors.h"
#include "core/format/locales.h"
#include "core/format/number.h"
#include "core/money/format.h"

#include <gtest/gtest.h>

#include <cmath>
#include <iomanip>
#include <limits>

namespace number_format_test {

using namespace tarlex;

namespace {

// The left-to-right mark, right-to-left mark and no-break space can't be seen in a literal. As
// named constants they show in an expected string exactly where each one belongs.
const QString lrm(QChar(0x200E));
const QString rlm(QChar(0x200F));
const QString nbsp(QChar(0x00A0));

// Without a length argument, fromUtf16 reads up to the terminating zero, so the text has to be a
// null-terminated UTF-16 literal.
QString s(const char16_t* text)
{
    return QString::fromUtf16(text);
}

TEST(NumberProfile, ByLanguage)
{
    // Matching ignores letter case and whatever follows "-" or "_": "KMR" and "ckb-IQ" both reach
    // the Arabic-Iraqi profile. A language without a profile, such as "fr", and a null string both
    // fall back to English.
    EXPECT_EQ(numberProfileFor(QStringLiteral("ar")), NumberProfile::arIQ);
    EXPECT_EQ(numberProfileFor(QStringLiteral("ckb-IQ")), NumberProfile::arIQ);
    EXPECT_EQ(numberProfileFor(QStringLiteral("KMR")), NumberProfile::arIQ);
    EXPECT_EQ(numberProfileFor(QStringLiteral("de_DE")), NumberProfile::deDE);
    EXPECT_EQ(numberProfileFor(QStringLiteral("fr")), NumberProfile::en);
    EXPECT_EQ(numberProfileFor(QString()), NumberProfile::en);
    EXPECT_EQ(languageOf(QStringLiteral("ar-IQ")), QStringLiteral("ar"));
    EXPECT_EQ(languageOf(QStringLiteral("de_DE")), QStringLiteral("de"));
    EXPECT_EQ(languageOf(QString()), QString());
    EXPECT_TRUE(isRtlLocale(QStringLiteral("ckb")));
    EXPECT_FALSE(isRtlLocale(QStringLiteral("de")));
    // Unlike numberProfileFor, isRtlLocale doesn't cut off a region, so it answers true for "ckb"
    // but false for "ar-IQ". It expects a bare language code, such as languageOf returns.
    EXPECT_FALSE(isRtlLocale(QStringLiteral("ar-IQ")));
}

// Rounding works on the shortest decimal text that identifies the double, not on its binary value.
// 1.005 is stored slightly below 1.005, yet its text ends in 5 and so gives 1.01 at two digits.
// Halves go away from zero: 2.5 becomes 3 and -2.5 becomes -3.
TEST(FormatDecimal, DoublesRoundOnTheirShortestText)
{
    struct Case {
        double value;
        const char* locale;
        // The designated initializers below must follow the declaration order of DecimalFormat,
        // which is why maxFractionDigits comes before minFractionDigits.
        DecimalFormat options;
        QString expected;
    };
    // Without options at most three fraction digits remain, so 999.9996 carries over to 1,000 and
    // 1.5e-7 becomes 0. Rounding to the maximum happens first and padding to the minimum after it:
    // 1.5 with maximum 0 and minimum 2 becomes 2, then 2.00. The default sign display keeps the
    // minus of a value that rounds to zero (-0), while exceptZero and negative judge the rounded
    // value and drop it. In Arabic a left-to-right mark precedes a sign, and a number without a
    // sign gets no mark.
    const Case cases[] = {
        { 7654321.125, "en", {}, QStringLiteral("7,654,321.125") },
        { 7654321.125, "de", {}, QStringLiteral("7.654.321,125") },
        { 7654321.125, "ar", {}, QStringLiteral("7,654,321.125") },
        { -2.5, "en", { .maxFractionDigits = 0 }, QStringLiteral("-3") },
        { 2.5, "en", { .maxFractionDigits = 0 }, QStringLiteral("3") },
        { 1.005, "en", { .maxFractionDigits = 2 }, QStringLiteral("1.01") }, // std::round(100.49..) would give 1.00
        { 9.995, "en", { .maxFractionDigits = 2 }, QStringLiteral("10") },
        { 1.2349, "en", { .maxFractionDigits = 2 }, QStringLiteral("1.23") },
        { 1.5, "en", { .minFractionDigits = 2 }, QStringLiteral("1.50") },
        { 2.0, "en", {}, QStringLiteral("2") },
        { 1.5, "en", { .maxFractionDigits = 0, .minFractionDigits = 2 }, QStringLiteral("2.00") },
        { -0.0001, "en", {}, QStringLiteral("-0") },
        { -0.0001, "en", { .signDisplay = SignDisplay::exceptZero }, QStringLiteral("0") },
        { -0.0001, "en", { .signDisplay = SignDisplay::negative }, QStringLiteral("0") },
        { -0.0, "en", {}, QStringLiteral("-0") },
        { 1e21, "en", {}, QStringLiteral("1,000,000,000,000,000,000,000") },
        { 1.5e-7, "en", {}, QStringLiteral("0") },
        { 1.5e-7, "en", { .maxFractionDigits = 8 }, QStringLiteral("0.00000015") },
        { 0.1 + 0.2, "de", {}, QStringLiteral("0,3") },
        { 1234.5, "de", { .grouping = false }, QStringLiteral("1234,5") },
        { 999.9996, "en", {}, QStringLiteral("1,000") },
        { 2.5, "en", { .signDisplay = SignDisplay::always }, QStringLiteral("+2.5") },
        { -2.5, "en", { .signDisplay = SignDisplay::never }, QStringLiteral("2.5") },
        { 2.5, "ar", { .signDisplay = SignDisplay::exceptZero }, lrm + QStringLiteral("+2.5") },
        { std::nan(""), "ar", {}, QStringLiteral("NaN") },
        { -HUGE_VAL, "en", {}, s(u"-∞") },
        { HUGE_VAL, "en", {}, s(u"∞") },
        { HUGE_VAL, "ar", { .signDisplay = SignDisplay::always }, lrm + s(u"+∞") },
    };
    for (const Case& c : cases) {
        // Seventeen significant digits are enough to tell any two doubles apart. At the stream's
        // default of six, 7654321.125 would be shown rounded.
        SCOPED_TRACE(testing::Message() << std::setprecision(17) << c.value << " in " << c.locale << ", fraction "
                                        << c.options.minFractionDigits << ".." << c.options.maxFractionDigits
                                        << ", sign " << static_cast<int>(c.options.signDisplay)
                                        << (c.options.grouping ? "" : ", no grouping"));
        EXPECT_EQ(formatDecimal(c.value, QString::fromLatin1(c.locale), c.options), c.expected);
    }
}

TEST(FormatDecimal, Integers)
{
    // Zero counts as positive for SignDisplay::always, hence "+0".
    EXPECT_EQ(formatDecimal(0, QStringLiteral("en"), { .signDisplay = SignDisplay::always }), QStringLiteral("+0"));
    EXPECT_EQ(formatDecimal(-5, QStringLiteral("ar")), lrm + QStringLiteral("-5"));
    EXPECT_EQ(formatDecimal(56789, QStringLiteral("en"), { .grouping = false }), QStringLiteral("56789"));
    EXPECT_EQ(formatDecimal(123, QStringLiteral("de")), QStringLiteral("123"));
    // Grouping starts at four digits in German too, whereas 123 above stays without a separator.
    EXPECT_EQ(formatDecimal(1234, QStringLiteral("de")), QStringLiteral("1.234"));
    // A whole number is padded to the minimum as well, so 5 becomes 5.00.
    EXPECT_EQ(formatDecimal(5, QStringLiteral("en"), { .minFractionDigits = 2 }), QStringLiteral("5.00"));
    // The magnitude of the smallest int64_t doesn't fit into int64_t, so negating it before
    // formatting would overflow. A detour through the shortest text of a double would fail as
    // well, ending in 776,000 instead of 775,808.
    EXPECT_EQ(formatDecimal(std::numeric_limits<int64_t>::min(), QStringLiteral("en")),
        QStringLiteral("-9,223,372,036,854,775,808"));
}

TEST(FormatCurrency, PlacementBySymbolAndProfile)
{
    struct Case {
        // In minor units: 5 with two digits is 0.05, and with three digits 0.005.
        int64_t amount;
        const char* code;
        const char* locale;
        // The caller decides where the decimal mark goes, and the code isn't consulted for it.
        // That is why an unknown code such as XYZ can still be formatted here.
        int digits;
        SignDisplay sign;
        QString expected;
    };
    const SignDisplay a = SignDisplay::auto_;
    // English puts the sign first, then the symbol. A symbol ending in a letter (Rs, IQD, XYZ) is
    // set off by a no-break space, while $ and E£ touch the number. German puts the symbol last,
    // after a no-break space. Arabic opens with a right-to-left mark and also puts the symbol
    // last. The closing mark then depends on the symbol: right-to-left after the Arabic dinar
    // sign, left-to-right after US$ and UK£, none after a bare code like CHF.
    const Case cases[] = {
        { -987650, "USD", "en", 2, a, QStringLiteral("-$9,876.50") },
        { -987650, "EUR", "de", 2, a, QStringLiteral("-9.876,50") + nbsp + s(u"€") },
        { 1000, "IQD", "en", 0, a, QStringLiteral("IQD") + nbsp + QStringLiteral("1,000") },
        { 5, "EUR", "de", 2, a, QStringLiteral("0,05") + nbsp + s(u"€") },
        { 125000, "IQD", "ar", 0, a, rlm + QStringLiteral("125,000") + nbsp + s(u"د.ع.") + rlm },
        { -125000, "IQD", "ar", 0, a, rlm + lrm + QStringLiteral("-125,000") + nbsp + s(u"د.ع.") + rlm },
        { 1999, "USD", "ar", 2, a, rlm + QStringLiteral("19.99") + nbsp + QStringLiteral("US$") + lrm },
        { 1999, "GBP", "ar", 2, a, rlm + QStringLiteral("19.99") + nbsp + s(u"UK£") + lrm },
        { 1999, "CHF", "ar", 2, a, rlm + QStringLiteral("19.99") + nbsp + QStringLiteral("CHF") },
        { 1000, "PKR", "en", 2, a, QStringLiteral("Rs") + nbsp + QStringLiteral("10.00") },
        { 1000, "EGP", "en", 2, a, s(u"E£10.00") },
        { 1000, "XYZ", "en", 2, a, QStringLiteral("XYZ") + nbsp + QStringLiteral("10.00") },
        { 1000, "XYZ", "ar", 2, a, rlm + QStringLiteral("10.00") + nbsp + QStringLiteral("XYZ") },
        { 1000, "XYZ", "de", 2, a, QStringLiteral("10,00") + nbsp + QStringLiteral("XYZ") },
        { 0, "USD", "en", 2, SignDisplay::exceptZero, QStringLiteral("$0.00") },
        { 250, "USD", "en", 2, SignDisplay::exceptZero, QStringLiteral("+$2.50") },
        { 5, "JOD", "en", 3, a, QStringLiteral("JOD") + nbsp + QStringLiteral("0.005") },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.amount << " " << c.code << " in " << c.locale << ", sign "
                                        << static_cast<int>(c.sign));
        EXPECT_EQ(
            formatCurrencyMinor(c.amount, QString::fromLatin1(c.code), QString::fromLatin1(c.locale), c.digits, c.sign),
            c.expected);
    }
}

TEST(FormatCurrency, NarrowSymbols)
{
    // The same code can have a symbol in one locale and none in another: SYP is £ in English but
    // stays SYP in German. Lookup is case-sensitive, so "usd" comes back unchanged.
    EXPECT_EQ(narrowCurrencySymbol(QStringLiteral("SYP"), QStringLiteral("de")), QStringLiteral("SYP"));
    EXPECT_EQ(narrowCurrencySymbol(QStringLiteral("SYP"), QStringLiteral("en")), s(u"£"));
    EXPECT_EQ(narrowCurrencySymbol(QStringLiteral("IRR"), QStringLiteral("ar")), s(u"ر.إ."));
    EXPECT_EQ(narrowCurrencySymbol(QStringLiteral("CAD"), QStringLiteral("de")), QStringLiteral("$"));
    EXPECT_EQ(narrowCurrencySymbol(QStringLiteral("usd"), QStringLiteral("en")), QStringLiteral("usd"));
}

TEST(FormatMoney, UsesTheCurrencyDigits)
{
    EXPECT_EQ(formatMoney(-987650, QStringLiteral("USD"), QStringLiteral("en")), QStringLiteral("-$9,876.50"));
    // The comma is the German decimal mark here. JOD has three fraction digits, so 1500 minor
    // units are one and a half dinars, not fifteen hundred.
    EXPECT_EQ(formatMoney(1500, QStringLiteral("JOD"), QStringLiteral("de")),
        QStringLiteral("1,500") + nbsp + QStringLiteral("JOD"));
    EXPECT_EQ(formatMoney(250, QStringLiteral("USD"), QStringLiteral("en"), SignDisplay::exceptZero),
        QStringLiteral("+$2.50"));
    // The plain form leaves out the symbol along with its spacing and the outer direction marks.
    // The mark before an Arabic minus belongs to the number and stays.
    EXPECT_EQ(formatMoneyPlain(-1234567, QStringLiteral("USD"), QStringLiteral("de")), QStringLiteral("-12.345,67"));
    EXPECT_EQ(formatMoneyPlain(-1500, QStringLiteral("IQD"), QStringLiteral("ar")), lrm + QStringLiteral("-1,500"));
    // With no digits passed in, a code missing from the currency data can't be scaled. It throws
    // instead of assuming two digits.
    EXPECT_THROW(formatMoney(1, QStringLiteral("QQZ"), QStringLiteral("en")), ArgumentError);
    EXPECT_THROW(formatMoneyPlain(1, QStringLiteral("QQZ"), QStringLiteral("en")), ArgumentError);
}

} // namespace

} // namespace number_format_test
