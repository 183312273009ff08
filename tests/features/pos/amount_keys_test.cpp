/*
 * Checks the two directions of amount entry: minorToInput turns minor units into the text of an
 * input field, and appendAmountKey adds one key to such a text or refuses it. Both take a currency
 * code, whose count of minor digits decides where the point falls and how many fraction digits
 * fit: two for USD, three for JOD, none for IQD or the unknown XXX. Each test walks a table of
 * named cases.
 */
#include "features/pos/state/amount_keys.h"

#include <gtest/gtest.h>

#include <limits>

namespace tarlex::pos {
namespace amount_keys_test {
namespace {

TEST(AmountKeys, AnAmountIsWrittenAsTheCashierWouldTypeIt)
{
    struct Case {
        const char* name;
        int64_t minor;
        const char* currency;
        const char* text;
    };
    // Trailing fraction zeros go, and the point with them: 1250 USD cents are 12.50 and read
    // "12.5", 1200 read "12". The last case matters because the lowest int64_t has no positive
    // counterpart in that type, so its digits can't be had by plainly negating it.
    const Case cases[] = {
        { "dollars and cents", 1250, "USD", "12.5" },
        { "whole dollars lose the point", 1200, "USD", "12" },
        { "cents only", 5, "USD", "0.05" },
        { "zero dollars", 0, "USD", "0" },
        { "dinars have no minor digits", 75250, "IQD", "75250" },
        { "zero dinars", 0, "IQD", "0" },
        { "three minor digits", 1500, "JOD", "1.5" },
        { "an unknown code counts whole units", 1250, "XXX", "1250" },
        { "a negative amount keeps its sign", -1205, "USD", "-12.05" },
        { "the lowest amount does not overflow", std::numeric_limits<int64_t>::min(), "USD", "-92233720368547758.08" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(minorToInput(c.minor, QString::fromLatin1(c.currency)), QString::fromLatin1(c.text));
    }
}

TEST(AmountKeys, AKeyIsAppendedOrRefused)
{
    struct Case {
        const char* name;
        const char* text;
        const char* key;
        const char* currency;
        std::optional<const char*> result; // none: refused
    };
    // The limit of nine digits counts whole digits only: "123456789" refuses a further "0", yet
    // "123456789.1" still takes a "2". A refusal is nullopt, which differs from a key that is
    // accepted and changes nothing, as "0" after "0".
    const Case cases[] = {
        { "a first zero", "", "0", "USD", "0" },
        { "a point after zero", "0", ".", "USD", "0." },
        { "a point on an empty text", "", ".", "USD", "0." },
        { "a first fraction digit", "0.", "5", "USD", "0.5" },
        { "the last fraction digit", "0.5", "5", "USD", "0.55" },
        { "one fraction digit too many", "0.55", "5", "USD", std::nullopt },
        { "a second point", "1.5", ".", "USD", std::nullopt },
        { "a point without minor digits", "12", ".", "IQD", std::nullopt },
        { "a point in an unknown currency", "12", ".", "XXX", std::nullopt },
        { "leading zeros before a digit go", "00", "7", "IQD", "7" },
        { "zero after zero stays one zero", "0", "0", "IQD", "0" },
        { "zeros before the point stay", "0.", "0", "USD", "0.0" },
        { "the ninth digit", "12345678", "9", "IQD", "123456789" },
        { "a tenth digit", "123456789", "0", "IQD", std::nullopt },
        { "fraction digits beyond nine whole digits", "123456789.1", "2", "USD", "123456789.12" },
        { "three minor digits", "1.25", "5", "JOD", "1.255" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::optional<QString> got
            = appendAmountKey(QString::fromLatin1(c.text), QString::fromLatin1(c.key), QString::fromLatin1(c.currency));
        if (c.result)
            EXPECT_EQ(got, std::optional<QString>(QString::fromLatin1(*c.result)));
        else
            EXPECT_EQ(got, std::nullopt);
    }
}

} // namespace
} // namespace amount_keys_test
} // namespace tarlex::pos
