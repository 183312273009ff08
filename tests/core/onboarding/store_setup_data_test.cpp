/*
 * Checks the data and parsing behind the setup of a store: reading a typed exchange rate, the
 * country table with its currencies, and the currency labels and suggested rates. Rates become
 * whole millionths, so no floating-point value appears in the results. Lookups of an unknown
 * country fall back to Iraq, whereas an unreadable rate or a missing suggestion is reported as an
 * empty optional.
 */
#include "core/onboarding/store_setup_data.h"

#include <gtest/gtest.h>

namespace tarlex {
namespace store_setup_data_test {
namespace {

// Arabic-Indic digits for the ASCII ones, the rest unchanged.
QString arabicDigits(const char* ascii)
{
    QString out;
    // The Arabic-Indic digits run without gaps from U+0660, so the distance from '0' carries over:
    // '7' becomes U+0667. Separators and signs stay ASCII.
    for (const char* c = ascii; *c; ++c)
        out.append(*c >= '0' && *c <= '9' ? QChar(0x0660 + (*c - '0')) : QChar::fromLatin1(*c));
    return out;
}

TEST(ParseRateMicros, ReadsTheWaysARateIsTyped)
{
    struct Case {
        const char* text;
        // Millionths of a unit, so 1.53 is 1'530'000. Empty means the text is refused.
        std::optional<int64_t> micros;
    };
    // With both marks present, the last one is the decimal mark. A mark that repeats is grouping.
    // Alone, "1,530" is read as 1530 but "1.530" as 1.53, while "0,5" is one half. Digits past the
    // sixth place round half up: 0.0000005 gives 1, whereas 0.0000004 gives 0 and is refused just
    // like a typed zero. Twenty nines would overflow int64_t and yield nothing.
    const std::vector<Case> cases {
        { "1530", 1'530'000'000 },
        { "1,530", 1'530'000'000 },
        { "1.530.000", 1'530'000'000'000 },
        { "1.530", 1'530'000 },
        { "1.530,5", 1'530'500'000 },
        { "1,530.5", 1'530'500'000 },
        { "0,5", 500'000 },
        { " 1 530 ", 1'530'000'000 },
        { "0", std::nullopt },
        { "-5", std::nullopt },
        { "abc", std::nullopt },
        { "", std::nullopt },
        { "   ", std::nullopt },
        { "0.0000004", std::nullopt },
        { "0.0000005", 1 },
        { "0.0000015", 2 },
        { "999999999999", 999'999'999'999'000'000 },
        { "99999999999999999999", std::nullopt },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(parseRateMicros(QString::fromLatin1(c.text)), c.micros);
        EXPECT_EQ(parseRateMicros(arabicDigits(c.text)), c.micros) << "the same in Arabic-Indic digits";
    }
    EXPECT_EQ(parseRateMicros(QStringLiteral("1\u00A0530")), 1'530'000'000) << "a no-break space is dropped";
    EXPECT_EQ(parseRateMicros(QStringLiteral("1\u066B5")), 1'500'000) << "the Arabic decimal mark";
}

TEST(CountryTable, FallsBackToIraqAndListsIraqFirst)
{
    EXPECT_EQ(countryByCode(QStringLiteral("DE")).timeZone, QStringLiteral("Europe/Berlin"));
    // An unknown code returns the Iraq entry, so a caller who needs to know whether the code was
    // found has to compare it.
    EXPECT_EQ(countryByCode(QStringLiteral("XX")).code, QStringLiteral("IQ"));
    EXPECT_EQ(countryByCode(QStringLiteral("TR")).primaryCurrency(), QStringLiteral("TRY"));
    EXPECT_EQ(countryByCode(QStringLiteral("TR")).secondaryCurrency(), QStringLiteral("USD"));
    EXPECT_FALSE(countryByCode(QStringLiteral("DE")).secondaryCurrency());

    const std::vector<const CountryOption*> english = countriesForChooser(QStringLiteral("en"));
    // Stops the test on a wrong count, because front() on an empty vector would be undefined.
    ASSERT_EQ(english.size(), 9u);
    EXPECT_EQ(english.front()->code, QStringLiteral("IQ"));
    // Iraq is pinned to index 0 outside the alphabetical order, so the first pair compared is 1
    // and 2. The strict comparison also rules out two equal names.
    for (size_t i = 2; i < english.size(); ++i) {
        SCOPED_TRACE(english[i]->name(QStringLiteral("en")).toStdString());
        EXPECT_LT(
            QString::compare(english[i - 1]->name(QStringLiteral("en")), english[i]->name(QStringLiteral("en"))), 0);
    }
}

TEST(CurrencyTexts, LabelsAndSuggestions)
{
    EXPECT_EQ(currencyLabel(QStringLiteral("IQD"), QStringLiteral("en")), QStringLiteral("IQD · Iraqi Dinar"));
    EXPECT_EQ(currencyLabel(QStringLiteral("USD"), QStringLiteral("de")), QStringLiteral("USD · US-Dollar"));
    // Without a known name the label is the bare code, with no separator left dangling.
    EXPECT_EQ(currencyLabel(QStringLiteral("XYZ"), QStringLiteral("en")), QStringLiteral("XYZ"));
    EXPECT_EQ(suggestedRate(QStringLiteral("IQD"), QStringLiteral("USD")), QStringLiteral("1530"));
    EXPECT_FALSE(suggestedRate(QStringLiteral("TRY"), QStringLiteral("USD")));
    // A country without a secondary currency has no pair to suggest a rate for, so an empty second
    // argument is accepted and gives none.
    EXPECT_FALSE(suggestedRate(QStringLiteral("IQD"), std::nullopt));
}

} // namespace
} // namespace store_setup_data_test
} // namespace tarlex
