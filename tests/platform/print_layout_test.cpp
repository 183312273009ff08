/*
 * Checks the path from page geometry to printed pixels. A PageSpec gives the paper's size and
 * resolution, a PrintTheme built on it settles fonts, direction and alignment, blocks lay
 * themselves out into atoms with a height, and paginate distributes those atoms over pages.
 * PrintLayout joins these steps and renders a page as an image. Pure calculations are compared as
 * numbers, while placement is judged by the bounding box of the ink in a rendered image, so the
 * tests depend little on exact glyph shapes.
 */
#include "platform/printing/print_layout.h"

#include "platform/printing/print_theme.h"
#include "print_test_support.h"

#include <QGlyphRun>
#include <QRawFont>
#include <QSet>
#include <QTextLayout>

#include <gtest/gtest.h>

namespace tarlex::printing {
namespace print_layout_test {
namespace {

using testing::inkBounds;
using testing::renderAtoms;

const QString kArabic = QStringLiteral("شاي بالحليب");

// The marks a document sets in its texts (the money format's right-to-left marks around an Iraqi
// dinar amount, a date's left-to-right mark, figures isolated inside a right-to-left line, the
// minus sign) are drawn by the fonts compiled in, in both directions: the printer's page is the
// same on every machine, and the preview looks up no system face for them.
TEST(PrintFontsTest, DocumentMarksAreDrawnByTheFontsCompiledIn)
{
    // The complete set of families a glyph may come from; a run in another family means that the
    // text fell through to a font of the machine.
    const QSet<QString> ours { QStringLiteral("IBM Plex Sans"), QStringLiteral("IBM Plex Sans Arabic"),
        QStringLiteral("IBM Plex Mono"), QStringLiteral("Noto Sans"), QStringLiteral("Symbola") };
    const QStringList texts {
        // A product's or a customer's name with an emoji: drawn, not an empty box.
        QStringLiteral("Pizza \U0001F355 ") + kArabic,
        QChar(0x200F) + QStringLiteral("25,000\u00A0\u062F.\u0639.") + QChar(0x200F),
        QChar(0x200E) + QStringLiteral("2026.12.30 22:53"),
        kArabic + QStringLiteral(" \u2066") + QChar(0x2212) + QStringLiteral("3\u2069"),
        QStringLiteral("Tee \u2068") + kArabic + QStringLiteral("\u2069"),
    };
    for (const bool rtl : { true, false }) {
        const PrintTheme theme(PageSpec::forPaper(PaperSize::roll80), rtl);
        for (const PrintTextStyle& style : { theme.style(), theme.style(2, 700),
                 theme.style(0, 400, PrintFont::numeric), theme.style(-1, 400, PrintFont::mono) }) {
            for (const QString& text : texts) {
                SCOPED_TRACE(text.toStdString());
                QTextLayout layout(text, style.font);
                layout.beginLayout();
                // Glyph runs are collected from the lines of the layout. Without a line the list
                // would be empty and the loop below would check nothing.
                layout.createLine();
                layout.endLayout();
                // Characters that the first font lacks come back as a run of their own with the
                // substitute's raw font, so looking at the family of each run reveals a fallback
                // for a single mark.
                for (const QGlyphRun& run : layout.glyphRuns())
                    EXPECT_TRUE(ours.contains(run.rawFont().familyName()))
                        << run.rawFont().familyName().toStdString() << " in " << style.font.toString().toStdString();
            }
        }
    }
}

TEST(PageSpecTest, EachPaperHasItsGeometry)
{
    struct Case {
        const char* name;
        PaperSize paper;
        int widthPx;
        // Empty for rolls, whose length follows the content; sheets have a fixed height.
        std::optional<int> heightPx;
        double contentWidthPx;
        double dpi;
        double basePt;
        double lineHeight;
        double basePx;
    };
    // At 203.2 dpi a millimetre is exactly 8 dots, so the 80 mm roll prints 72 mm as 576 dots, and
    // side insets of 3 mm leave 528. On A4, 210 mm at 200 dpi is 1653.54, rounded to 1654, and the
    // content width is taken from the rounded figure: 1654 less 36 mm (283.46) is 1370.54. Base
    // sizes are points turned into pixels: 10 pt × 203.2 / 72 = 28.22.
    const Case cases[] = {
        { "58 mm roll", PaperSize::roll58, 384, std::nullopt, 352, 203.2, 8.5, 1.35, 23.99 },
        { "80 mm roll", PaperSize::roll80, 576, std::nullopt, 528, 203.2, 10, 1.35, 28.22 },
        { "A4", PaperSize::a4, 1654, 2339, 1370.54, 200, 11, 1.45, 30.56 },
        { "A5", PaperSize::a5, 1165, 1654, 976.02, 200, 10.5, 1.45, 29.17 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const PageSpec spec = PageSpec::forPaper(c.paper);
        EXPECT_EQ(spec.paper, c.paper);
        EXPECT_EQ(spec.widthPx(), c.widthPx);
        EXPECT_EQ(spec.heightPx(), c.heightPx);
        EXPECT_NEAR(spec.contentWidthPx(), c.contentWidthPx, 0.01);
        EXPECT_NEAR(spec.dpi, c.dpi, 1e-9);
        EXPECT_EQ(spec.basePt, c.basePt);
        const PrintTheme theme(spec, false);
        EXPECT_EQ(theme.lineHeight(), c.lineHeight);
        EXPECT_NEAR(theme.style().pixelSize, c.basePx, 0.01);
    }
}

TEST(PageSpecTest, NarrowColumnAndOtherResolutions)
{
    // The default column is 120 mm wide and centred: A4 keeps 45 mm on both sides (210 - 90) and
    // A5 keeps 14 mm (148 - 28). A roll is narrower than that and stays as it was. Vertical insets
    // are not touched by the column.
    EXPECT_EQ(PageSpec::forPaper(PaperSize::roll80).withColumnMm(), PageSpec::forPaper(PaperSize::roll80));
    EXPECT_DOUBLE_EQ(PageSpec::forPaper(PaperSize::a4).withColumnMm().insets.horizontalMm, 45);
    EXPECT_DOUBLE_EQ(PageSpec::forPaper(PaperSize::a5).withColumnMm().insets.horizontalMm, 14);
    EXPECT_DOUBLE_EQ(PageSpec::forPaper(PaperSize::a4).withColumnMm().insets.verticalMm, 16);

    // A new resolution leaves the millimetres alone and changes only the dots: 101.6 dpi is 4 dots
    // per millimetre, so 72 mm is 288 pixels.
    const PageSpec preview = PageSpec::forPaper(PaperSize::roll80).withDpi(101.6);
    EXPECT_EQ(preview.printWidthMm, 72);
    EXPECT_EQ(preview.widthPx(), 288);
}

TEST(PrintDirectionTest, FirstStrongCharacterDecides)
{
    struct Case {
        const char* name;
        QString text;
        TextDirection expected;
    };
    // European digits decide nothing, so "123" takes the fallback, but the multiplication sign
    // counts as a left-to-right character and settles "123×". Direction marks count like letters,
    // which lets a text force its direction before a digit.
    const Case cases[] = {
        { "digits then multiplication sign", QStringLiteral("123×"), TextDirection::ltr },
        { "digits alone fall back", QStringLiteral("123"), TextDirection::rtl },
        { "Arabic letter", QStringLiteral("12 شاي"), TextDirection::rtl },
        { "Latin word", QStringLiteral("Pizza شاي"), TextDirection::ltr },
        { "right-to-left mark", QStringLiteral("\u200F5"), TextDirection::rtl },
        { "left-to-right mark", QStringLiteral("\u200E٥"), TextDirection::ltr },
        { "Arabic letter mark counts here", QStringLiteral("\u061C1"), TextDirection::rtl },
        { "Greek", QStringLiteral("Ωμέγα"), TextDirection::ltr },
        { "emoji is skipped", QStringLiteral("\U0001F355 Pizza"), TextDirection::ltr },
        { "empty", QString(), TextDirection::rtl },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The fallback is right to left, so a left-to-right result can only come from a character
        // in the text.
        EXPECT_EQ(autoDirection(c.text, TextDirection::rtl), c.expected);
    }
    // hasRtlLetter asks a narrower question than autoDirection: the Arabic letter mark U+061C
    // gives a direction but is no letter, so an amount in Latin script stays Latin despite it.
    // Presentation forms such as U+FEFB do count as letters.
    EXPECT_FALSE(hasRtlLetter(QStringLiteral("\u061C-1,500 IQD")));
    EXPECT_TRUE(hasRtlLetter(QStringLiteral("-1,500 د.ع")));
    EXPECT_TRUE(hasRtlLetter(QStringLiteral("\uFEFB")));
}

TEST(PrintDirectionTest, SignedAmountsLoseTheirMarksOnlyInLatinScript)
{
    const PrintTheme theme(PageSpec::forPaper(PaperSize::roll80), true);
    // Two marks with opposite directions lead the amount. Left in place, the first one would make
    // the paragraph right to left, so both are removed when the amount has no right-to-left
    // letter.
    const QString latin = QStringLiteral("\u200F\u200E-1,500\u00A0IQD");
    EXPECT_EQ(theme.prepare(PDir::signedMoney, latin), QStringLiteral("-1,500\u00A0IQD"));
    EXPECT_EQ(theme.resolve(PDir::signedMoney, latin), TextDirection::ltr);
    // The currency sign is in Arabic letters here, so the text keeps its marks and is set right to
    // left.
    const QString arabic = QStringLiteral("\u200F\u200E-1,500\u00A0د.ع");
    EXPECT_EQ(theme.prepare(PDir::signedMoney, arabic), arabic);
    EXPECT_EQ(theme.resolve(PDir::signedMoney, arabic), TextDirection::rtl);
    // The stripping belongs to signedMoney; other directions get their text back untouched.
    EXPECT_EQ(theme.prepare(PDir::auto_, latin), latin);

    // doc ignores the text and follows the document, ltr ignores both, and auto_ reads the text
    // and turns to the document's direction when nothing in it is strong.
    EXPECT_EQ(theme.resolve(PDir::doc, QStringLiteral("abc")), TextDirection::rtl);
    EXPECT_EQ(theme.resolve(PDir::ltr, kArabic), TextDirection::ltr);
    EXPECT_EQ(theme.resolve(PDir::auto_, QStringLiteral("42")), TextDirection::rtl);
}

// A block's start and end refer to the document, while ParagraphAlign refers to the direction of
// the paragraph itself. When the two directions differ, the sides swap: the start of an Arabic
// document is the right edge, which is the end of a Latin paragraph. Center is the same in both.
TEST(PrintDirectionTest, StartAndEndAreTheDocumentsSides)
{
    const PrintTheme rtl(PageSpec::forPaper(PaperSize::roll80), true);
    EXPECT_EQ(rtl.textAlignFor(PAlign::start, TextDirection::rtl), ParagraphAlign::start);
    EXPECT_EQ(rtl.textAlignFor(PAlign::start, TextDirection::ltr), ParagraphAlign::end);
    EXPECT_EQ(rtl.textAlignFor(PAlign::end, TextDirection::ltr), ParagraphAlign::start);
    EXPECT_EQ(rtl.textAlignFor(PAlign::center, TextDirection::ltr), ParagraphAlign::center);
    const PrintTheme ltr(PageSpec::forPaper(PaperSize::roll80), false);
    EXPECT_EQ(ltr.textAlignFor(PAlign::end, TextDirection::ltr), ParagraphAlign::end);
    EXPECT_EQ(ltr.textAlignFor(PAlign::end, TextDirection::rtl), ParagraphAlign::start);
}

TEST(PrintBlocksTest, BlankTextTakesNoRoomAndThinRulesOneDot)
{
    PrintTheme theme(PageSpec::forPaper(PaperSize::roll80), false);
    // Blank text gives no atom at all, not one of zero height, so an empty optional field leaves
    // no gap in the document.
    EXPECT_TRUE(PText(QStringLiteral("   ")).layout(theme, 528).empty());
    EXPECT_TRUE(PText(QString()).layout(theme, 528).empty());

    // A rule of 0.05 mm is 0.4 dots at this resolution and could disappear, so it is raised to one
    // full dot. With 1 mm of space above and below, the atom is 8 + 1 + 8 = 17 dots high.
    const auto thin = PDivider(false, 0.05, 1).layout(theme, 528);
    ASSERT_EQ(thin.size(), 1U);
    EXPECT_NEAR(thin[0].height, 2 * theme.mm(1) + 1, 1e-9);
    const QImage image = renderAtoms(thin, 528);
    const QRect ink = inkBounds(image);
    EXPECT_EQ(ink.height(), 1);
    EXPECT_EQ(ink.left(), 0);
    EXPECT_EQ(ink.right(), 527);
}

TEST(PrintBlocksTest, LatinWordInArabicDocumentSitsAtTheStartSide)
{
    PrintTheme theme(PageSpec::forPaper(PaperSize::roll80), true);
    // The word itself runs left to right, yet it must stand at the document's start, the right
    // edge. Ink beginning past the middle and reaching within 6 dots of the right edge shows that
    // the alignment was swapped.
    const auto atoms
        = PText(QStringLiteral("Pizza"), PAlign::start, 0, 400, PrintFont::text, PDir::auto_).layout(theme, 528);
    ASSERT_EQ(atoms.size(), 1U);
    const QRect ink = inkBounds(renderAtoms(atoms, 528));
    EXPECT_GT(ink.left(), 528 / 2);
    EXPECT_GE(ink.right(), 528 - 6);

    PrintTheme ltrTheme(PageSpec::forPaper(PaperSize::roll80), false);
    // The mirrored case: an Arabic text at the end of a left-to-right document also belongs on the
    // right.
    const QRect arabicInk = inkBounds(
        renderAtoms(PText(kArabic, PAlign::end, 0, 400, PrintFont::text, PDir::auto_).layout(ltrTheme, 528), 528));
    EXPECT_GE(arabicInk.right(), 528 - 6);
}

TEST(PrintBlocksTest, PairStacksWhenLabelAndValueDoNotFit)
{
    PrintTheme theme(PageSpec::forPaper(PaperSize::roll58), false);
    const double width = 352;
    const auto one = PPair(QStringLiteral("Total"), QStringLiteral("1,500 IQD"), PValue::money).layout(theme, width);
    const double lineHeight = theme.style().pixelSize * theme.lineHeight();
    ASSERT_EQ(one.size(), 1U);
    EXPECT_NEAR(one[0].height, lineHeight, 1);

    // Label and value together are wider than 352 dots, so the value moves to a second line. The
    // pair remains one atom, which keeps a page break from separating label and value.
    const auto stacked
        = PPair(QStringLiteral("Paid by customer card"), QStringLiteral("1,234,567,890 IQD"), PValue::money)
              .layout(theme, width);
    ASSERT_EQ(stacked.size(), 1U);
    EXPECT_NEAR(stacked[0].height, 2 * lineHeight, 1);
    const QImage image = renderAtoms(stacked, static_cast<int>(width));
    testing::savePrintImage(image, QStringLiteral("pair_stacked_58"));
    // The measured area begins at the second line, so the label's ink above it cannot pass for the
    // value's.
    const QRect valueInk = inkBounds(image, QRect(0, static_cast<int>(lineHeight), static_cast<int>(width), 999));
    EXPECT_GE(valueInk.right(), width - 4); // the value on the end side
    EXPECT_GT(valueInk.left(), width / 3);

    // In a right-to-left document the label is on the right and the value on the left.
    PrintTheme rtl(PageSpec::forPaper(PaperSize::roll58), true);
    const QImage rtlImage
        = renderAtoms(PPair(QStringLiteral("المجموع"), QStringLiteral("1,500"), PValue::money).layout(rtl, width),
            static_cast<int>(width));
    const QRect leftHalf = inkBounds(rtlImage, QRect(0, 0, static_cast<int>(width) / 2, rtlImage.height()));
    const QRect rightHalf
        = inkBounds(rtlImage, QRect(static_cast<int>(width) / 2, 0, static_cast<int>(width) / 2, rtlImage.height()));
    EXPECT_LE(leftHalf.left(), 4);
    EXPECT_GE(rightHalf.right(), width - 4);
}

// A text cell that follows the document's direction.
PCell cell(const QString& text)
{
    return PCell { text, {}, PDir::doc, false, PrintFont::text };
}

// An amount is set left to right in the numeric font whatever the document's direction, so digits
// and sign keep their order.
PCell amount(const QString& text)
{
    return PCell { text, {}, PDir::ltr, true, PrintFont::numeric };
}

TEST(PrintTableTest, ColumnWidthsShareTheWidth)
{
    PrintTheme theme(PageSpec::forPaper(PaperSize::roll80), false);
    const double width = 528;
    // Four columns have three gaps of 1.5 mm (12 dots), so 528 - 36 = 492 dots are left for the
    // columns.
    const double gaps = 3 * theme.mm(1.5);
    const double available = width - gaps;

    PTable items;
    // The leading true marks the flex column, which takes what the other columns leave over.
    items.columns = { { true, 0, PAlign::start }, { false, 0, PAlign::center }, { false, 0, PAlign::end },
        { false, 0, PAlign::end } };
    items.header = { cell(QStringLiteral("Item")), cell(QStringLiteral("Qty")), cell(QStringLiteral("Price")),
        cell(QStringLiteral("Total")) };
    items.rows = {
        { PCell { QStringLiteral("A very long product name that must wrap inside its column"), {}, PDir::auto_, false },
            amount(QStringLiteral("2")), amount(QStringLiteral("1,500")), amount(QStringLiteral("3,000")) }
    };
    const std::vector<double> w = items.columnWidths(theme, width);
    // The widths must use up the available space exactly; gaps are not part of them. The flex
    // column gets more than a third here because the short amounts need little room.
    ASSERT_EQ(w.size(), 4U);
    EXPECT_NEAR(w[0] + w[1] + w[2] + w[3], available, 1e-6);
    EXPECT_GT(w[0], available / 3);
    const auto atoms = items.layout(theme, width);
    ASSERT_EQ(atoms.size(), 2U);
    // The header is an atom marked keep, and the row points back to a header atom through repeat.
    // Pagination relies on these two to hold the header with its first row and to print it again
    // on the next page.
    EXPECT_TRUE(atoms[0].keep);
    EXPECT_EQ(atoms[1].repeat.get() != nullptr, true);
    EXPECT_GT(atoms[1].height, 2 * theme.style().pixelSize * theme.lineHeight()); // the name wrapped

    // Amounts wider than two thirds are scaled down; the flex column keeps a third.
    PTable wide = items;
    wide.rows = { { cell(QStringLiteral("x")), amount(QStringLiteral("1,000,000,000,000")),
        amount(QStringLiteral("2,000,000,000,000")), amount(QStringLiteral("3,000,000,000,000")) } };
    const std::vector<double> scaled = wide.columnWidths(theme, width);
    // Of the 492 dots the product column holds 164, and the three amount columns share the
    // remaining 328, however long their numbers are.
    EXPECT_NEAR(scaled[0], available / 3, 1e-6);
    EXPECT_NEAR(scaled[1] + scaled[2] + scaled[3], available * 2 / 3, 1e-6);

    // Without a flex column the last column takes the slack.
    PTable fixed;
    fixed.columns = { { false, 0.2, PAlign::start }, { false, 0, PAlign::end } };
    fixed.header = { cell(QStringLiteral("A")), cell(QStringLiteral("B")) };
    const std::vector<double> slack = fixed.columnWidths(theme, width);
    // Two columns have one gap, so 516 dots are available. The first column asks for the fraction
    // 0.2 and gets 103.2; the last one stretches over the remaining 412.8 instead of leaving the
    // table short.
    const double twoAvailable = width - theme.mm(1.5);
    EXPECT_NEAR(slack[0], 0.2 * twoAvailable, 1e-6);
    EXPECT_NEAR(slack[0] + slack[1], twoAvailable, 1e-6);
}

// An atom that draws nothing: the pagination test compares heights only, so no theme or font is
// needed.
PrintAtom plain(double height, bool keep = false, std::shared_ptr<const PrintAtom> repeat = nullptr)
{
    return PrintAtom { height, [](QPainter&, QPointF) {}, std::move(repeat), keep };
}

TEST(PaginateTest, HeadersRepeatAndNeverEndAPage)
{
    auto header = std::make_shared<const PrintAtom>(plain(10, true));
    struct Case {
        const char* name;
        std::vector<PrintAtom> atoms;
        std::vector<std::vector<double>> pages;
    };
    // The page height is 100. In the first case 50 + 10 + 20 + 20 fills it exactly, which still
    // fits, and the third row opens a new page below a repeated header. In the second, the header
    // would fit (85 + 10) but its row would not, so the header moves along; it then appears once
    // on the new page, not once moved and once repeated. An atom taller than a page is neither
    // split nor dropped.
    const Case cases[] = {
        { "rows spill onto a second page under a repeated header",
            { plain(50), *header, plain(20, false, header), plain(20, false, header), plain(20, false, header) },
            { { 50, 10, 20, 20 }, { 10, 20 } } },
        { "a header at the bottom moves with its first row", { plain(85), *header, plain(20, false, header) },
            { { 85 }, { 10, 20 } } },
        { "an oversized atom has a page of its own", { plain(30), plain(150), plain(10) },
            { { 30 }, { 150 }, { 10 } } },
        { "a first oversized atom does not leave an empty page", { plain(150), plain(10) }, { { 150 }, { 10 } } },
        { "nothing gives one empty page", {}, { {} } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto pages = paginate(c.atoms, 100);
        // Reducing pages to lists of heights makes them comparable, since an atom's paint function
        // cannot be compared.
        std::vector<std::vector<double>> heights;
        for (const auto& page : pages) {
            heights.emplace_back();
            for (const PrintAtom& atom : page)
                heights.back().push_back(atom.height);
        }
        EXPECT_EQ(heights, c.pages);
    }
}

TEST(PrintLayoutTest, RollIsOnePageAsTallAsItsContent)
{
    const PageSpec spec = PageSpec::forPaper(PaperSize::roll80);
    PrintBlocks blocks { block<PGap>(10), block<PText>(QStringLiteral("Hello")), block<PGap>(5.5) };
    PrintLayout layout = PrintLayout::of(blocks, spec, false);
    ASSERT_EQ(layout.pages().size(), 1U);
    double sum = 0;
    for (const PrintAtom& atom : layout.pages()[0])
        sum += atom.height;
    // The roll's height is the sum of the atoms plus 4 mm above and below, rounded up so that a
    // fraction of a dot cannot cut off the last row.
    EXPECT_EQ(layout.heightPx(), static_cast<int>(std::ceil(sum + 2 * spec.mm(4))));
    const QImage page = layout.renderPage(0);
    EXPECT_EQ(page.width(), 576);
    EXPECT_EQ(page.height(), layout.heightPx());
    const QRect ink = inkBounds(page);
    // Ink may start only after the side inset of 3 mm (24 dots) and, from the top, after the 4 mm
    // inset and the 10 mm gap block (112 dots).
    EXPECT_GE(ink.left(), static_cast<int>(spec.mm(3)));
    EXPECT_GE(ink.top(), static_cast<int>(spec.mm(4) + spec.mm(10)));
    // The theme holds the paragraphs laid out for the document, and dispose() lets go of them; the
    // count of zero shows that none is left behind.
    layout.dispose();
    EXPECT_EQ(layout.theme().paragraphCount(), 0);
}

TEST(PrintLayoutTest, RulerCoversTheWholeRollWidth)
{
    const PageSpec spec = PageSpec::forPaper(PaperSize::roll58);
    PrintLayout layout = PrintLayout::of({ block<PRuler>() }, spec, false);
    const QImage page = layout.renderPage(0);
    testing::savePrintImage(page, QStringLiteral("ruler_58"));
    // Unlike other content, the ruler ignores the side insets. It shows the printable width, so
    // its ink has to reach the outermost dots of the 384.
    const QRect ink = inkBounds(page);
    EXPECT_LE(ink.left(), 1);
    EXPECT_GE(ink.right(), 380); // the 48 mm tick at 384 px falls on the last dot columns
    // Labels 0 … 40, each of them laid out.
    EXPECT_EQ(layout.theme().paragraphCount(), 5);
}

TEST(PrintLogoTest, LogoIsScaledIntoItsBox)
{
    QImage source(300, 300, QImage::Format_RGBA8888);
    source.fill(QColor(100, 100, 100));
    const PageSpec roll = PageSpec::forPaper(PaperSize::roll80);
    // The last argument asks for pure black and white, as a thermal head needs. The even grey
    // source makes the conversion visible: a pixel that was merely scaled would still be grey.
    const auto logo = preparePrintLogo(source, roll, true);
    ASSERT_TRUE(logo);
    EXPECT_EQ(logo->image.size(), QSize(160, 160)); // 20 mm at 203.2 dpi
    EXPECT_NEAR(logo->widthMm, 20, 1e-9);
    // Samples the middle row; after the conversion a pixel is either opaque black or opaque white.
    for (int x = 0; x < 160; x += 7) {
        const QRgb px = logo->image.pixel(x, 80);
        EXPECT_TRUE(px == qRgba(0, 0, 0, 255) || px == qRgba(255, 255, 255, 255)) << x;
    }
    // On the 58 mm roll the width is the limit: 36 mm is 288 dots, and the 4:1 shape of the source
    // gives a height of 72.
    const auto narrow
        = preparePrintLogo(QImage(400, 100, QImage::Format_RGBA8888), PageSpec::forPaper(PaperSize::roll58), false);
    ASSERT_TRUE(narrow);
    EXPECT_EQ(narrow->image.size(), QSize(288, 72)); // 36 mm wide at 203.2 dpi
    // A null image gives no logo instead of an empty one, so callers have to test the result
    // before using it.
    EXPECT_FALSE(preparePrintLogo(QImage(), roll, true));

    // Laid out at its own resolution it is copied dot for dot and centred; a preview at
    // another resolution scales it.
    PrintTheme theme(roll, false);
    const auto atoms = PLogo(*logo).layout(theme, 528);
    ASSERT_EQ(atoms.size(), 1U);
    // The atom is the logo plus 1.5 mm of space: 160 + 12 = 172 dots.
    EXPECT_NEAR(atoms[0].height, 160 + theme.mm(1.5), 1e-6);
    const QRect ink = inkBounds(renderAtoms(atoms, 528));
    EXPECT_NEAR(ink.center().x(), 528 / 2, 2);
    PrintTheme preview(roll.withDpi(101.6), false);
    // At half the resolution the same 20 mm are 80 pixels and the space is 6, so the size comes
    // from the logo's millimetres and not from its pixel count.
    EXPECT_NEAR(PLogo(*logo).layout(preview, 264)[0].height, 80 + preview.mm(1.5), 1e-6);
    // A logo with a side of zero millimetres yields no atom, even though its image is valid.
    EXPECT_TRUE(PLogo(PrintLogo { source, 0, 10 }).layout(theme, 528).empty());
}

} // namespace
} // namespace print_layout_test
} // namespace tarlex::printing
