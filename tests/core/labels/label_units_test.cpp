/*
 * Checks the path from a label's millimetres to its dots: lengths are rounded to tenths and
 * clamped, converted to dots, and the height in dots then sets the font sizes. Other tests cover
 * the label's text, from the key that tells labels apart to the grouping of digits, and the frame
 * drawn into a one-bit-per-pixel buffer. The tests share no state, so their order doesn't matter.
 */
#include "core/labels/label_data.h"
#include "core/labels/label_units.h"

#include <gtest/gtest.h>

#include <limits>

namespace tarlex::labels {
namespace label_units_test {
namespace {

TEST(LabelUnits, MillimetresBecomeDotsWithHalvesAwayFromZero)
{
    // The scale is 8 dots to a millimetre: 25.4 mm gives 203.2, so 203, while 0.0625 mm is exactly
    // half a dot and goes up to 1.
    const std::pair<double, int> cases[]
        = { { 40, 320 }, { 2, 16 }, { 25.4, 203 }, { 0.0625, 1 }, { 0.05, 0 }, { 0, 0 }, { 82, 656 } };
    for (const auto& [mm, dots] : cases) {
        SCOPED_TRACE(mm);
        EXPECT_EQ(mmToDots(mm), dots);
    }
}

TEST(LabelUnits, MmTextRoundsToOneDecimalAndDropsAWholeNumbersPoint)
{
    // Whether the point is dropped depends on the rounded value: 39.96 becomes 40.0 and prints as
    // "40", not "40.0".
    const std::pair<double, const char*> cases[]
        = { { 40, "40" }, { 40.5, "40.5" }, { 0, "0" }, { 12.34, "12.3" }, { 40.25, "40.3" }, { 2.45, "2.5" },
              { 0.04, "0" }, { 81.2, "81.2" }, { 82.0, "82" }, { 39.96, "40" }, { 120, "120" } };
    for (const auto& [mm, text] : cases) {
        SCOPED_TRACE(mm);
        EXPECT_EQ(mmText(mm), QString::fromLatin1(text));
    }
}

TEST(LabelUnits, ClampRoundsToATenthBeforeTheRange)
{
    struct Case {
        double value;
        double lowest;
        double highest;
        double expected;
    };
    const Case cases[] = {
        { 12, 15, 120, 15 },
        { 130, 15, 120, 120 },
        { 50.06, 15, 120, 50.1 },
        { 14.96, 15, 120, 15 },
        { -1, 0, 10, 0 },
        { 0.05, 0, 10, 0.1 },
        { 119.96, 15, 120, 120 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        EXPECT_DOUBLE_EQ(clampLabelMm(c.value, c.lowest, c.highest), c.expected);
    }
}

TEST(LabelUnits, RoundHalfAwayIsSymmetricAndBounded)
{
    EXPECT_EQ(roundHalfAway(2.5), 3);
    EXPECT_EQ(roundHalfAway(-2.5), -3);
    EXPECT_EQ(roundHalfAway(40.8), 41);
    // Out of range values saturate instead of converting undefined.
    EXPECT_GT(roundHalfAway(std::numeric_limits<double>::max()), 0);
}

TEST(LabelFontSizes, FollowTheLabelHeightWithMinimums)
{
    EXPECT_EQ(labelFontSizes(240), (LabelFontSizes { 24, 41, 16, 17 }));
    // 10 mm: every size is raised to its minimum.
    EXPECT_EQ(labelFontSizes(80), (LabelFontSizes { 18, 24, 14, 14 }));
    // The sizes fit 10, 17, 6.5 and 7 percent of the height, exact at 1600 dots; 240 dots give 24,
    // 40.8, 15.6 and 16.8 before rounding.
    EXPECT_EQ(labelFontSizes(1600), (LabelFontSizes { 160, 272, 104, 112 }));
}

TEST(LabelData, KeyJoinsTheSixFieldsWithAbsentOnesAsNull)
{
    LabelData data { QStringLiteral("Tea"), QStringLiteral("1,000 IQD"), std::nullopt, QString(), std::nullopt,
        QStringLiteral("Exp 2027") };
    const QChar s(0x0001);
    // The two separators in a row enclose the fourth field, which is present but empty and so adds
    // no text, unlike the absent ones.
    EXPECT_EQ(data.key(),
        QStringLiteral("Tea") + s + QStringLiteral("1,000 IQD") + s + QStringLiteral("null") + s + s
            + QStringLiteral("null") + s + QStringLiteral("Exp 2027"));
    // An absent text and an empty one are different labels.
    LabelData empty = data;
    empty.barcode = QString();
    EXPECT_NE(empty.key(), data.key());
}

TEST(LabelData, DigitsTextGroupsThirteenDigitsOnly)
{
    EXPECT_EQ(digitsText(QStringLiteral("5901234123457")), QStringLiteral("5 901234 123457"));
    EXPECT_EQ(digitsText(QStringLiteral("ABC-12")), QStringLiteral("ABC-12"));
    EXPECT_EQ(digitsText(QStringLiteral("96385074")), QStringLiteral("96385074"));
}

TEST(LabelData, ArabicMeansALetterOfEitherArabicBlock)
{
    EXPECT_TRUE(hasLabelArabic(QStringLiteral("Tea \u0634\u0627\u064A")));
    EXPECT_TRUE(hasLabelArabic(QStringLiteral("\u0750")));
    EXPECT_FALSE(hasLabelArabic(QStringLiteral("Tea 1,000")));
    // Arabic presentation forms lie outside the two blocks.
    EXPECT_FALSE(hasLabelArabic(QStringLiteral("\uFEFB")));
}

TEST(LabelData, FrameIsTwoDotsThickTwoDotsInside)
{
    const int width = 20;
    const int height = 12;
    // 20 pixels need 3 bytes a row, which leaves 4 padding bits to check at the end.
    const int stride = (width + 7) / 8;
    QByteArray bits(stride * height, '\0');
    stampFrame(bits, stride, width, height);
    // The leftmost pixel is the highest bit of its byte: x = 10 reads bit 5 of byte 1.
    auto black = [&](int x, int y) { return (static_cast<uchar>(bits[y * stride + x / 8]) >> (7 - x % 8)) & 1; };
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const bool inside = x >= 2 && x <= width - 3 && y >= 2 && y <= height - 3;
            // Within the inner area the ring takes columns 2, 3, 16 and 17 and rows 2, 3, 8 and 9.
            const bool ring = inside && (x <= 3 || x >= width - 4 || y <= 3 || y >= height - 4);
            EXPECT_EQ(black(x, y) == 1, ring) << x << "," << y;
        }
    }
    // Padding bits beyond the width stay clear.
    for (int y = 0; y < height; ++y) {
        EXPECT_EQ(static_cast<uchar>(bits[y * stride + 2]) & 0x0F, 0);
    }
}

} // namespace
} // namespace label_units_test
} // namespace tarlex::labels
