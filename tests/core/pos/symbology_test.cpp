/*
 * Sorts scanned texts into barcode kinds and checks the answers row by row. The two check-digit
 * functions are tried alone first, then guessSymbology, which meets several of the same codes
 * again, and last the display names. The table loops use EXPECT, so a failing row prints its text
 * and the rest still run.
 */
#include "core/pos/barcode_digits.h"
#include "core/pos/symbology.h"

#include <gtest/gtest.h>

namespace tarlex {
namespace symbology_test {
namespace {

// Weights 3 and 1 alternate leftwards from the digit beside the check digit, so one rule fits 8,
// 12, 13 and 14 digits. For 96385074 the first seven digits weigh 86, and 4 brings that to 90.
TEST(CheckDigits, GtinRuleServesEveryLength)
{
    struct Case {
        const char* text;
        bool valid;
    };
    const Case cases[] = {
        { "96385074", true }, // EAN-8
        { "036000291452", true }, // UPC-A
        { "4006381333931", true }, // EAN-13
        { "4006381333932", false },
        { "10012345678902", true }, // GTIN-14
        { "0", false }, // fewer than two characters
        { "00", true },
        { "4006381333a31", false },
        { "", false },
    };
    for (const Case& c : cases)
        EXPECT_EQ(gtinCheckValid(QString::fromLatin1(c.text)), c.valid) << c.text;
}

TEST(CheckDigits, UpcEExpandsByItsLastMiddleDigit)
{
    struct Case {
        const char* text;
        bool valid;
    };
    // The check digit belongs to the expanded UPC-A code. 01234572 has the middle digits 123457;
    // the final 7 expands it to 012345000072, whose first eleven digits weigh 48, leaving 2.
    const Case cases[] = {
        { "06543217", true }, // d = 1: 065100000437
        { "01234531", true }, // d = 3
        { "01234543", true }, // d = 4
        { "01234572", true }, // d = 5 … 9
        { "01234573", false }, // wrong check digit
        { "21234572", false }, // number system 2
        { "0123457", false }, // seven digits
        { "0123457x", false },
    };
    for (const Case& c : cases)
        EXPECT_EQ(upcECheckValid(QString::fromLatin1(c.text)), c.valid) << c.text;
}

TEST(Symbology, GuessesTheKindFromTheCharacters)
{
    struct Case {
        QString text;
        Symbology expected;
    };
    // A known prefix settles the kind before the content is judged, so ]E0HELLO counts as EAN-13.
    // Thirteen digits starting with 2 become a weight label without a valid GTIN check digit:
    // 2000000000011 would have to end in 5. 06543217 fails as EAN-8, which would end in 1, and so
    // reaches UPC-E. The two runs of A pin the length limit between Code 39 and QR.
    const Case cases[] = {
        { QStringLiteral("4006381333931"), Symbology::ean13 },
        { QStringLiteral("4006381333932"), Symbology::code128 },
        { QStringLiteral("2000000000011"), Symbology::weightLabel },
        { QStringLiteral("2999999999999"), Symbology::weightLabel },
        { QStringLiteral("96385074"), Symbology::ean8 },
        { QStringLiteral("06543217"), Symbology::upcE },
        { QStringLiteral("01234572"), Symbology::ean8 }, // valid both ways: EAN-8 first
        { QStringLiteral("96385075"), Symbology::code128 },
        { QStringLiteral("036000291452"), Symbology::upcA },
        { QStringLiteral("10012345678902"), Symbology::itf14 },
        { QStringLiteral("]E04006381333931"), Symbology::ean13 },
        { QStringLiteral("]E0HELLO"), Symbology::ean13 },
        { QStringLiteral("]E096385074"), Symbology::ean8 },
        { QStringLiteral("]C1X"), Symbology::gs1 },
        { QStringLiteral("]C0X"), Symbology::code128 },
        { QStringLiteral("]A0ABC"), Symbology::code39 },
        { QStringLiteral("]I0123"), Symbology::itf14 },
        { QStringLiteral("]Q1anything"), Symbology::qr },
        { QStringLiteral("]d2abc"), Symbology::dataMatrix },
        { QStringLiteral("]X0ABC"), Symbology::code128 },
        { QStringLiteral("HTTPS://tarlex.example/x"), Symbology::qr },
        { QStringLiteral("http://a"), Symbology::qr },
        { QStringLiteral("010001234567890510ABC"), Symbology::gs1 },
        { QStringLiteral("CODE-39 OK"), Symbology::code39 },
        { QStringLiteral("abc"), Symbology::code128 },
        { QString(49, QLatin1Char('A')), Symbology::qr },
        { QString(48, QLatin1Char('A')), Symbology::code39 },
        { QStringLiteral("0"), Symbology::code128 },
        { QStringLiteral("  "), Symbology::code128 },
        { QStringLiteral(" 4006381333931 "), Symbology::ean13 },
    };
    for (const Case& c : cases)
        EXPECT_EQ(guessSymbology(c.text), c.expected) << c.text.toStdString();
}

TEST(Symbology, OnlyQrAndScaleLabelsLackAFixedName)
{
    EXPECT_EQ(symbologyFixedName(Symbology::gs1), QStringLiteral("GS1-128"));
    EXPECT_EQ(symbologyFixedName(Symbology::dataMatrix), QStringLiteral("DataMatrix"));
    // No value comes back here, so a caller has to supply its own wording for these two.
    EXPECT_FALSE(symbologyFixedName(Symbology::qr));
    EXPECT_FALSE(symbologyFixedName(Symbology::weightLabel));
}

} // namespace
} // namespace symbology_test
} // namespace tarlex
