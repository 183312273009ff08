#pragma once

#include <QColor>
#include <QFont>
#include <QString>
#include <QStringList>

namespace tarlex::ui {

// A text style: colour, family with its fallbacks (the design's names), size and line
// height in logical pixels (the height a multiple of the size), weight and spacing, and
// whether figures are tabular.
struct TarlexTextStyle {
    QColor color {};
    QString family {};
    QStringList fallback {};
    double size = 16;
    int weight = 400;
    double height = 1.5;
    double letterSpacing = 0;
    double wordSpacing = 0;
    bool tabularFigures = false;

    // The Qt font: the committed families in order, the pixel size and the weight. The
    // committed fonts draw tabular ASCII digits by default, so tabular figures need
    // nothing more (Qt 6.4 cannot switch font features on).
    QFont font() const;
    // The height of one line, split evenly above and below the glyphs.
    double lineHeight() const { return size * height; }

    TarlexTextStyle withColor(const QColor& newColor) const;
    TarlexTextStyle withSize(double newSize) const;
    TarlexTextStyle withWeight(int newWeight) const;

    bool operator==(const TarlexTextStyle&) const = default;
};

// The fifteen named styles of the text theme.
struct TarlexTextTheme {
    TarlexTextStyle displayLarge;
    TarlexTextStyle displayMedium;
    TarlexTextStyle displaySmall;
    TarlexTextStyle headlineLarge;
    TarlexTextStyle headlineMedium;
    TarlexTextStyle headlineSmall;
    TarlexTextStyle titleLarge;
    TarlexTextStyle titleMedium;
    TarlexTextStyle titleSmall;
    TarlexTextStyle bodyLarge;
    TarlexTextStyle bodyMedium;
    TarlexTextStyle bodySmall;
    TarlexTextStyle labelLarge;
    TarlexTextStyle labelMedium;
    TarlexTextStyle labelSmall;

    bool operator==(const TarlexTextTheme&) const = default;
};

// Right-to-left locales lead with the Arabic family and get taller lines; the others lead
// with the Latin family. Each falls back to the other.
TarlexTextTheme tarlexTextTheme(const QColor& color, bool rtl);

// For amounts, counts and keypad digits: the style with tabular figures.
TarlexTextStyle tarlexNumericStyle(const TarlexTextStyle& style);

// For codes and identifiers: the style in the monospaced family (then the Latin and the
// Arabic one), tabular figures, line height 1.4 and no letter spacing.
TarlexTextStyle tarlexMonoStyle(const TarlexTextStyle& style);

// `text` as a left-to-right run that keeps its order inside right-to-left text (numbers,
// codes, phone numbers), between the isolate marks U+2066 and U+2069, which Qt's layout honours.
QString ltrIsolated(const QString& text);

} // namespace tarlex::ui
