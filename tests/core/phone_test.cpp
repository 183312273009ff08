/*
 * Checks how typed phone numbers are brought to one stored form and how the displayed and WhatsApp
 * forms follow from it. normalizePhone, phoneDigitCount and whatsappNumber take raw input, while
 * formatPhone expects the form that normalizePhone returns. Input without a usable number gives no
 * value and a digit count of 0.
 */
#include "core/format/phone.h"

#include <gtest/gtest.h>

namespace phone_test {

using namespace tarlex;

namespace {

TEST(Phone, NormalizesIraqiLocalForms)
{
    // One Iraqi mobile number, with and without its leading 0 or country code, in three digit
    // sets, and with brackets, no-break and ideographic spaces around it.
    for (const char16_t* input : { u"0770 555 8899", u"٠٧٧٠٥٥٥٨٨٩٩", u"۰۷۷۰۵۵۵۸۸۹۹", u"7705558899", u"009647705558899",
             u"9647705558899", u"+964 770 555 8899", u"\u00A0(0770) 555-8899\u3000" }) {
        const QString text = QString::fromUtf16(input);
        SCOPED_TRACE(text.toStdString());
        EXPECT_EQ(normalizePhone(text), QStringLiteral("+9647705558899"));
        EXPECT_EQ(whatsappNumber(text), QStringLiteral("9647705558899"));
        // The digits of the normalized number are counted: 0770 555 8899 has eleven as typed but
        // thirteen with 964 in place of the 0.
        EXPECT_EQ(phoneDigitCount(text), 13);
    }
    EXPECT_EQ(formatPhone(QStringLiteral("+9647705558899")), QStringLiteral("+964 770 555 8899"));
}

TEST(Phone, Table)
{
    struct Case {
        const char* input;
        const char* stored; // nullptr: none
        const char* shown; // formatPhone of the stored form
        const char* whatsapp;
    };
    // A number without a country code, like 5558899, is stored without a plus and has no WhatsApp
    // form, nor has the very short +44207. The 0 in "+964 (0) 770" is kept, which makes the number
    // too long for the usual 3-3-4 grouping. A country code alone counts as no number.
    const Case cases[] = {
        { "+44 20 7946 0958", "+442079460958", "+442079460958", "442079460958" },
        { "+44 207", "+44207", "+44207", nullptr },
        { "5558899", "5558899", "5558899", nullptr },
        { "+964 1 555 8899", "+96415558899", "+964 15558899", "96415558899" },
        { "+964 (0) 770 555 8899", "+96407705558899", "+964 07705558899", "96407705558899" },
        { "0044 20 7946 0958", "+442079460958", "+442079460958", "442079460958" },
        { "07705558899 ext", "+9647705558899", "+964 770 555 8899", "9647705558899" },
        { "964", nullptr, nullptr, nullptr },
        { "+964", nullptr, nullptr, nullptr },
        { "00964", nullptr, nullptr, nullptr },
        { "00", nullptr, nullptr, nullptr },
        { "abc", nullptr, nullptr, nullptr },
        { "", nullptr, nullptr, nullptr },
        { "   ", nullptr, nullptr, nullptr },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("\"") + c.input + "\"");
        const QString input = QString::fromLatin1(c.input);
        const auto stored = normalizePhone(input);
        if (!c.stored) {
            EXPECT_EQ(stored, std::nullopt);
            EXPECT_EQ(phoneDigitCount(input), 0);
            EXPECT_EQ(whatsappNumber(input), std::nullopt);
            continue;
        }
        // Ends the test when there is no value, since the next line dereferences it.
        ASSERT_EQ(stored, QString::fromLatin1(c.stored));
        EXPECT_EQ(formatPhone(*stored), QString::fromLatin1(c.shown));
        const auto wa = whatsappNumber(input);
        if (c.whatsapp)
            EXPECT_EQ(wa, QString::fromLatin1(c.whatsapp));
        else
            EXPECT_EQ(wa, std::nullopt);
    }
    EXPECT_EQ(normalizePhone(std::nullopt), std::nullopt);
    EXPECT_EQ(whatsappNumber(std::nullopt), std::nullopt);
    // One trailing space is enough for formatPhone to return the text untouched, as it doesn't
    // clean its input.
    EXPECT_EQ(formatPhone(QStringLiteral("+9647705558899 ")), QStringLiteral("+9647705558899 "));
}

} // namespace

} // namespace phone_test
