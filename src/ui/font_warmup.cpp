#include "ui/font_warmup.h"

#include "ui/fonts.h"
#include "ui/typography.h"

#include <QElapsedTimer>
#include <QFontMetricsF>
#include <QSet>

#include <array>
#include <vector>

namespace tarlex::ui {

namespace {

// A text that asks for every face a screen's text may need: Latin letters, digits, the Arabic
// script with the Kurdish letters, and the punctuation of amounts.
const QString kSample = QStringLiteral(
    u"Aa Zz 0123456789 ,.:%- \u0627\u0628\u062C\u062F \u06A4\u06B5\u06CE\u06C6\u0695 \u0661\u0662\u0663");
constexpr std::array kFirstIconSizes { 20, 32 };
// The weights screens give a style beyond its own, the most used first.
constexpr std::array kOtherWeights { 600, 700, 500, 400 };
constexpr std::array kOtherIconSizes { 18, 16, 24, 14, 22, 28 };

// The fonts in the order they are set up: each style at its own weight (what most texts use)
// and the icons of the lock screen, then the other icons and each style at the other weights.
std::vector<QFont> fontsOf(const TarlexTextTheme& text, FontWarmUp which)
{
    const std::array styles { &text.displayLarge, &text.displayMedium, &text.displaySmall, &text.headlineLarge,
        &text.headlineMedium, &text.headlineSmall, &text.titleLarge, &text.titleMedium, &text.titleSmall,
        &text.bodyLarge, &text.bodyMedium, &text.bodySmall, &text.labelLarge, &text.labelMedium, &text.labelSmall };
    std::vector<QFont> fonts;
    for (const TarlexTextStyle* style : styles)
        fonts.push_back(style->font());
    for (const int size : kFirstIconSizes)
        fonts.push_back(iconFont(size));
    if (which == FontWarmUp::firstScreens)
        return fonts;
    for (const int size : kOtherIconSizes)
        fonts.push_back(iconFont(size));
    for (const int weight : kOtherWeights) {
        for (const TarlexTextStyle* style : styles) {
            if (weight != style->weight)
                fonts.push_back(style->withWeight(weight).font());
        }
    }
    return fonts;
}

struct Warmed {
    QSet<QString> keys;
    // Held so that the engines they set up stay in Qt's font cache.
    std::vector<QFont> fonts;
};

Warmed& warmed()
{
    static Warmed state;
    return state;
}

} // namespace

bool warmUpFonts(const TarlexTextTheme& text, std::chrono::microseconds budget, FontWarmUp which)
{
    QElapsedTimer elapsed;
    elapsed.start();
    Warmed& done = warmed();
    bool any = false;
    for (const QFont& font : fontsOf(text, which)) {
        const QString key = font.key();
        if (done.keys.contains(key))
            continue;
        if (any && elapsed.nsecsElapsed() / 1000 >= budget.count())
            return true;
        QFontMetricsF metrics(font);
        metrics.height();
        metrics.horizontalAdvance(kSample);
        done.keys.insert(key);
        done.fonts.push_back(font);
        any = true;
    }
    return false;
}

} // namespace tarlex::ui
