/*
 * Checks how key presses from a barcode scanner are told from typing and turned into a code.
 * scannerCharFor maps a single key event to a character, ScanRhythm judges by the times between
 * keys where a scan begins, and the digit functions normalise and verify the text. scanStart also
 * looks at the characters, because a valid retail code may excuse a slow key.
 */
#include "core/pos/barcode_digits.h"
#include "core/pos/scan_rhythm.h"
#include "core/pos/scanner_char.h"

#include <QtCore/qnamespace.h>

#include <gtest/gtest.h>

#include <chrono>
#include <optional>

namespace tarlex {
namespace scan_codes_test {
namespace {

using std::chrono::milliseconds;
using Time = ScanRhythm::Time;

TEST(BarcodeDigits, LatinizesBothArabicDigitSetsOnly)
{
    // Both sets map to 0 to 9, and the hyphen, space and letters keep their places.
    EXPECT_EQ(latinizeBarcodeDigits(QStringLiteral("\u0660\u0661\u0669-\u06F0\u06F5\u06F9 ab")),
        QStringLiteral("019-059 ab"));
    // Eastern digits next to the sets (U+066A, U+06FA) are no digits and stay.
    EXPECT_EQ(latinizeBarcodeDigits(QStringLiteral("\u066A\u06FA")), QStringLiteral("\u066A\u06FA"));
}

TEST(BarcodeDigits, CompletesTwelveDigitsWithTheEan13CheckDigit)
{
    struct Case {
        const char* name;
        QString text;
        QString expected;
    };
    // Digits are weighted 1 and 3 in turn. For 400638133393 that gives 20 + 3 * 23 = 89, and 1 is
    // missing to the next ten. A sum that is already a multiple of ten, as with twelve zeros, must
    // give 0 and not 10.
    const Case cases[] = {
        { "known EAN-13", QStringLiteral("400638133393"), QStringLiteral("4006381333931") },
        { "zero-value scale label", QStringLiteral("200123000000"), QStringLiteral("2001230000004") },
        { "check digit 0", QStringLiteral("000000000000"), QStringLiteral("0000000000000") },
        // Only the first twelve characters are weighed, whatever the length.
        { "longer text", QStringLiteral("4006381333939"), QStringLiteral("40063813339391") },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(withCheckDigit(c.text), c.expected);
    }
}

TEST(BarcodeDigits, StripZerosGivesEmptyForAnUnchangedText)
{
    // Only leading zeros are removed. Empty means there is no second spelling worth looking up,
    // either because nothing changed or because nothing but zeros was there.
    EXPECT_EQ(stripZeros(QStringLiteral("00123")), QStringLiteral("123"));
    EXPECT_EQ(stripZeros(QStringLiteral("12300")), QString());
    EXPECT_EQ(stripZeros(QStringLiteral("00000")), QString());
}

TEST(BarcodeDigits, RetailCodesNeedLengthDigitsAndCheckDigit)
{
    struct Case {
        const char* name;
        QString code;
        bool retail;
    };
    // Lengths of 8, 12 and 13 qualify. The weight 3 falls on the digit next to the check digit, so
    // an EAN-8 starts with weight 3: 96385074 sums to 86 and needs 4.
    const Case cases[] = {
        { "EAN-13", QStringLiteral("4006381333931"), true },
        { "EAN-13 wrong check digit", QStringLiteral("4006381333932"), false },
        { "EAN-8", QStringLiteral("96385074"), true },
        { "EAN-8 wrong check digit", QStringLiteral("96385075"), false },
        { "UPC-A", QStringLiteral("036000291452"), true },
        { "UPC-A wrong check digit", QStringLiteral("036000291453"), false },
        { "eleven digits", QStringLiteral("03600029145"), false },
        { "letter inside", QStringLiteral("40063813339A1"), false },
        { "empty", QString(), false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(isRetailCode(c.code), c.retail);
    }
    EXPECT_TRUE(hasValidEan13CheckDigit(QStringLiteral("2001230184506")));
    EXPECT_FALSE(hasValidEan13CheckDigit(QStringLiteral("2001230184507")));
    // A valid EAN-8 fails here, as this check accepts thirteen digits only.
    EXPECT_FALSE(hasValidEan13CheckDigit(QStringLiteral("96385074")));
}

// Key times from intervals in milliseconds, the first key at 1 s.
std::vector<Time> timesOf(std::initializer_list<int> intervalsMs)
{
    // Yields one time more than there are intervals, so twelve intervals belong to a code of
    // thirteen characters.
    std::vector<Time> times { milliseconds(1000) };
    for (const int interval : intervalsMs)
        times.push_back(times.back() + milliseconds(interval));
    return times;
}

QStringList charsOf(const QString& text)
{
    QStringList chars;
    for (const QChar c : text)
        chars.append(QString(c));
    return chars;
}

TEST(ScanRhythm, RestartAndEndTimesFollowTheLongerOfTenGapsAnd400Ms)
{
    // Ten gaps of 30 ms are 300 ms, less than the floor, so the limit is 400 ms. With 70 ms it
    // becomes 700 ms.
    const Time gap = milliseconds(30);
    const Time t = milliseconds(1000);
    // Without a previous key, or when the clock runs backwards, a new sequence begins. The limit
    // itself still belongs to the old one.
    EXPECT_TRUE(ScanRhythm::restarts(std::nullopt, t, gap));
    EXPECT_TRUE(ScanRhythm::restarts(t, t - milliseconds(1), gap));
    EXPECT_FALSE(ScanRhythm::restarts(t, t + milliseconds(400), gap));
    EXPECT_TRUE(ScanRhythm::restarts(t, t + milliseconds(401), gap));
    // A slow scanner's gap lifts the limit above 400 ms.
    EXPECT_FALSE(ScanRhythm::restarts(t, t + milliseconds(700), milliseconds(70)));
    EXPECT_TRUE(ScanRhythm::restarts(t, t + milliseconds(701), milliseconds(70)));

    EXPECT_TRUE(ScanRhythm::endInTime(t, t, gap));
    EXPECT_TRUE(ScanRhythm::endInTime(t, t + milliseconds(400), gap));
    EXPECT_FALSE(ScanRhythm::endInTime(t, t + milliseconds(401), gap));
    // endInTime shares the limit, but a time before the last key is simply not in time.
    EXPECT_FALSE(ScanRhythm::endInTime(t, t - milliseconds(1), gap));
}

TEST(ScanRhythm, ScanStartTellsBurstsFromTyping)
{
    struct Case {
        const char* name;
        std::vector<Time> times;
        QString chars;
        // Index of the first key that belongs to the scan, or empty when the keys look typed.
        std::optional<int> start;
    };
    // A scan needs at least four keys with a mean interval of at most 1.5 gaps, here 45 ms: 45,
    // 45, 46 is just too slow. Otherwise the keys after a pause are judged alone. With one slow
    // first key the mean is (100 + 11 * 10) / 12 = 17.5 ms, so a valid EAN-13 starts at 0, but
    // with a wrong check digit the slow key is cut off and the start is 1.
    const Case cases[] = {
        { "thirteen fast digits", timesOf({ 10, 12, 9, 11, 10, 10, 12, 8, 10, 11, 10, 9 }),
            QStringLiteral("4006381333931"), 0 },
        { "three keys are too few", timesOf({ 5, 5 }), QStringLiteral("123"), std::nullopt },
        { "four keys at exactly 1.5 gaps mean", timesOf({ 45, 45, 45 }), QStringLiteral("1234"), 0 },
        { "four keys just slower than 1.5 gaps mean", timesOf({ 45, 45, 46 }), QStringLiteral("1234"), std::nullopt },
        { "two typed letters, then eight fast digits", timesOf({ 250, 300, 10, 10, 10, 10, 10, 10, 10 }),
            QStringLiteral("ab12345678"), 2 },
        // A slow first key of a real barcode stays in the code while the mean holds.
        { "valid EAN-13 with a slow first key", timesOf({ 100, 10, 10, 10, 10, 10, 10, 10, 10, 10, 10, 10 }),
            QStringLiteral("4006381333931"), 0 },
        { "no retail code with a slow first key", timesOf({ 100, 10, 10, 10, 10, 10, 10, 10, 10, 10, 10, 10 }),
            QStringLiteral("4006381333932"), 1 },
        { "slow second key, valid EAN-8", timesOf({ 10, 95, 10, 10, 10, 10, 10 }), QStringLiteral("96385074"), 0 },
        { "three keys after the pause", timesOf({ 10, 10, 200, 10, 10 }), QStringLiteral("123456"), std::nullopt },
        { "pause late in the buffer, four fast keys after it", timesOf({ 10, 10, 10, 200, 10, 10, 10 }),
            QStringLiteral("12345678"), 4 },
        { "keys after the pause too slow", timesOf({ 10, 200, 80, 80, 80, 80 }), QStringLiteral("1234567"),
            std::nullopt },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Times and characters run in parallel, one entry per key.
        EXPECT_EQ(ScanRhythm::scanStart(c.times, charsOf(c.chars), milliseconds(30)), c.start);
    }
}

TEST(ScannerChar, TurnsLayoutCharactersBackIntoTheScannersKeys)
{
    struct Case {
        const char* name;
        QString text;
        int key;
        bool shift;
        uint32_t scanCode;
        std::optional<QChar> expected;
    };
    // ASCII text passes through and Arabic digits become Latin ones. For another letter the layout
    // has hidden the real key, so the scan code decides: 24 gives q, or Q with Shift. An unknown
    // scan code leaves the letter as it is. A digit key without text is read from its key value.
    // Control characters, a lone modifier and text of two characters yield nothing, which keeps
    // them out of a code.
    const Case cases[] = {
        { "ASCII digit", QStringLiteral("7"), Qt::Key_7, false, 16, QLatin1Char('7') },
        { "ASCII letter", QStringLiteral("A"), Qt::Key_A, true, 38, QLatin1Char('A') },
        { "space", QStringLiteral(" "), Qt::Key_Space, false, 65, QLatin1Char(' ') },
        { "Arabic-Indic digit", QStringLiteral("\u0663"), Qt::Key_3, false, 12, QLatin1Char('3') },
        { "Extended Arabic-Indic digit", QStringLiteral("\u06F8"), Qt::Key_8, false, 17, QLatin1Char('8') },
        { "Arabic letter on the Q key", QStringLiteral("\u0636"), 0x0636, false, 24, QLatin1Char('q') },
        { "Arabic letter on the Q key with Shift", QStringLiteral("\u0636"), 0x0636, true, 24, QLatin1Char('Q') },
        { "Arabic letter of an unknown key", QStringLiteral("\u0636"), 0x0636, false, 0, QChar(0x0636) },
        { "digit key without text", QString(), Qt::Key_5, false, 14, QLatin1Char('5') },
        { "Enter", QStringLiteral("\r"), Qt::Key_Return, false, 36, std::nullopt },
        { "Tab", QStringLiteral("\t"), Qt::Key_Tab, false, 23, std::nullopt },
        { "DEL", QStringLiteral("\x7f"), Qt::Key_Delete, false, 119, std::nullopt },
        { "Shift alone", QString(), Qt::Key_Shift, true, 50, std::nullopt },
        { "two characters", QStringLiteral("ab"), Qt::Key_A, false, 38, std::nullopt },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(scannerCharFor(c.text, c.key, c.shift, c.scanCode), c.expected);
    }
}

} // namespace
} // namespace scan_codes_test
} // namespace tarlex
