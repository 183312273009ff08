/*
 * Turns the design's text styles into Qt fonts and builds the table of named styles for one script
 * direction. Styles are plain values: the with... methods and the numeric and mono variants change
 * a copy, so one theme can be shared and varied freely. Line height and tabular figures stay in
 * the style and do not reach the QFont.
 */
#include "ui/typography.h"

#include "ui/fonts.h"

#include <cmath>

namespace tarlex::ui {

QFont TarlexTextStyle::font() const
{
    registerTarlexFonts();
    QStringList families { family };
    families.append(fallback);
    QFont result;
    result.setFamilies(qtFamilyNames(families));
    // Qt takes whole pixels only, so 14.5 becomes 15, while lineHeight() goes on using the
    // unrounded size.
    result.setPixelSize(static_cast<int>(std::lround(size)));
    result.setWeight(static_cast<QFont::Weight>(weight));
    result.setLetterSpacing(QFont::AbsoluteSpacing, letterSpacing);
    result.setWordSpacing(wordSpacing);
    return sharedFont(result);
}

TarlexTextStyle TarlexTextStyle::withColor(const QColor& newColor) const
{
    TarlexTextStyle copy = *this;
    copy.color = newColor;
    return copy;
}

TarlexTextStyle TarlexTextStyle::withSize(double newSize) const
{
    TarlexTextStyle copy = *this;
    copy.size = newSize;
    return copy;
}

TarlexTextStyle TarlexTextStyle::withWeight(int newWeight) const
{
    TarlexTextStyle copy = *this;
    copy.weight = newWeight;
    return copy;
}

TarlexTextTheme tarlexTextTheme(const QColor& color, bool rtl)
{
    const QString family = rtl ? kFamilyArabic : kFamilySans;
    const QStringList fallback { rtl ? kFamilySans : kFamilyArabic };
    // Size and weight are the same in both directions and only the height differs: displayLarge at
    // size 40 gets lines of 48 pixels left to right (40 * 1.2) and 54 right to left (40 * 1.35).
    const auto style = [&](double size, int weight, double ltrHeight, double rtlHeight) {
        return TarlexTextStyle {
            .color = color,
            .family = family,
            .fallback = fallback,
            .size = size,
            .weight = weight,
            .height = rtl ? rtlHeight : ltrHeight,
        };
    };
    return TarlexTextTheme {
        .displayLarge = style(40, 700, 1.2, 1.35),
        .displayMedium = style(32, 700, 1.2, 1.35),
        .displaySmall = style(28, 600, 1.25, 1.4),
        .headlineLarge = style(28, 600, 1.25, 1.4),
        .headlineMedium = style(24, 600, 1.3, 1.5),
        .headlineSmall = style(20, 600, 1.3, 1.5),
        .titleLarge = style(20, 600, 1.3, 1.5),
        .titleMedium = style(18, 600, 1.35, 1.55),
        .titleSmall = style(16, 600, 1.4, 1.6),
        .bodyLarge = style(16, 400, 1.5, 1.75),
        .bodyMedium = style(16, 400, 1.5, 1.75),
        .bodySmall = style(14, 400, 1.45, 1.65),
        .labelLarge = style(16, 600, 1.25, 1.45),
        .labelMedium = style(14, 500, 1.3, 1.5),
        .labelSmall = style(12, 500, 1.3, 1.5),
    };
}

TarlexTextStyle tarlexNumericStyle(const TarlexTextStyle& style)
{
    TarlexTextStyle numeric = style;
    numeric.tabularFigures = true;
    return numeric;
}

TarlexTextStyle tarlexMonoStyle(const TarlexTextStyle& style)
{
    TarlexTextStyle mono = style;
    mono.family = kFamilyMono;
    mono.fallback = { kFamilySans, kFamilyArabic };
    mono.tabularFigures = true;
    // Replaces the height of the style passed in, so size 16 gives lines of 22.4 pixels; colour,
    // size, weight and word spacing stay.
    mono.height = 1.4;
    mono.letterSpacing = 0;
    return mono;
}

QString ltrIsolated(const QString& text)
{
    return QChar(0x2066) + text + QChar(0x2069);
}

} // namespace tarlex::ui
