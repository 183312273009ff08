/*
 * Tests label barcodes stage by stage: text to Code 128 values, text to modules, the choice of a
 * symbol for a code, and the drawing of modules into a bitmap with one bit per dot. A module is
 * one unit of width, true for dark. Expected symbols are written as widths or bits, as the
 * standards' tables print them; fromWidths() and fromBits() turn them into Modules for comparison,
 * and dot() reads the drawn bitmap back dot by dot.
 */
#include "core/errors.h"
#include "core/labels/barcode_symbols.h"

#include <gtest/gtest.h>

#include <string>

namespace tarlex::labels {
namespace barcode_symbols_test {
namespace {

// Bar and space widths, bar first, as modules.
Modules fromWidths(const std::string& widths)
{
    Modules modules;
    // The colour flips after each width: "211214" becomes 11 0 1 00 1 0000, which is 11 modules.
    // Patterns can be joined into one string because each has six widths, an even number, so the
    // next one starts dark again.
    bool dark = true;
    for (const char w : widths) {
        modules.insert(modules.end(), static_cast<size_t>(w - '0'), dark);
        dark = !dark;
    }
    return modules;
}

Modules fromBits(const std::string& bits)
{
    Modules modules;
    for (const char b : bits) {
        // Spaces in the tables only set the digit groups apart and add no module.
        if (b != ' ') {
            modules.push_back(b == '1');
        }
    }
    return modules;
}

TEST(Code128, ValuesChooseSetBOrCAsTheTextAsks)
{
    struct Case {
        const char* text;
        std::vector<int> values;
    };
    // The first value is the start character, 104 for set B and 105 for set C, and 99 switches
    // from B to C. In set B a value is the ASCII code less 32, so '9' is 57 - 32 = 25. In set C
    // one value holds two digits. "58301" therefore becomes 104, 21 for the 5, 99, then 83 and 01.
    const Case cases[] = {
        { "907", { 104, 25, 16, 23 } }, // three digits stay in set B
        { "5830", { 105, 58, 30 } }, // four digits: set C pairs
        { "58301", { 104, 21, 99, 83, 1 } }, // odd: one digit in B, then C
        { "ABC", { 104, 33, 34, 35 } }, { "a b~", { 104, 65, 0, 66, 94 } }, { "000000", { 105, 0, 0, 0 } },
        { "12A4", { 104, 17, 18, 33, 20 } }, // digits with a letter stay in B
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(code128Values(QString::fromLatin1(c.text)), c.values);
    }
}

TEST(Code128, ModulesAreTheStandardPatternsWithCheckAndStop)
{
    struct Case {
        const char* text;
        std::string widths; // each value's pattern, the check character's, the stop
        // Each pattern is 11 modules wide and the stop 13. "ABC" has start, three values and
        // check: 5 × 11 + 13 = 68. "5830" needs only two values for its four digits: 4 × 11 + 13 =
        // 57.
        size_t width;
    };
    const Case cases[] = {
        // (104 + 33 + 2 × 34 + 3 × 35) mod 103 = 1
        { "ABC",
            "211214"
            "111323"
            "131123"
            "131321"
            "222122"
            "2331112",
            68 },
        // (105 + 58 + 2 × 30) mod 103 = 17
        { "5830",
            "211232"
            "312311"
            "212123"
            "123221"
            "2331112",
            57 },
        // (104 + 25 + 2 × 16 + 3 × 23) mod 103 = 24
        { "907",
            "211214"
            "321122"
            "123122"
            "312131"
            "311222"
            "2331112",
            68 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const Modules modules = code128Modules(QString::fromLatin1(c.text));
        EXPECT_EQ(modules, fromWidths(c.widths));
        EXPECT_EQ(modules.size(), c.width);
    }
}

TEST(Code128, RefusesTextOutsidePrintableAscii)
{
    // The tab and character 127 lie just outside the accepted range on either side, and empty text
    // is refused as well.
    for (const QString& text : { QString(), QStringLiteral("\u0634\u0627\u064A"), QStringLiteral("a\tb"),
             QStringLiteral("caf\u00E9"), QString(QChar(127)) }) {
        SCOPED_TRACE(text.toStdString());
        EXPECT_FALSE(isCode128Text(text));
        // Written as try and catch so that the message can be compared too. Without a throw,
        // ADD_FAILURE() reports the row.
        try {
            code128Modules(text);
            ADD_FAILURE() << "no error";
        } catch (const RangeError& error) {
            EXPECT_EQ(error.message(), QStringLiteral("Code128 kennt nur ASCII 32…126"));
        }
    }
    // Space and tilde are 32 and 126, the two ends of the range, and both are accepted.
    EXPECT_TRUE(isCode128Text(QStringLiteral(" ~")));
}

TEST(Ean13, ModulesFollowTheParityOfTheFirstDigit)
{
    struct Case {
        const char* code;
        std::string bits;
    };
    // The first digit has no bars of its own; it decides which of the six left digits use the L
    // and which the G patterns. The right half uses one set throughout. In the first row the 9
    // after the leading 5 is drawn as L, 0001011, and the 0 after it as G, 0100111.
    const Case cases[] = {
        // 5: L G G L L G
        { "5901234123457",
            "101 0001011 0100111 0110011 0010011 0111101 0011101 01010 "
            "1100110 1101100 1000010 1011100 1001110 1000100 101" },
        // 0: all L
        { "0000000000000",
            "101 0001101 0001101 0001101 0001101 0001101 0001101 01010 "
            "1110010 1110010 1110010 1110010 1110010 1110010 101" },
        // 4: L G L L G G
        { "4006381333931",
            "101 0001101 0100111 0101111 0111101 0001001 0110011 01010 "
            "1000010 1000010 1000010 1110100 1000010 1100110 101" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        const Modules modules = ean13Modules(QString::fromLatin1(c.code));
        EXPECT_EQ(modules, fromBits(c.bits));
        // Guards of 3, 5 and 3 modules and twelve digits of 7 make 11 + 84 = 95.
        EXPECT_EQ(modules.size(), 95u);
    }
}

TEST(Ean13, RefusesAnythingButAValidCode)
{
    // The rows are a wrong check digit (7 would be right), one digit too few, one too many, a
    // letter in the last place, and no text.
    for (const char* code : { "5901234123458", "590123412345", "59012341234577", "590123412345X", "" }) {
        SCOPED_TRACE(code);
        try {
            ean13Modules(QString::fromLatin1(code));
            ADD_FAILURE() << "no error";
        } catch (const RangeError& error) {
            EXPECT_EQ(error.message(), QStringLiteral("kein gültiger EAN-13"));
        }
    }
    // Arabic-Indic digits are no ASCII digits.
    EXPECT_THROW(ean13Modules(QStringLiteral("\u0665901234123457")), RangeError);
}

TEST(ResolveKind, PicksTheSymbolAndFlagsAFailedEan13)
{
    const QString ean = QStringLiteral("5901234123457");
    const QString badCheck = QStringLiteral("5901234123458");
    const QString arabic = QStringLiteral("\u0634\u0627\u064A");
    using S = LabelSymbology;
    using K = ResolvedKind;
    struct Case {
        const char* name;
        QString code;
        S symbology;
        KindResolution expected;
    };
    // The flag is set when EAN-13 was asked for and a non-empty code is not valid as one. Code 128
    // then stands in if the text allows it, otherwise there is no symbol. With auto the same wrong
    // check digit falls to Code 128 without the flag, and EAN-8 and UPC-A codes go there too. An
    // empty code gives no symbol and no flag, whatever was asked for.
    const Case cases[] = {
        { "empty auto", QString(), S::auto_, {} },
        { "empty qr", QString(), S::qr, {} },
        { "empty ean13", QString(), S::ean13, {} },
        { "qr any code", arabic, S::qr, { K::qr, false } },
        { "code128 of an EAN", ean, S::code128, { K::code128, false } },
        { "code128 of Arabic", arabic, S::code128, { std::nullopt, false } },
        { "auto EAN", ean, S::auto_, { K::ean13, false } },
        { "auto wrong check", badCheck, S::auto_, { K::code128, false } },
        { "auto EAN-8", QStringLiteral("96385074"), S::auto_, { K::code128, false } },
        { "auto UPC-A", QStringLiteral("036000291452"), S::auto_, { K::code128, false } },
        { "auto Arabic", arabic, S::auto_, { std::nullopt, false } },
        { "ean13 EAN", ean, S::ean13, { K::ean13, false } },
        { "ean13 wrong check", badCheck, S::ean13, { K::code128, true } },
        { "ean13 Arabic", arabic, S::ean13, { std::nullopt, true } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(resolveKind(c.code, c.symbology), c.expected);
    }
}

// Rows are stride bytes long and the highest bit is the leftmost dot. With stride 3, the dot x =
// 10, y = 1 is in byte 3 + 1 = 4, at bit 7 - 2 = 5.
bool dot(const QByteArray& bits, int stride, int x, int y)
{
    return (static_cast<uchar>(bits[y * stride + x / 8]) >> (7 - x % 8)) & 1;
}

TEST(DrawModules, SetsWholeModulesOnly)
{
    const int stride = 3; // 24 dots
    QByteArray bits(stride * 6, '\0');
    const Modules modules { true, false, true, true };
    // Drawn from x = 3, y = 1, with 2 dots per module and 4 rows high: dark on 3 and 4, light on 5
    // and 6, dark on 7 to 10. The return value is the width drawn, 4 × 2 = 8, and not the position
    // after the last dot, which is 11.
    EXPECT_EQ(drawModules(bits, stride, modules, 3, 1, 2, 4), 8);
    // Reads the whole bitmap, so a stray dot outside the bars fails as well.
    for (int y = 0; y < 6; ++y) {
        for (int x = 0; x < 24; ++x) {
            const bool inBars = y >= 1 && y <= 4 && ((x >= 3 && x <= 4) || (x >= 7 && x <= 10));
            EXPECT_EQ(dot(bits, stride, x, y), inBars) << x << "," << y;
        }
    }
}

TEST(DrawMatrix, SetsASquarePerDarkModule)
{
    const int stride = 2;
    QByteArray bits(stride * 8, '\0');
    const ModuleMatrix matrix { { true, false }, { false, true } };
    // Starts at x = 1, y = 2 with 3 dots per module. The second dark module is one column and one
    // row further, so it covers 1 + 3 = 4 to 6 across and 2 + 3 = 5 to 7 down.
    drawMatrix(bits, stride, matrix, 1, 2, 3);
    for (int y = 0; y < 8; ++y) {
        for (int x = 0; x < 16; ++x) {
            const bool first = x >= 1 && x <= 3 && y >= 2 && y <= 4;
            const bool second = x >= 4 && x <= 6 && y >= 5 && y <= 7;
            EXPECT_EQ(dot(bits, stride, x, y), first || second) << x << "," << y;
        }
    }
}

TEST(DrawModules, LeavesDotsBeyondTheBitmapOut)
{
    const int stride = 1;
    QByteArray bits(stride * 2, '\0');
    // Asks for dots 4 to 11 in rows 1 to 5, while the bitmap has 8 dots and 2 rows. What remains
    // is dots 4 to 7 of row 1, which is 0x0F. Dot 8 of that row would fall in byte 2, past the end
    // of the two-byte buffer.
    drawModules(bits, stride, Modules(8, true), 4, 1, 1, 5);
    EXPECT_EQ(static_cast<uchar>(bits[0]), 0);
    EXPECT_EQ(static_cast<uchar>(bits[1]), 0x0F);
}

} // namespace
} // namespace barcode_symbols_test
} // namespace tarlex::labels
