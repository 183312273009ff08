/*
 * Pins down where planLabel puts the texts and the barcode of a label, in dots, before anything is
 * drawn. Each test builds settings with sized and data with product, plans the label and compares
 * boxes found through boxOf, or whole plans where one design must fall back to another. The
 * expected numbers follow from 8 dots per mm and a margin of 12 dots, or 18 with a border, so
 * changing a margin, font size or spacing moves many of them together. The last tests cover
 * qrMatrix, which supplies the QR modules, and the methods that move a barcode box.
 */
#include "core/errors.h"
#include "platform/printing/labels/label_layout.h"
#include "platform/printing/labels/qr_matrix.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace tarlex::labels {
namespace label_layout_test {
namespace {

// The check digit is right: the weighted sum of the first twelve digits is 83, and 7 brings it to
// 90. Without a valid check digit the code would not become an EAN-13 symbol.
const QString kEan = QStringLiteral("5901234123457");
// Serves two purposes: as a name it makes the layout run right to left, and as a code it holds
// characters that Code 128 can't encode.
const QString kArabicName = QStringLiteral("\u0634\u0627\u064A \u0623\u062D\u0645\u062F");

LabelSettings sized(double widthMm, double heightMm, LabelDesign design = LabelDesign::classic)
{
    return LabelSettings().copyWith({ .widthMm = widthMm, .heightMm = heightMm, .design = design });
}

LabelData product(const QString& code = kEan, const QString& name = QStringLiteral("Black tea"))
{
    return { name, QStringLiteral("1,500 IQD"), code, QStringLiteral("Corner shop"), QStringLiteral("Box (12)"),
        QStringLiteral("Exp 15.03.2027") };
}

// Gives the first box with this id, or nullptr when the plan left that text out. The pointer leads
// into plan.texts, so it must not be kept when the plan passed in is a temporary.
const TextBox* boxOf(const LabelPlan& plan, TextId id)
{
    const auto found
        = std::find_if(plan.texts.begin(), plan.texts.end(), [id](const TextBox& b) { return b.id == id; });
    return found == plan.texts.end() ? nullptr : &*found;
}

TEST(LabelLayout, ClassicPlacesNamePriceBarsAndDigits)
{
    const LabelPlan plan = planLabel(sized(40, 30), product());
    EXPECT_EQ(plan.widthDots, 320);
    EXPECT_EQ(plan.heightDots, 240);
    ASSERT_EQ(plan.texts.size(), 3u);
    // The inner width is 320 - 2 × 12 = 296. The name has two lines reserved, 56 dots in all,
    // although this text is short, so the price starts at 12 + 56 = 68.
    EXPECT_EQ(
        plan.texts[0], (TextBox { TextId::name, QStringLiteral("Black tea"), 24, true, false, 12, 12, 296, 2, false }));
    EXPECT_EQ(
        plan.texts[1], (TextBox { TextId::price, QStringLiteral("1,500 IQD"), 41, true, false, 12, 68, 296, 1, true }));
    EXPECT_EQ(plan.texts[2],
        (TextBox { TextId::digits, QStringLiteral("5 901234 123457"), 17, false, true, 12, 207, 296, 1, true }));
    ASSERT_TRUE(plan.barcode);
    EXPECT_EQ(plan.barcode->kind, ResolvedKind::ean13);
    EXPECT_EQ(plan.barcode->moduleDots, 2);
    // 95 modules of 2 dots are 190 wide, and (320 - 190) / 2 = 65 centres them. The bars end at
    // 115 + 90 = 205, and the digits follow 2 dots below.
    EXPECT_EQ(plan.barcode->x, 65);
    EXPECT_EQ(plan.barcode->y, 115);
    EXPECT_EQ(plan.barcode->width, 190);
    EXPECT_EQ(plan.barcode->height, 90);
    EXPECT_EQ(plan.barcode->modules, ean13Modules(kEan));
    EXPECT_FALSE(plan.barcodeDropped);
    EXPECT_FALSE(plan.barcodeFallback);
    EXPECT_FALSE(plan.border);
}

TEST(LabelLayout, ClassicCentresAQrSymbolWithoutDigits)
{
    const LabelSettings settings = sized(40, 30).copyWith({ .symbology = LabelSymbology::qr });
    const LabelPlan plan = planLabel(settings, product(QStringLiteral("HELLO")));
    ASSERT_TRUE(plan.barcode);
    ASSERT_TRUE(plan.barcode->matrix);
    EXPECT_EQ(plan.barcode->matrix->size(), 21u);
    EXPECT_EQ(plan.barcode->moduleDots, 3);
    EXPECT_EQ(plan.barcode->width, 63);
    // Without digits the symbol may use the space from 115 down to the margin at 228. Centred in
    // these 113 dots it starts at 115 + (113 - 63) / 2 = 140; across, 128.5 is rounded up to 129.
    EXPECT_EQ(plan.barcode->height, 63);
    EXPECT_EQ(plan.barcode->x, 129);
    EXPECT_EQ(plan.barcode->y, 140);
    EXPECT_FALSE(boxOf(plan, TextId::digits));
    EXPECT_FALSE(boxOf(planLabel(sized(40, 30).copyWith({ .showDigits = false }), product()), TextId::digits));
}

TEST(LabelLayout, ShelfPutsTheBarcodeColumnBesideTheTexts)
{
    // The label is 480 dots wide. The barcode column takes (95 + 18) × 2 = 226 of them and ends at
    // the right margin, so it starts at 480 - 12 - 226 = 242. Another 12 dots separate it from the
    // texts, which leaves them 242 - 12 - 12 = 218.
    const LabelSettings shelf = sized(60, 30, LabelDesign::shelf);
    const LabelPlan plan = planLabel(shelf, product());
    ASSERT_TRUE(plan.barcode);
    EXPECT_EQ(plan.barcode->moduleDots, 2);
    EXPECT_EQ(plan.barcode->x, 242 + 18); // column x plus nine modules of quiet zone
    EXPECT_EQ(plan.barcode->y, 12);
    EXPECT_EQ(plan.barcode->height, 193);
    const TextBox* digits = boxOf(plan, TextId::digits);
    ASSERT_TRUE(digits);
    EXPECT_EQ(digits->x, 242);
    EXPECT_EQ(digits->width, 226);
    EXPECT_EQ(digits->y, 207);
    const TextBox* name = boxOf(plan, TextId::name);
    ASSERT_TRUE(name);
    EXPECT_EQ(name->x, 12);
    EXPECT_EQ(name->width, 218);
    EXPECT_EQ(name->lines, 2);
    const TextBox* price = boxOf(plan, TextId::price);
    ASSERT_TRUE(price);
    EXPECT_EQ(price->size, 66);
    EXPECT_EQ(price->y, 68);

    // Right to left: the barcode column moves to the left edge.
    const LabelPlan arabic = planLabel(shelf, product(kEan, kArabicName));
    ASSERT_TRUE(arabic.barcode);
    EXPECT_EQ(arabic.barcode->x, 12 + 18);
    // The texts now end at the right margin. Their left edge, 250, is also the end of the barcode
    // column plus the same 12 dots: 12 + 226 + 12.
    EXPECT_EQ(boxOf(arabic, TextId::name)->x, 480 - 12 - 218);
    EXPECT_EQ(boxOf(arabic, TextId::digits)->x, 12);
}

TEST(LabelLayout, ShelfFallsBackToClassicWhenItCannotHoldBothColumns)
{
    // Narrower than 50 mm.
    EXPECT_EQ(planLabel(sized(45, 30, LabelDesign::shelf), product()), planLabel(sized(45, 30), product()));
    // 50 mm: an EAN-13 needs (95 + 18) × 2 dots, more than 55 % of the width.
    EXPECT_EQ(planLabel(sized(50, 30, LabelDesign::shelf), product()), planLabel(sized(50, 30), product()));
    // A QR symbol that leaves a text column under 96 dots.
    const QString longText = QString(600, QLatin1Char('x'));
    // The label is 100 mm high so that the height does not limit the symbol; what the long text
    // runs out of is width.
    const LabelSettings qr = sized(50, 100).copyWith({ .symbology = LabelSymbology::qr });
    EXPECT_EQ(
        planLabel(qr.copyWith({ .design = LabelDesign::shelf }), product(longText)), planLabel(qr, product(longText)));
    // Without any barcode kind the shelf texts take the whole inner width.
    const LabelPlan plain = planLabel(sized(60, 30, LabelDesign::shelf), product(QString()));
    // 480 - 2 × 12 = 456.
    EXPECT_EQ(boxOf(plain, TextId::name)->width, 456);
    EXPECT_EQ(boxOf(plain, TextId::price)->size, 66);
}

TEST(LabelLayout, ACodeWithoutSymbolDropsTheBarcode)
{
    const LabelSettings settings = sized(40, 30).copyWith({ .symbology = LabelSymbology::code128 });
    const LabelPlan plan = planLabel(settings, product(kArabicName));
    EXPECT_FALSE(plan.barcode);
    EXPECT_TRUE(plan.barcodeDropped);
    EXPECT_FALSE(plan.barcodeFallback);
    // The digits go with the bars: a code that can't be drawn leaves no readable line either.
    EXPECT_FALSE(boxOf(plan, TextId::digits));

    // The last digit should be 7, so EAN-13 refuses the code and Code 128 takes over. That sets
    // barcodeFallback, not barcodeDropped, and the thirteen digits keep their grouping of 1, 6 and
    // 6.
    const LabelPlan fallback = planLabel(
        sized(40, 30).copyWith({ .symbology = LabelSymbology::ean13 }), product(QStringLiteral("5901234123458")));
    ASSERT_TRUE(fallback.barcode);
    EXPECT_EQ(fallback.barcode->kind, ResolvedKind::code128);
    EXPECT_TRUE(fallback.barcodeFallback);
    EXPECT_EQ(boxOf(fallback, TextId::digits)->text, QStringLiteral("5 901234 123458"));

    // No barcode wanted: nothing dropped.
    const LabelPlan off
        = planLabel(sized(40, 30).copyWith({ .content = LabelContent { true, true, false } }), product(kArabicName));
    EXPECT_FALSE(off.barcodeDropped);
}

TEST(LabelLayout, ATinyLabelKeepsThePriceAndDropsWhatOverflows)
{
    // All content is switched on, far more than 80 dots of height can hold. As Code 128 the
    // sixteen letters need 11 × 18 + 13 = 211 modules, which exceeds the 120 dots of width even at
    // one dot per module.
    LabelSettings settings = sized(15, 10).copyWith({ .content = LabelContent { true, true, true, true, true, true } });
    const LabelPlan plan = planLabel(settings, product(QStringLiteral("ABCDEFGHIJKLMNOP")));
    EXPECT_EQ(plan.widthDots, 120);
    EXPECT_EQ(plan.heightDots, 80);
    EXPECT_FALSE(plan.barcode);
    EXPECT_TRUE(plan.barcodeDropped);
    ASSERT_EQ(plan.texts.size(), 2u);
    EXPECT_EQ(plan.texts[0].id, TextId::name);
    EXPECT_EQ(plan.texts[0].lines, 1) << "the name gave up its second line, the store its row";
    EXPECT_EQ(plan.texts[1].id, TextId::price);
    // One name line takes 22 of the dots below the margin: 12 + 22 = 34. With its second line the
    // name would push the price further down.
    EXPECT_EQ(plan.texts[1].y, 34);
}

TEST(LabelLayout, BigPriceShrinksThePriceUntilTheBarsFit)
{
    const LabelPlan roomy = planLabel(sized(40, 30, LabelDesign::bigPrice), product());
    EXPECT_EQ(boxOf(roomy, TextId::name)->size, 18);
    EXPECT_EQ(boxOf(roomy, TextId::price)->size, 77);
    EXPECT_EQ(boxOf(roomy, TextId::price)->y, 34);
    EXPECT_FALSE(boxOf(roomy, TextId::store)) << "never a store line";
    ASSERT_TRUE(roomy.barcode);
    EXPECT_EQ(roomy.barcode->y, 115);

    // Half the height of the label above. The price gives way, from 77 to 28, so that bars of 24
    // dots still fit instead of being dropped.
    const LabelPlan tight = planLabel(sized(40, 15, LabelDesign::bigPrice), product());
    EXPECT_EQ(boxOf(tight, TextId::price)->size, 28);
    ASSERT_TRUE(tight.barcode);
    EXPECT_EQ(tight.barcode->height, 24);
}

TEST(LabelLayout, BarcodeOnlyShowsTheNameAboveTheBars)
{
    const LabelPlan tall = planLabel(sized(40, 30, LabelDesign::barcodeOnly), product());
    EXPECT_EQ(boxOf(tall, TextId::name)->lines, 2);
    EXPECT_FALSE(boxOf(tall, TextId::price));
    ASSERT_TRUE(tall.barcode);
    EXPECT_EQ(tall.barcode->y, 56);
    // At 160 dots of height instead of 240 the name keeps one line, which leaves the rest to the
    // bars.
    const LabelPlan low = planLabel(sized(40, 20, LabelDesign::barcodeOnly), product());
    EXPECT_EQ(boxOf(low, TextId::name)->lines, 1);
}

TEST(LabelLayout, ExpiryGoesAtTheBottomAndABorderWidensTheMargin)
{
    const LabelSettings settings
        = sized(50, 40).copyWith({ .content = LabelContent { true, true, true, false, false, true }, .border = true });
    const LabelPlan plan = planLabel(settings, product());
    EXPECT_TRUE(plan.border);
    const TextBox* expiry = boxOf(plan, TextId::expiry);
    ASSERT_TRUE(expiry);
    // Font sizes follow from the label's height, here 40 mm or 320 dots; the width is 400. The
    // expiry line takes its font size plus 4 dots and ends at the bottom margin.
    const int small = labelFontSizes(320).small;
    EXPECT_EQ(expiry->y, 320 - 18 - (small + 4));
    EXPECT_EQ(expiry->x, 18);
    EXPECT_EQ(expiry->width, 400 - 36);
    EXPECT_EQ(boxOf(plan, TextId::name)->y, 18);
    ASSERT_TRUE(plan.barcode);
    // The digits need 2 dots above them and 4 below besides their own size, so the bars have to
    // end that far above the expiry line.
    EXPECT_LE(plan.barcode->y + plan.barcode->height + labelFontSizes(320).digits + 6, expiry->y);
}

TEST(QrMatrix, IsSquareWithoutQuietZoneAndRefusesEmptyText)
{
    // Thirteen digits fit the smallest QR version, which has 21 modules a side.
    const ModuleMatrix matrix = qrMatrix(QStringLiteral("5901234123457"));
    ASSERT_EQ(matrix.size(), 21u);
    for (const std::vector<bool>& row : matrix) {
        EXPECT_EQ(row.size(), 21u);
    }
    // The finder pattern starts at the very first module: no quiet zone.
    EXPECT_TRUE(matrix[0][0]);
    // The finder pattern is a dark ring seven modules wide with a light ring inside it: the
    // corners are dark and (1, 1) is light. Row 20 shows the same for the pattern at the bottom
    // left.
    EXPECT_TRUE(matrix[0][6]);
    EXPECT_FALSE(matrix[1][1]);
    EXPECT_TRUE(matrix[20][0]);
    // The first two format bits (row 8, columns 0 and 1) are the level under the mask's "10":
    // dark, light is level M (00); L, Q and H would read dark-dark, light-dark, light-light.
    EXPECT_TRUE(matrix[8][0]);
    EXPECT_FALSE(matrix[8][1]);
    // Written as try and catch because the message is checked too. ADD_FAILURE is reached only if
    // nothing was thrown.
    try {
        qrMatrix(QString());
        ADD_FAILURE() << "no error";
    } catch (const RangeError& error) {
        EXPECT_EQ(error.message(), QStringLiteral("leerer QR-Text"));
    }
    // A text no version holds fails in the encoder.
    EXPECT_ANY_THROW(qrMatrix(QString(4000, QLatin1Char('x'))));
}

TEST(LabelLayout, BoxesMoveByTheirOwnCopies)
{
    // The box is const, so both methods must return a moved copy: shiftedX adds to x (10 + 7 =
    // 17), atX replaces it. The y stays at 5.
    const BarcodeBox box { ResolvedKind::code128, { true }, std::nullopt, 2, 10, 5, 2, 20 };
    EXPECT_EQ(box.shiftedX(7).x, 17);
    EXPECT_EQ(box.atX(3).x, 3);
    EXPECT_EQ(box.atX(3).y, 5);
}

} // namespace
} // namespace label_layout_test
} // namespace tarlex::labels
