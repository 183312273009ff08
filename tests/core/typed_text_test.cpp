/*
 * Pins down two text helpers at the edges of their code point ranges: the digit conversion and the
 * test for direction marks, each checked on the range ends and on the neighbours just outside.
 */
#include "core/typed_text.h"

#include <gtest/gtest.h>

namespace tarlex {
namespace typed_text_test {
namespace {

TEST(TypedText, ArabicAndPersianDigitsBecomeAscii)
{
    struct Case {
        const char* name;
        QString text;
        QString expected;
    };
    // In the last row \U takes exactly eight hex digits, so the expected text is the emoji
    // followed by an ordinary 1; the lone surrogate at the end must come through unchanged.
    const Case cases[] = {
        { "Arabic-Indic ends", QStringLiteral(u"\u0660\u0669"), QStringLiteral("09") },
        { "Persian ends", QStringLiteral(u"\u06F0\u06F9"), QStringLiteral("09") },
        { "neighbours stay", QStringLiteral(u"\u065F\u066A\u06EF\u06FA"), QStringLiteral(u"\u065F\u066A\u06EF\u06FA") },
        { "mixed text", QStringLiteral(u"A-\u0663\u06F4 x"), QStringLiteral("A-34 x") },
        { "surrogates kept", QStringLiteral(u"\U0001F600\u0661") + QChar(0xD800),
            QStringLiteral(u"\U0001F6001") + QChar(0xD800) },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(latinDigits(c.text), c.expected);
    }
}

TEST(TypedText, DirectionMarks)
{
    for (const char32_t mark : { 0x061C, 0x200E, 0x200F, 0x202A, 0x202E, 0x2066, 0x2069 })
        EXPECT_TRUE(isDirectionMark(mark)) << std::hex << static_cast<uint32_t>(mark);
    for (const char32_t other : { 0x061B, 0x200D, 0x2010, 0x2029, 0x202F, 0x2065, 0x206A, 0x0041 })
        EXPECT_FALSE(isDirectionMark(other)) << std::hex << static_cast<uint32_t>(other);
}

} // namespace
} // namespace typed_text_test
} // namespace tarlex
