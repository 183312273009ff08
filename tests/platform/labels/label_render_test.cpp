/*
 * Renders whole labels to bitmaps and checks the dots themselves. Symbols are read back with two
 * independent decoders, ZXing and ZBar, and the text has to come out as it went in. Where a test
 * needs to know the position of a box, it calls planLabel and renderPlan separately instead of
 * renderLabel, and looks for black dots with inkOf. Some labels are also passed to savePrintImage
 * under a name of their own, so that they can be looked at.
 */
#include "platform/labels/label_decode.h"
#include "platform/print_test_support.h"
#include "platform/printing/labels/label_renderer.h"

#include <gtest/gtest.h>

#include <QRect>

namespace tarlex::labels {
namespace label_render_test {
namespace {

using printing::MonoBitmap;
using testing::zbarDecode;
using testing::zxingDecode;

const QString kEan = QStringLiteral("5901234123457");

LabelData product(const QString& code, const QString& name = QStringLiteral("Black tea 500 g"))
{
    return { name, QStringLiteral("1,500 IQD"), code, QStringLiteral("Corner shop"), QStringLiteral("Box (12)"),
        QStringLiteral("Exp 15.03.2027") };
}

QString designName(LabelDesign design)
{
    return labelDesignName(design);
}

// The box of every black dot, or an empty rectangle.
QRect inkOf(const MonoBitmap& bitmap, QRect within = {})
{
    // A null rectangle, which is also the default, selects the whole bitmap. QRect gives a null
    // rectangle for the intersection of two areas that don't meet as well.
    if (within.isNull()) {
        within = QRect(0, 0, bitmap.width, bitmap.height);
    }
    QRect box;
    // bottom() and right() of a QRect are the last row and column inside it, hence <=.
    for (int y = within.top(); y <= within.bottom(); ++y) {
        for (int x = within.left(); x <= within.right(); ++x) {
            if (bitmap.pixel(x, y)) {
                // Uniting with the null rectangle gives the other one, so the first dot needs no
                // special case, and a white area returns a null rectangle.
                box = box.united(QRect(x, y, 1, 1));
            }
        }
    }
    return box;
}

// One code with the symbology asked for and what each reader should report. ZXing gives format and
// text apart, ZBar one string of prefix and text.
struct SymbolCase {
    LabelSymbology symbology;
    QString code;
    QString zxingFormat;
    QString zbarPrefix;
};

// The auto_ entry has letters and a space, so it must resolve to Code 128. Twelve digits and five
// digits cover an even and an odd count, since code set C packs digits in pairs and has to leave
// one over.
const SymbolCase kSymbols[] = {
    { LabelSymbology::ean13, kEan, QStringLiteral("EAN-13"), QStringLiteral("EAN-13:") },
    { LabelSymbology::auto_, QStringLiteral("TARLEX-42/a b"), QStringLiteral("Code128"), QStringLiteral("CODE-128:") },
    { LabelSymbology::code128, QStringLiteral("123456789012"), QStringLiteral("Code128"), QStringLiteral("CODE-128:") },
    { LabelSymbology::code128, QStringLiteral("58301"), QStringLiteral("Code128"), QStringLiteral("CODE-128:") },
    { LabelSymbology::qr, QStringLiteral("https://tarlex.example/p/42"), QStringLiteral("QRCode"),
        QStringLiteral("QR-Code:") },
};

TEST(LabelRender, EveryDesignAndSymbolDecodesWithBothReaders)
{
    const LabelDesign designs[]
        = { LabelDesign::classic, LabelDesign::bigPrice, LabelDesign::barcodeOnly, LabelDesign::shelf };
    for (const LabelDesign design : designs) {
        for (const SymbolCase& symbol : kSymbols) {
            SCOPED_TRACE((designName(design) + QLatin1Char(' ') + symbol.code).toStdString());
            const LabelSettings settings = LabelSettings().copyWith(
                { .widthMm = 60, .heightMm = 40, .symbology = symbol.symbology, .design = design });
            const RenderedLabel label = renderLabel(settings, product(symbol.code));
            // Checked first: without a symbol on the label, a failed decode would say nothing
            // about the drawing.
            ASSERT_FALSE(label.barcodeDropped);
            const std::optional<testing::Decoded> zxing = zxingDecode(label.bitmap);
            ASSERT_TRUE(zxing);
            EXPECT_EQ(zxing->format, symbol.zxingFormat);
            EXPECT_EQ(zxing->text, symbol.code);
            // The list must have exactly one entry, so a second symbol found in the texts or the
            // frame of the label fails as well.
            EXPECT_EQ(zbarDecode(label.bitmap), QStringList { symbol.zbarPrefix + symbol.code });
            printing::testing::savePrintImage(testing::imageOfBitmap(label.bitmap, 0),
                QStringLiteral("label-") + designName(design) + QLatin1Char('-')
                    + labelSymbologyName(symbol.symbology));
        }
    }
}

TEST(LabelRender, QrSymbolsCarryUtf8AtLevelM)
{
    // Arabic letters and a dash outside Latin-1 only survive if the symbol carries UTF-8 and the
    // reader takes it as such.
    const QString arabic = QStringLiteral("\u0634\u0627\u064A \u0623\u062D\u0645\u0631 \u2014 tea");
    const LabelSettings settings
        = LabelSettings().copyWith({ .widthMm = 50, .heightMm = 50, .symbology = LabelSymbology::qr });
    const RenderedLabel label = renderLabel(settings, product(arabic, arabic));
    const std::optional<testing::Decoded> decoded = zxingDecode(label.bitmap);
    ASSERT_TRUE(decoded);
    EXPECT_EQ(decoded->text, arabic);
    EXPECT_EQ(decoded->ecLevel, QStringLiteral("M"));
}

TEST(LabelRender, EveryPrintableAsciiCharacterSurvivesCode128)
{
    // All 95 values of code set B, and every digit pair of code set C.
    QString setB;
    // 32 to 126 are 95 characters, beginning with the space, which must not be trimmed on the way.
    for (char16_t c = 32; c <= 126; ++c) {
        setB.append(QChar(c));
    }
    QString setC;
    for (int pair = 0; pair < 100; ++pair) {
        // Padding to two digits gives 00 to 99, so each pair value occurs in a chunk.
        setC += QString::number(pair).rightJustified(2, QLatin1Char('0'));
    }
    // Chunks short enough for 2-dot modules on a 120 mm label.
    QStringList chunks;
    // Start, 32 characters, check and stop are 34 × 11 + 13 = 387 modules, or 774 dots at 2 dots
    // each, which fits the 960 dots of 120 mm.
    for (qsizetype at = 0; at < setB.size(); at += 32) {
        chunks.append(setB.mid(at, 32));
    }
    // 64 digits are 32 pairs and need the same width. The chunk size has to be even, or the pairs
    // would be split differently from how they were built.
    for (qsizetype at = 0; at < setC.size(); at += 64) {
        chunks.append(setC.mid(at, 64));
    }
    for (const QString& text : chunks) {
        SCOPED_TRACE(text.toStdString());
        // Name, price and digits are off, so nothing but the barcode competes for the 30 mm of
        // height.
        const LabelSettings settings = LabelSettings().copyWith({ .widthMm = 120,
            .heightMm = 30,
            .content = LabelContent { false, false, true },
            .symbology = LabelSymbology::code128,
            .design = LabelDesign::barcodeOnly,
            .showDigits = false });
        const RenderedLabel label = renderLabel(settings, product(text));
        ASSERT_FALSE(label.barcodeDropped);
        const std::optional<testing::Decoded> decoded = zxingDecode(label.bitmap);
        ASSERT_TRUE(decoded);
        EXPECT_EQ(decoded->text, text);
    }
}

TEST(LabelRender, BarsAreWholeModulesAfterTheThreshold)
{
    const LabelSettings settings = LabelSettings().copyWith({ .widthMm = 40, .heightMm = 30 });
    const LabelPlan plan = planLabel(settings, product(kEan));
    const RenderedLabel label = renderPlan(plan);
    ASSERT_TRUE(plan.barcode);
    const BarcodeBox& box = *plan.barcode;
    // Top, middle and last row of the bars, so that a bar that is cut short or frayed at an end is
    // noticed too.
    for (int y : { box.y, box.y + box.height / 2, box.y + box.height - 1 }) {
        for (int x = box.x; x < box.x + box.width; ++x) {
            // The integer division maps each dot to its module: at 2 dots per module, offsets 0
            // and 1 belong to module 0, offsets 2 and 3 to module 1. A bar widened or thinned by a
            // single dot fails.
            EXPECT_EQ(label.bitmap.pixel(x, y), box.modules[static_cast<size_t>((x - box.x) / box.moduleDots)])
                << x << "," << y;
        }
    }
    // The quiet zones left and right of the bars stay white.
    const QRect quiet(box.x - 9 * box.moduleDots, box.y, 9 * box.moduleDots, box.height);
    EXPECT_TRUE(inkOf(label.bitmap, quiet).isNull());
    // Moving the area by its own width and that of the bars places it directly to the right of the
    // last module.
    EXPECT_TRUE(inkOf(label.bitmap, quiet.translated(box.width + 9 * box.moduleDots, 0)).isNull());
}

TEST(LabelRender, AnEmptyLabelIsWhiteAndABorderOnlyItsFrame)
{
    // No name, price or code at all. A missing code is not a dropped barcode, so the flag must
    // stay false.
    const LabelData nothing { QString(), std::nullopt, std::nullopt, QString(), std::nullopt, std::nullopt };
    const RenderedLabel blank = renderLabel(LabelSettings(), nothing);
    EXPECT_EQ(blank.bitmap, MonoBitmap::blank(320, 240));
    EXPECT_FALSE(blank.barcodeDropped);

    const RenderedLabel framed = renderLabel(LabelSettings().copyWith({ .border = true }), nothing);
    MonoBitmap frame = MonoBitmap::blank(320, 240);
    // The expected frame comes from the same function, so this shows that the renderer adds
    // nothing else, not what the frame looks like.
    stampFrame(frame.bytes, frame.stride(), 320, 240);
    EXPECT_EQ(framed.bitmap, frame);
}

TEST(LabelRender, RowsOfAnOddWidthKeepTheirPaddingClear)
{
    // 40.125 mm are 321 dots, one more than fits 40 bytes.
    const LabelSettings settings = LabelSettings().copyWith({ .widthMm = 40.125, .border = true });
    const RenderedLabel label = renderLabel(settings, product(kEan));
    ASSERT_EQ(label.bitmap.width, 321);
    EXPECT_EQ(label.bitmap.stride(), 41);
    for (int y = 0; y < label.bitmap.height; ++y) {
        // Byte 40 holds only dot 320, in its highest bit. The other seven bits are padding and
        // have to be 0, or two equal labels could differ in their bytes.
        EXPECT_EQ(static_cast<uchar>(label.bitmap.bytes[y * 41 + 40]) & 0x7F, 0) << y;
    }
    EXPECT_TRUE(label.bitmap.pixel(317, 100)) << "the frame's right edge";
}

TEST(LabelRender, LongTextsStayInsideTheirBoxes)
{
    LabelData data
        = product(kEan, QStringLiteral("An extremely long product name that cannot fit in two lines at all"));
    data.price = QStringLiteral("1,234,567,890,123,456 IQD per kilogram");
    const LabelSettings settings = LabelSettings().copyWith({ .widthMm = 40, .heightMm = 30 });
    const LabelPlan plan = planLabel(settings, data);
    ASSERT_TRUE(plan.barcode);
    const RenderedLabel label = renderPlan(plan);
    for (const TextBox& box : plan.texts) {
        SCOPED_TRACE(box.text.toStdString());
        // The area spans the full width of the label, not just the box, so ink that leaves the box
        // to the left or right is found.
        const QRect row(0, box.y, label.bitmap.width, box.lines * box.size);
        const QRect ink = inkOf(label.bitmap, row.intersected(QRect(0, 0, label.bitmap.width, plan.barcode->y)));
        if (ink.isNull()) {
            continue;
        }
        // One dot of tolerance on the left; on the right the limit is the first column after the
        // box.
        EXPECT_GE(ink.left(), box.x - 1);
        EXPECT_LE(ink.right(), box.x + box.width);
    }
    printing::testing::savePrintImage(testing::imageOfBitmap(label.bitmap, 0), QStringLiteral("label-long-texts"));
}

TEST(LabelRender, ArabicTextsAreDrawnAndLabelsAreReproducible)
{
    const LabelSettings settings = LabelSettings().copyWith({ .widthMm = 50, .heightMm = 30 });
    const LabelData arabic = product(kEan, QStringLiteral("\u0634\u0627\u064A \u0623\u062D\u0645\u0631"));
    const RenderedLabel first = renderLabel(settings, arabic);
    // Two runs with the same input must agree in every dot, since fonts or smoothing that vary
    // would make jobs differ from print to print.
    EXPECT_EQ(renderLabel(settings, arabic), first);
    const LabelPlan plan = planLabel(settings, arabic);
    const TextBox& name = plan.texts.front();
    ASSERT_EQ(name.id, TextId::name);
    // Shows that there is ink in the first line of the name, but not that the glyphs are the right
    // ones; the comparison with another name below adds that the text affects the picture.
    EXPECT_FALSE(inkOf(first.bitmap, QRect(name.x, name.y, name.width, name.size)).isNull());
    EXPECT_NE(first, renderLabel(settings, product(kEan, QStringLiteral("Red tea"))));
    printing::testing::savePrintImage(testing::imageOfBitmap(first.bitmap, 0), QStringLiteral("label-arabic"));
}

} // namespace
} // namespace label_render_test
} // namespace tarlex::labels
