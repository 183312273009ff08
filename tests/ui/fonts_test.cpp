#include "ui/controls/fitted_name.h"
#include "ui/controls/money_text.h"
#include "ui/fonts.h"
#include "ui/icons.h"
#include "ui/text_direction.h"
#include "ui/typography.h"

#include <QGlyphRun>
#include <QRawFont>
#include <QSet>
#include <QTextLayout>

#include <gtest/gtest.h>

#include <cmath>

namespace fonts_test {

namespace {

using namespace tarlex;

// The family of the face that draws the character at `index` of `text` set in `font`.
QString faceDrawing(const QFont& font, const QString& text, int index)
{
    QTextLayout layout(text, font);
    layout.beginLayout();
    layout.createLine();
    layout.endLayout();
    const QList<QGlyphRun> runs = layout.glyphRuns(index, 1);
    return runs.isEmpty() ? QString() : runs.front().rawFont().familyName();
}

// An icon glyph beside a label in a text font (a chevron on a button, the till's cart before "Try the
// till") is drawn by the icon face itself, in either script's leading face and at any weight,
// and the label by the text face; Qt does not look through the system's faces for it.
TEST(IconGlyphs, AGlyphInATextFontIsDrawnByTheIconFace)
{
    ui::registerTarlexFonts();
    const ui::TarlexTextTheme latin = ui::tarlexTextTheme(Qt::black, false);
    const ui::TarlexTextTheme arabic = ui::tarlexTextTheme(Qt::black, true);
    const struct {
        const char* what;
        QFont font;
        QString label;
    } cases[] = {
        { "Latin body", latin.bodyMedium.font(), QStringLiteral("Try the till") },
        { "Latin title, semi-bold", latin.titleMedium.withWeight(600).font(), QStringLiteral("Dezember") },
        { "Arabic body", arabic.bodyMedium.font(), QStringLiteral("جرّب نقطة البيع") },
        { "Arabic label, semi-bold", arabic.labelLarge.font(), QStringLiteral("Hêvîk") },
    };
    for (const auto& one : cases) {
        SCOPED_TRACE(one.what);
        const QFont font = ui::withIconGlyphs(one.font);
        const QString text = ui::iconText(ui::icons::chevronRight.codePoint) + QStringLiteral("  ") + one.label;
        EXPECT_EQ(faceDrawing(font, text, 0), ui::qtFamilyName(ui::kFamilyIcons));
        EXPECT_EQ(faceDrawing(font, text, int(text.size()) - 1), faceDrawing(one.font, one.label, 0));
    }
}

// The families of the faces that draw `text` set in `font`, each once.
QSet<QString> facesDrawing(const QFont& font, const QString& text, Qt::LayoutDirection direction)
{
    QTextLayout layout(text, font);
    QTextOption option;
    option.setTextDirection(direction);
    layout.setTextOption(option);
    layout.beginLayout();
    layout.createLine();
    layout.endLayout();
    QSet<QString> families;
    for (const QGlyphRun& run : layout.glyphRuns())
        families.insert(run.rawFont().familyName());
    return families;
}

// The marks the screens and documents set around their words and figures: figures kept left to
// right inside a right-to-left line, a name kept in its own direction, the money format's marks
// (the Iraqi dinar's right-to-left marks), a date's left-to-right mark, the minus sign and the
// word joiner. Every language's text fonts draw them from the fonts compiled in, never from the
// system's: what the system has differs between machines, and each
// face looked up there is milliseconds on the interface thread the first time a font meets it.
TEST(MarkGlyphs, MarkedTextsAreDrawnByTheFontsCompiledIn)
{
    ui::registerTarlexFonts();
    const QSet<QString> ours { ui::qtFamilyName(ui::kFamilySans), ui::qtFamilyName(ui::kFamilyArabic),
        ui::qtFamilyName(ui::kFamilyMono), QStringLiteral("IBM Plex Sans Arabic"), QStringLiteral("Noto Sans") };
    const QString minus = QString(QChar(0x2212)) + QStringLiteral("1,250");
    const QStringList languages { QStringLiteral("ar"), QStringLiteral("ckb"), QStringLiteral("kmr"),
        QStringLiteral("en"), QStringLiteral("de") };
    for (const QString& language : languages) {
        SCOPED_TRACE(language.toStdString());
        const bool rtl = language == u"ar" || language == u"ckb";
        const Qt::LayoutDirection direction = rtl ? Qt::RightToLeft : Qt::LeftToRight;
        const QString word = rtl ? QStringLiteral("المجموع") : QStringLiteral("Summe");
        const QStringList texts {
            word + u' ' + ui::ltrIsolated(QStringLiteral("12/30")),
            word + u' ' + ui::ownDirectionIsolated(QStringLiteral("Hêvîk")),
            word + u' ' + ui::ownDirectionIsolated(QStringLiteral("أحمد")),
            word + u' ' + ui::defaultMoneyFormatIn(language, -1'975'000, QStringLiteral("IQD"), true),
            word + u' ' + ui::defaultMoneyFormatIn(language, 1'250, QStringLiteral("USD")),
            word + u' ' + QChar(0x200E) + QStringLiteral("2026.12.30 22:53"),
            word + u' ' + minus + QChar(0x2060) + QStringLiteral("kg"),
        };
        const ui::TarlexTextTheme text = ui::tarlexTextTheme(Qt::black, rtl);
        const QList<QFont> screenFonts { text.bodyMedium.font(), text.labelLarge.font(),
            text.titleMedium.withWeight(600).font(), text.bodySmall.font() };
        for (const QString& shown : texts) {
            SCOPED_TRACE(shown.toStdString());
            for (const QFont& font : screenFonts) {
                for (const QString& family : facesDrawing(font, shown, direction))
                    EXPECT_TRUE(ours.contains(family))
                        << family.toStdString() << " in " << font.toString().toStdString();
            }
        }
    }
}

// Emoji and other pictographs in a name or a note are drawn by the symbols' face compiled in, in
// every language's text fonts: the text faces have none of them, and without a face of our own
// they were empty boxes (or whatever face the machine happened to have).
TEST(SymbolGlyphs, EmojiInANameAreDrawnByTheFaceCompiledIn)
{
    ui::registerTarlexFonts();
    const QStringList names { QStringLiteral("Pizza \U0001F355"), QStringLiteral("\u2615 Kaffee"),
        QStringLiteral("شاي \U0001F375"), QStringLiteral("\u2B50 \u2764 Hêvî") };
    for (const bool rtl : { true, false }) {
        const ui::TarlexTextTheme text = ui::tarlexTextTheme(Qt::black, rtl);
        for (const QFont& font : { text.bodyMedium.font(), text.titleMedium.withWeight(600).font() }) {
            for (const QString& name : names) {
                SCOPED_TRACE(name.toStdString());
                QTextLayout layout(name, font);
                layout.beginLayout();
                layout.createLine();
                layout.endLayout();
                bool symbols = false;
                for (const QGlyphRun& run : layout.glyphRuns()) {
                    const QString family = run.rawFont().familyName();
                    EXPECT_NE(family, QString()) << font.toString().toStdString();
                    if (family == ui::kSymbolsFamily) {
                        symbols = true;
                        for (const quint32 glyph : run.glyphIndexes())
                            EXPECT_NE(glyph, 0u) << "no glyph in the symbols' face";
                    }
                }
                EXPECT_TRUE(symbols) << "the pictograph is not drawn by the symbols' face";
            }
        }
    }
}

// The symbols the screens set beside their labels (the carets of a chip or a section that opens,
// the cross that removes, the warning, check, sparkle and lock signs, the printer, the menu's
// vertical ellipsis, the dot after a name) are drawn by the icon face in either language's text font, the label's
// letters by the text faces; a text without them is drawn as it is.
TEST(IconGlyphs, SymbolsBesideALabelAreDrawnByTheIconFace)
{
    ui::registerTarlexFonts();
    const QString icons = ui::qtFamilyName(ui::kFamilyIcons);
    const QStringList symbols { QStringLiteral("\u25BE"), QStringLiteral("\u25B4"), QStringLiteral("\u25C2"),
        QStringLiteral("\u25B8"), QStringLiteral("\u2715"), QStringLiteral("\u26A0"), QStringLiteral("\u2714"),
        QStringLiteral("\u2728"), QStringLiteral("\u2726"), QStringLiteral("\U0001F512"), QStringLiteral("\u2399"),
        QStringLiteral("\u22EE"), QStringLiteral("\u25CF"), QStringLiteral("\u26A0\uFE0F") };
    for (const bool rtl : { false, true }) {
        const ui::TarlexTextTheme text = ui::tarlexTextTheme(Qt::black, rtl);
        const QString label = rtl ? QStringLiteral("المزيد") : QStringLiteral("Mehr");
        for (const QFont& font : { text.labelSmall.font(), text.bodyMedium.font() }) {
            const QFont drawing = ui::withIconGlyphs(font);
            for (const QString& symbol : symbols) {
                SCOPED_TRACE(symbol.toStdString());
                const QString drawn = ui::withIconSymbols(label + u' ' + symbol);
                EXPECT_TRUE(drawn.startsWith(label + u' '));
                EXPECT_EQ(faceDrawing(drawing, drawn, int(drawn.size()) - 1), icons);
                EXPECT_EQ(faceDrawing(drawing, drawn, 0), faceDrawing(font, label, 0));
            }
        }
    }
    const QString plain = QStringLiteral("Summe \u2066") + QChar(0x2212) + QStringLiteral("3\u2069 \u00D7 2");
    EXPECT_EQ(ui::withIconSymbols(plain), plain);
}

// A fitted text takes one of a few sizes: never larger than its room asks (unless at its least
// size), one of the steps, and no more than a handful of sizes over every room a tile's stock
// line or a fitted figure meets.
TEST(FittedSizes, ComputedSizesFallOnAFewSteps)
{
    const QSet<int> steps { 8, 10, 12, 14, 16, 18, 20, 22, 24, 28, 32, 40, 48, 56, 64, 72, 80, 96 };
    for (const int natural : { 11, 13, 14, 16, 18, 24, 32, 40 }) {
        for (const int least : { 1, 7 }) {
            QSet<int> taken;
            for (double scale = 0.1; scale <= 1.0001; scale += 0.01) {
                const int size = ui::fittedPixelSize(natural, scale, least);
                taken.insert(size);
                EXPECT_LE(size, std::max<double>(least, std::floor(natural * scale + 1e-9)))
                    << natural << " px at " << scale;
                EXPECT_TRUE(size == natural || size == least || size < 8 || steps.contains(size))
                    << natural << " px at " << scale << " took " << size;
            }
            EXPECT_EQ(ui::fittedPixelSize(natural, 1.0, least), natural);
            if (least == 7) {
                EXPECT_LE(taken.size(), natural <= 14 ? 5 : 14) << natural << " px";
            }
        }
    }
    // The stock line of a tile: 13 px at most, 7 px at least.
    EXPECT_EQ(ui::fittedPixelSize(13, 12.6 / 13, 7), 12);
    EXPECT_EQ(ui::fittedPixelSize(13, 11.9 / 13, 7), 10);
    EXPECT_EQ(ui::fittedPixelSize(13, 8.9 / 13, 7), 8);
    EXPECT_EQ(ui::fittedPixelSize(13, 0.2, 7), 7);
    EXPECT_EQ(ui::fittingPixelSizes(16, 0.8), (QList<int> { 16, 14, 13 }));
    EXPECT_EQ(ui::fittingPixelSizes(18, 0.8), (QList<int> { 18, 16, 14 }));
}

// A name too wide for its room shrinks onto one of its steps, not onto any size between.
TEST(FittedSizes, AFittedNameTakesOneOfItsSteps)
{
    ui::registerTarlexFonts();
    const QFont font = ui::tarlexTextTheme(Qt::black, false).titleSmall.font();
    const QString name = QStringLiteral("Haushaltsreiniger");
    const QList<int> sizes = ui::fittingPixelSizes(font.pixelSize(), 0.8);
    const double natural = QFontMetricsF(font).horizontalAdvance(name);
    for (const double room : { 1.2, 0.97, 0.9, 0.85, 0.8, 0.5 }) {
        ui::FittedName label(name, font, 1);
        label.resize(int(natural * room), 40);
        EXPECT_TRUE(sizes.contains(label.font().pixelSize())) << room << " took " << label.font().pixelSize();
        const QFont fitted = ui::fontToFit(font, name, int(natural * room));
        EXPECT_TRUE(sizes.contains(fitted.pixelSize())) << room;
    }
}

// The same font asked for twice is one font object, whose engines its copies share; after the
// font cache was emptied a new one is made.
TEST(SharedFonts, TheSameFontIsOneObject)
{
    ui::registerTarlexFonts();
    const ui::TarlexTextTheme text = ui::tarlexTextTheme(Qt::black, false);
    const QFont first = text.bodyMedium.font();
    EXPECT_TRUE(first.isCopyOf(text.bodyMedium.font()));
    EXPECT_TRUE(ui::iconFont(20).isCopyOf(ui::iconFont(20)));
    EXPECT_FALSE(first.isCopyOf(text.bodySmall.font()));
    EXPECT_FALSE(ui::withIconGlyphs(first).isCopyOf(first));
    EXPECT_EQ(ui::withIconGlyphs(first), ui::withIconGlyphs(first));
    ui::dropCachedFontEngines();
    EXPECT_FALSE(first.isCopyOf(text.bodyMedium.font()));
    EXPECT_EQ(first, text.bodyMedium.font());
}

} // namespace

} // namespace fonts_test
