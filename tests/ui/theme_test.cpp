/*
 * Pins down the look of the interface from colours up to fonts: palettes, the themes built from
 * them, the component colours a theme derives, the lookup of a theme through the widget tree, and
 * the font and icon files in the resources. Locale tests go from a language tag through AppLocale
 * to a theme and read direction, families and line heights off the result. Expected colours are
 * partly fixed values and partly computed from the same palette, so the latter follow a palette
 * change while the former have to be edited with it. Font tests compare what was requested with
 * what Qt resolved.
 */
#include "l10n/app_locale.h"
#include "ui/fonts.h"
#include "ui/icons.h"
#include "ui/tarlex_theme.h"
#include "ui/theme_scope.h"

#include <QFile>
#include <QFontDatabase>
#include <QFontMetricsF>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRawFont>
#include <QTextLayout>
#include <QWidget>

#include <gtest/gtest.h>

namespace theme_test {

namespace {

using namespace tarlex::ui;
using tarlex::AppLocale;

// Makes the two palettes equal by overwriting the surface and the accent's text colour, then
// compares them whole. A colour changed in one palette and not in the other makes the last
// comparison fail.
TEST(TarlexPalette, TillPaletteIsTheDarkOneButForTextOnTheAccent)
{
    // A copy, since two of its fields are overwritten below.
    TarlexPalette pos = TarlexPalette::pos();
    EXPECT_EQ(pos.surface, TarlexSurface::pos);
    // rgba() packs the colour as alpha, red, green, blue, so the leading FF in these values means
    // opaque.
    EXPECT_EQ(pos.accentForeground.rgba(), 0xFF020617u);
    EXPECT_EQ(TarlexPalette::dark().accentForeground.rgba(), 0xFF0F172Au);
    pos.surface = TarlexSurface::dark;
    pos.accentForeground = TarlexPalette::dark().accentForeground;
    EXPECT_EQ(pos, TarlexPalette::dark());
    // Chart colours count from 0: index 2 is the third one.
    EXPECT_EQ(TarlexPalette::light().chart[2].rgba(), 0xFFD97706u);
    EXPECT_EQ(TarlexPalette::dark().chart[1].rgba(), 0xFF94A3B8u);
}

TEST(TarlexPalette, TintBlendsOverTheBackgroundAndIsOpaque)
{
    for (const TarlexPalette* palette : { &TarlexPalette::light(), &TarlexPalette::dark() }) {
        // The ends of the range: an amount of 0 leaves the background as it is, and 1 gives the
        // full colour.
        EXPECT_EQ(palette->tint(palette->destructive, 0).rgba(), palette->background.rgba());
        EXPECT_EQ(palette->tint(palette->destructive, 1).rgba(), palette->destructive.rgba());
        // Without an amount the tint uses 0.12. For the light palette's red that is 0.12 * 30 +
        // 0.88 * 248 = 221.84, rounded to 222 or 0xDE. The result is a finished opaque colour, not
        // a translucent one to be blended while painting.
        const QColor soft = palette->tint(palette->primary);
        EXPECT_EQ(soft.alpha(), 255);
        EXPECT_NE(soft.rgba(), palette->background.rgba());
    }
    // 0.12 of 0x1E40AF over 0xF8FAFC, channel by channel, rounded.
    EXPECT_EQ(TarlexPalette::light().tint(TarlexPalette::light().primary).rgba(), 0xFFDEE4F3u);
}

// Direction, main family and line height change together with the language. The two sans families
// swap roles, so either script finds its glyphs in the fallback when the main family lacks them.
TEST(TarlexTheme, LocaleChoosesDirectionFamiliesAndLineHeights)
{
    struct Case {
        const char* tag;
        bool rtl;
        QString family;
        QString fallback;
        double bodyHeight;
    };
    const Case cases[] = {
        { "ar", true, QStringLiteral("NotoKufiArabic"), QStringLiteral("IBMPlexSans"), 1.75 },
        { "ckb", true, QStringLiteral("NotoKufiArabic"), QStringLiteral("IBMPlexSans"), 1.75 },
        { "kmr", true, QStringLiteral("NotoKufiArabic"), QStringLiteral("IBMPlexSans"), 1.75 },
        { "en", false, QStringLiteral("IBMPlexSans"), QStringLiteral("NotoKufiArabic"), 1.5 },
        { "de", false, QStringLiteral("IBMPlexSans"), QStringLiteral("NotoKufiArabic"), 1.5 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tag);
        const TarlexTheme theme
            = TarlexTheme::forLocale(TarlexSurface::light, AppLocale::fromTag(QString::fromLatin1(c.tag)));
        EXPECT_EQ(theme.data().rtl, c.rtl);
        EXPECT_EQ(theme.direction(), c.rtl ? Qt::RightToLeft : Qt::LeftToRight);
        // The extra parentheses keep the macro from splitting its arguments at the comma inside
        // the braces.
        EXPECT_EQ(theme.fontFamilies(), (QStringList { c.family, c.fallback }));
        // Samples from the large and small ends of the scale and from both text sets, to catch a
        // style that was left out when the locale's family was applied.
        for (const TarlexTextStyle* style : { &theme.text().displayLarge, &theme.text().bodySmall,
                 &theme.text().labelSmall, &theme.primaryText().titleLarge }) {
            EXPECT_EQ(style->family, c.family);
            EXPECT_EQ(style->fallback, QStringList { c.fallback });
        }
        EXPECT_DOUBLE_EQ(theme.text().bodyLarge.height, c.bodyHeight);
        // The two sets differ in colour: one takes the palette's ordinary foreground, the other
        // the colour meant for text on primary.
        EXPECT_EQ(theme.text().bodyLarge.color, theme.palette().foreground);
        EXPECT_EQ(theme.primaryText().bodyLarge.color, theme.palette().primaryForeground);
    }
}

// Till mode is a flag apart from the surface. A till theme may use the light surface and keep the
// flag, and building on the pos surface sets it without going through till(), while the dark
// surface alone does not.
TEST(TarlexTheme, TillAndPosSurfaceAreAlwaysTillMode)
{
    const AppLocale arabic = AppLocale::fromTag(u"ar");
    const TarlexTheme dark = TarlexTheme::till(true, arabic);
    EXPECT_EQ(dark.palette().surface, TarlexSurface::pos);
    EXPECT_TRUE(dark.data().till);
    EXPECT_FALSE(dark.inkSplash());
    const TarlexTheme light = TarlexTheme::till(false, arabic);
    // The first argument picks the surface, pos for true and light for false. Mode and missing ink
    // splash are the same either way.
    EXPECT_EQ(light.palette().surface, TarlexSurface::light);
    EXPECT_TRUE(light.data().till);
    EXPECT_FALSE(light.inkSplash());
    EXPECT_TRUE(TarlexTheme::build(TarlexSurface::pos, false).data().till);
    EXPECT_FALSE(TarlexTheme::build(TarlexSurface::dark, false).data().till);
}

TEST(TarlexTheme, SchemeFollowsTheSurface)
{
    const TarlexColorScheme light = TarlexTheme::colorSchemeFor(TarlexPalette::light());
    const TarlexColorScheme dark = TarlexTheme::colorSchemeFor(TarlexPalette::dark());
    EXPECT_TRUE(light.light);
    EXPECT_FALSE(dark.light);
    EXPECT_EQ(light.inverseSurface.rgba(), 0xFF0F172Au);
    EXPECT_EQ(dark.inverseSurface.rgba(), 0xFF1E293Bu);
    // Stronger than the default tint: the container asks for 0.14 where a call without an amount
    // would blend in 0.12.
    EXPECT_EQ(light.primaryContainer, TarlexPalette::light().tint(TarlexPalette::light().primary, 0.14));
    EXPECT_EQ(dark.surfaceContainer, TarlexPalette::dark().sidebar);
}

// Runs the same rules over all three surfaces, taking expected colours from the palette under
// test, so a rule that holds on one surface but not on another is caught.
TEST(TarlexTheme, ButtonColoursByKindSurfaceAndState)
{
    for (const TarlexSurface surface : { TarlexSurface::light, TarlexSurface::dark, TarlexSurface::pos }) {
        SCOPED_TRACE(static_cast<int>(surface));
        const TarlexTheme theme = TarlexTheme::build(surface, false);
        const TarlexPalette& p = theme.palette();
        const TarlexComponentThemes parts = theme.components();
        const QColor disabledText = withAlpha(p.mutedForeground, 0.75);

        const ButtonColors filledOff = parts.buttonColors(parts.button(ButtonKind::filled), { .disabled = true });
        // A disabled filled button keeps a visible, muted fill. The other two kinds stay
        // transparent, and all three share the same faded text colour.
        EXPECT_EQ(filledOff.fill, p.muted);
        EXPECT_EQ(filledOff.content, disabledText);
        for (const ButtonKind kind : { ButtonKind::outlined, ButtonKind::text }) {
            const ButtonColors off = parts.buttonColors(parts.button(kind), { .disabled = true });
            EXPECT_EQ(off.fill.alpha(), 0);
            EXPECT_EQ(off.content, disabledText);
        }
        // The text button is the one whose colour depends on the surface: primary on a light
        // palette, plain foreground otherwise.
        EXPECT_EQ(parts.button(ButtonKind::text).content, p.isLight() ? p.primary : p.foreground);
        EXPECT_EQ(parts.button(ButtonKind::text).horizontalPadding, 12);
        EXPECT_EQ(parts.button(ButtonKind::outlined).borderSide, p.input);

        // Feedback on a filled button is its content colour; on a transparent one the text colour.
        EXPECT_EQ(parts.buttonColors(parts.button(ButtonKind::filled), { .pressed = true }).overlay,
            withAlpha(p.primaryForeground, 0.14));
        // Feedback strength depends on the state: 0.08 when hovered, 0.10 when focused, 0.14 when
        // pressed.
        EXPECT_EQ(parts.buttonColors(parts.button(ButtonKind::text), { .hovered = true }).overlay,
            withAlpha(p.foreground, 0.08));
        EXPECT_EQ(parts.buttonColors(parts.button(ButtonKind::outlined), { .focused = true }).overlay,
            withAlpha(p.foreground, 0.10));
    }
}

// The arguments of fieldOutline() are enabled, focused and error, in that order. Focus decides the
// width and the ring, error decides the colour, so a focused field with an error gets the thick
// outline and a ring, both in the destructive colour.
TEST(TarlexTheme, FieldOutlineErrorWinsOverFocus)
{
    const TarlexTheme theme = TarlexTheme::light();
    const TarlexPalette& p = theme.palette();
    const TarlexComponentThemes parts = theme.components();
    EXPECT_EQ(parts.fieldOutline(true, true, true),
        (FieldOutline { .side = p.destructive, .width = 1.5, .ring = withAlpha(p.destructive, 0.25) }));
    EXPECT_EQ(parts.fieldOutline(true, true, false),
        (FieldOutline { .side = p.ring, .width = 1.5, .ring = withAlpha(p.ring, 0.35) }));
    // An error without focus changes the side colour alone; width and ring are left at the
    // struct's defaults. The disabled field below does the same with the input colour at half
    // strength.
    EXPECT_EQ(parts.fieldOutline(true, false, true), (FieldOutline { .side = p.destructive }));
    EXPECT_EQ(parts.fieldOutline(false, false, false), (FieldOutline { .side = withAlpha(p.input, 0.5) }));
    EXPECT_EQ(parts.fieldFill(), p.card);
    const TarlexTheme dark = TarlexTheme::build(TarlexSurface::dark, false);
    // A light field takes the card colour. On the dark surface the fill is the input colour at 0.3
    // already blended over the background, so it comes out as a solid colour.
    EXPECT_EQ(
        dark.components().fieldFill(), blendOver(withAlpha(dark.palette().input, 0.3), dark.palette().background));
    EXPECT_EQ(parts.barrier(), withAlpha(QColor(0, 0, 0), 0.5));
    EXPECT_EQ(dark.components().barrier(), withAlpha(QColor(0, 0, 0), 0.72));
    // Empty on the light surface, where dialogs have no outline. Comparing the dark result with a
    // colour succeeds only if the optional holds a value.
    EXPECT_FALSE(parts.dialogOutline().has_value());
    EXPECT_EQ(dark.components().dialogOutline(), dark.palette().border);
}

TEST(ThemeScope, WidgetsBelowAScopeReadItsThemeOthersTheSameFallback)
{
    QWidget outside;
    // Addresses are compared, not contents: a widget without a scope above it, asked twice, and a
    // null widget must all get the one shared fallback. It is light, left to right and not in till
    // mode.
    const TarlexThemeData* first = &tarlexOf(&outside);
    EXPECT_EQ(first, &tarlexOf(&outside));
    EXPECT_EQ(first, &tarlexOf(nullptr));
    EXPECT_EQ(paletteOf(&outside).surface, TarlexSurface::light);
    EXPECT_FALSE(first->rtl);
    EXPECT_FALSE(first->till);

    QWidget root;
    // Two levels down, with a widget between that has no scope of its own, so the lookup has to
    // climb past the direct parent. Both are owned by root.
    auto* child = new QWidget(new QWidget(&root));
    // The theme passed in is a temporary that ends with this statement, so the reads below must
    // not depend on it.
    applyTheme(root, TarlexTheme::forLocale(TarlexSurface::dark, AppLocale::fromTag(u"ar")));
    EXPECT_EQ(paletteOf(child).surface, TarlexSurface::dark);
    EXPECT_TRUE(tarlexOf(child).rtl);
    // Direction and palette reach the child by Qt's own inheritance from root, which works as long
    // as the widgets between set neither themselves.
    EXPECT_EQ(child->layoutDirection(), Qt::RightToLeft);
    EXPECT_EQ(child->palette().color(QPalette::Window), TarlexPalette::dark().background);

    // Applying again has to replace the first theme. A second scope left under root would make it
    // a matter of chance which one a lookup finds, hence the count of 1.
    applyTheme(root, TarlexTheme::light());
    EXPECT_EQ(paletteOf(child).surface, TarlexSurface::light);
    EXPECT_EQ(root.findChildren<ThemeScope*>().size(), 1);
}

TEST(Typography, NumericAndMonoStyles)
{
    // The theme is kept in a variable because numeric is a reference into its data.
    const TarlexTheme theme = TarlexTheme::light();
    const TarlexTextStyle& numeric = theme.data().numeric;
    EXPECT_TRUE(numeric.tabularFigures);
    EXPECT_EQ(numeric.size, theme.text().bodyLarge.size);
    EXPECT_EQ(numeric.family, theme.text().bodyLarge.family);

    // Switches family, line height and digit style but keeps the size of 13 given just before.
    // Both sans families follow as fallbacks, Latin first.
    const TarlexTextStyle mono = tarlexMonoStyle(theme.text().titleMedium.withSize(13));
    EXPECT_EQ(mono.family, kFamilyMono);
    EXPECT_EQ(mono.fallback, (QStringList { kFamilySans, kFamilyArabic }));
    EXPECT_DOUBLE_EQ(mono.size, 13);
    EXPECT_EQ(mono.weight, 600);
    EXPECT_DOUBLE_EQ(mono.height, 1.4);
    EXPECT_TRUE(mono.tabularFigures);
}

// Numbers laid into right-to-left text keep their order only inside marks that open a
// left-to-right run; Qt 6.4's layout honours the isolates U+2066 to U+2069.
TEST(Typography, IsolatesKeepNumbersInOrderInsideRightToLeftText)
{
    const TarlexTheme arabic = TarlexTheme::forLocale(TarlexSurface::light, AppLocale::fromTag(u"ar"));
    // Lays the text out as one right-to-left line and returns the x of the first place where the
    // digit occurs. The width of 1000 leaves room for the whole text, so nothing wraps and two x
    // values can be compared.
    const auto xOf = [&](const QString& text, QChar digit) {
        QTextLayout layout(text, arabic.text().bodyLarge.font());
        QTextOption option;
        // Set outright, so the base direction does not depend on a guess from the text.
        option.setTextDirection(Qt::RightToLeft);
        layout.setTextOption(option);
        layout.beginLayout();
        QTextLine line = layout.createLine();
        line.setLineWidth(1000);
        layout.endLayout();
        // Inside a group, away from the run boundaries where a cursor has two places.
        return line.cursorToX(static_cast<int>(text.indexOf(digit)));
    };
    // The space between the two groups has no direction of its own and takes that of the
    // surrounding text. The groups then run right to left, and 0770 ends up to the right of 123.
    const QString bare = QStringLiteral("الهاتف 0770 123 هنا");
    // The escape takes exactly four hex digits, so it ends after 2066 and the 0770 behind it is
    // ordinary text.
    const QString isolated = QStringLiteral("الهاتف \u20660770 123\u2069 هنا");
    const QString embedded = QStringLiteral("الهاتف \u202A0770 123\u202C هنا");
    // Without marks the two groups swap places; inside the marks the first stays on the left.
    EXPECT_GT(xOf(bare, u'7'), xOf(bare, u'2'));
    EXPECT_LT(xOf(isolated, u'7'), xOf(isolated, u'2'));
    // The older embedding marks give the same visual order; ltrIsolated() is then held to the
    // isolates.
    EXPECT_LT(xOf(embedded, u'7'), xOf(embedded, u'2'));
    EXPECT_EQ(ltrIsolated(QStringLiteral("0770 123")), QStringLiteral("\u20660770 123\u2069"));
    // The same order must come out when the text is joined from pieces, which is how a number gets
    // into a translated sentence.
    EXPECT_LT(xOf(QStringLiteral("الهاتف ") + ltrIsolated(QStringLiteral("0770 123")) + QStringLiteral(" هنا"), u'7'),
        xOf(QStringLiteral("الهاتف ") + ltrIsolated(QStringLiteral("0770 123")) + QStringLiteral(" هنا"), u'2'));
}

TEST(Fonts, CommittedFamiliesAreRegisteredUnderTheMappedNames)
{
    // The checks after this look up families by name, so a failed registration ends the test here.
    ASSERT_TRUE(registerTarlexFonts());
    const QStringList families = QFontDatabase::families();
    for (const QString& design : { kFamilySans, kFamilyArabic, kFamilyMono, kFamilyIcons }) {
        SCOPED_TRACE(design.toStdString());
        // Style names such as IBMPlexSans are not the names Qt lists; qtFamilyName() translates
        // them, here to "IBM Plex Sans".
        EXPECT_TRUE(families.contains(qtFamilyName(design)));
    }
    EXPECT_TRUE(families.contains(QStringLiteral("IBM Plex Sans Arabic")));
    for (const int weight : { 400, 500, 600, 700 }) {
        SCOPED_TRACE(weight);
        EXPECT_TRUE(QFontDatabase::styles(QStringLiteral("IBM Plex Sans")).size() >= 4);
        const TarlexTextStyle style = TarlexTheme::light().text().bodyLarge.withWeight(weight);
        // QFontInfo reports the font Qt really picked. QFont would just repeat the requested name,
        // even if another family had been substituted.
        EXPECT_EQ(QFontInfo(style.font()).family(), QStringLiteral("IBM Plex Sans"));
    }
    EXPECT_EQ(QFontInfo(TarlexTheme::light().data().mono.font()).family(), QStringLiteral("IBM Plex Mono"));
    const TarlexTheme arabic = TarlexTheme::forLocale(TarlexSurface::light, AppLocale::fromTag(u"ar"));
    EXPECT_EQ(QFontInfo(arabic.text().bodyLarge.font()).family(), QStringLiteral("Noto Kufi Arabic"));
}

// Columns of amounts line up when digits share one width. Both samples have six digits and a
// comma; with proportional figures the row of ones would usually come out narrower.
TEST(Fonts, EqualDigitCountsHaveEqualWidthsInTheNumericStyle)
{
    for (const char* tag : { "en", "ar" }) {
        SCOPED_TRACE(tag);
        const TarlexTheme theme
            = TarlexTheme::forLocale(TarlexSurface::light, AppLocale::fromTag(QString::fromLatin1(tag)));
        // Covers the numeric style, whose family changes with the locale, and the mono style
        // beside it.
        for (const TarlexTextStyle& style : { theme.data().numeric, theme.data().mono }) {
            const QFontMetricsF metrics(style.font());
            EXPECT_DOUBLE_EQ(metrics.horizontalAdvance(QStringLiteral("111,111")),
                metrics.horizontalAdvance(QStringLiteral("908,745")));
        }
    }
}

TEST(Fonts, LatinInsideArabicUsesTheFallbackNotABox)
{
    const TarlexTheme arabic = TarlexTheme::forLocale(TarlexSurface::light, AppLocale::fromTag(u"ar"));
    // Raw fonts are loaded from one file and take no part in fallback, so they tell which
    // characters that file itself contains.
    const QRawFont kufi(QStringLiteral(":/fonts/noto_kufi_arabic/NotoKufiArabic-Regular.ttf"), 16);
    const QRawFont plex(QStringLiteral(":/fonts/ibm_plex_sans/IBMPlexSans_400Regular.ttf"), 16);
    // An invalid font supports no characters, so without this check the claim that the Arabic font
    // lacks K would hold even if the file had failed to load.
    ASSERT_TRUE(kufi.isValid());
    ASSERT_TRUE(plex.isValid());
    // Noto Kufi has no Latin letters, so "SKU" in an Arabic label must come from the fallback.
    EXPECT_FALSE(kufi.supportsCharacter(QChar(u'K')));
    EXPECT_TRUE(plex.supportsCharacter(QChar(u'K')));
    const QFontMetricsF metrics(arabic.text().bodyLarge.font());
    // U+0639 is an Arabic letter, which the locale's own font has to cover without help from the
    // fallback.
    EXPECT_TRUE(metrics.inFontUcs4(U'\u0639'));
    const QRawFont plexMono(QStringLiteral(":/fonts/ibm_plex_mono/IBMPlexMono_400Regular.ttf"), 16);
    EXPECT_TRUE(plexMono.supportsCharacter(QChar(u'0')));
}

// Ties three things together: the icon table in the code, the name map shipped with the font, and
// the font file. Replacing the font can move glyphs to other code points, and icons would then
// silently show the wrong picture.
TEST(Icons, EveryIconCodePointIsTheNamedGlyphOfTheCommittedFont)
{
    QFile map(QStringLiteral(":/fonts/lucide/codepoints.json"));
    ASSERT_TRUE(map.open(QIODevice::ReadOnly));
    const QJsonObject codePoints = QJsonDocument::fromJson(map.readAll()).object();
    // Text that is not valid JSON also ends up as an empty object, so this covers a broken map as
    // well as an empty one.
    ASSERT_FALSE(codePoints.isEmpty());
    const QRawFont font(QStringLiteral(":/fonts/lucide/lucide.ttf"), 20);
    ASSERT_TRUE(font.isValid());
    for (const TarlexIcon& icon : icons::all) {
        SCOPED_TRACE(icon.glyphName);
        // A name missing from the map yields -1, which matches no code point, so a renamed glyph
        // fails here with its name in the trace.
        EXPECT_EQ(codePoints.value(QString::fromLatin1(icon.glyphName)).toInt(-1), static_cast<int>(icon.codePoint));
        // Checked apart from the map, since a listed code point may still have no glyph in the
        // font file.
        EXPECT_TRUE(font.supportsCharacter(icon.codePoint));
    }
}

} // namespace

} // namespace theme_test
