#include "ui/font_warmup.h"

#include "ui/fonts.h"
#include "ui/tarlex_theme.h"
#include "ui/typography.h"

#include <QElapsedTimer>
#include <QFontMetricsF>
#include <QImage>
#include <QPainter>
#include <QSet>

#include <algorithm>
#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <span>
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

// An icon drawn in a widget takes the weight of the widget's font (a painter fills in what the
// icon font leaves unset from the widget's), and each weight is a face of its own to set up: the
// icons at the weights screens give their texts, the icon face alone (it falls back to no other).
QFont iconFontAt(int size, int weight)
{
    QFont font = iconFont(size);
    font.setWeight(static_cast<QFont::Weight>(weight));
    return font;
}

// The fonts in the order they are set up: each style at its own weight (what most texts use)
// and the icons of the lock screen, then the other icons and each style at the other weights.
// Made only as each is set up: making a shared font measures it, which sets up its own face, and
// making them all at once takes longer than a frame.
std::vector<std::function<QFont()>> fontsOf(const TarlexTextTheme& text, FontWarmUp which)
{
    const std::array styles { &text.displayLarge, &text.displayMedium, &text.displaySmall, &text.headlineLarge,
        &text.headlineMedium, &text.headlineSmall, &text.titleLarge, &text.titleMedium, &text.titleSmall,
        &text.bodyLarge, &text.bodyMedium, &text.bodySmall, &text.labelLarge, &text.labelMedium, &text.labelSmall };
    std::vector<std::function<QFont()>> fonts;
    for (const TarlexTextStyle* style : styles)
        fonts.push_back([style = *style] { return style.font(); });
    for (const int size : kFirstIconSizes)
        fonts.push_back([size] { return iconFont(size); });
    if (which == FontWarmUp::firstScreens)
        return fonts;
    for (const int size : kOtherIconSizes)
        fonts.push_back([size] { return iconFont(size); });
    for (const int weight : kOtherWeights) {
        for (const TarlexTextStyle* style : styles) {
            if (weight != style->weight)
                fonts.push_back([style = style->withWeight(weight)] { return style.font(); });
        }
        if (weight != QFont::Normal) {
            for (const auto& sizes : { std::span<const int>(kFirstIconSizes), std::span<const int>(kOtherIconSizes) }) {
                for (const int size : sizes)
                    fonts.push_back([size, weight] { return iconFontAt(size, weight); });
            }
        }
    }
    return fonts;
}

// What the till's names and amounts are drawn in most: both cases of the Latin letters, the
// digits of both scripts, the Arabic and Kurdish letters, the signs of amounts and units and the
// marks and spaces that formatted amounts hold (a character neither family has sends the text
// through the system's fallback fonts, each set up at first use).
const QString kTillSample
    = QStringLiteral(u"abcdefghijklmnopqrstuvwxyz ABCDEFGHIJKLMNOPQRSTUVWXYZ 0123456789 .,:;%-+/()x "
                     u"\u0627\u0628\u062A\u062B\u062C\u062D\u062E\u062F\u0630\u0631\u0632\u0633"
                     u"\u0634\u0635\u0636\u0637\u0638\u0639\u063A\u0641\u0642\u0643\u0644\u0645"
                     u"\u0646\u0647\u0648\u064A\u0629\u0649\u06A4\u06B5\u06CE\u06C6\u0695\u06CC"
                     u"\u06D5\u0660\u0661\u0662\u0663\u0664\u0665\u0666\u0667\u0668\u0669\u066B\u066C\u060C"
                     u"\u00A0\u202F\u00B7\u00D7\u2212\u200E\u200F\u061C\u2066\u2069");
// How many letters of the sample are drawn in one step.
constexpr qsizetype kDrawnAtOnce = 12;

// The Arabic and Kurdish letters joined on either side: a letter has a glyph of its own for the
// start, the middle and the end of a word and for standing alone, and the sample above, drawn as
// one run, holds mostly the middle ones; the till's names show all four. The joiners go after
// the letters that join on both sides, the right-joining ones (alef, dal, reh, waw and theirs)
// only before them.
const QString kTillJoiningLetters = QStringLiteral(u"\u0628\u062A\u062B\u062C\u062D\u062E\u0633\u0634\u0635\u0636"
                                                   u"\u0637\u0638\u0639\u063A\u0641\u0642\u0643\u0644\u0645\u0646"
                                                   u"\u0647\u064A\u06A4\u06B5\u06CE\u06CC\u0649");
const QString kTillRightJoiningLetters
    = QStringLiteral(u"\u0627\u062F\u0630\u0631\u0632\u0648\u0629\u06C6\u0695\u06D5");
// The letters of one drawing step of the joined forms.
constexpr qsizetype kJoinedAtOnce = 2;

// What the till's fonts draw a step at a time: the sample in pieces of kDrawnAtOnce letters, then
// each letter in its joined forms (tatweel, U+0640, is the joining neighbour), a few letters a
// piece so that no piece splits a word.
const std::vector<QString>& tillSamplePieces()
{
    static const std::vector<QString> pieces = [] {
        std::vector<QString> all;
        for (qsizetype at = 0; at < kTillSample.size(); at += kDrawnAtOnce)
            all.push_back(kTillSample.mid(at, kDrawnAtOnce));
        const QChar tatweel(0x0640);
        const auto joined = [&](const QString& letters, bool bothSides) {
            for (qsizetype at = 0; at < letters.size(); at += kJoinedAtOnce) {
                QString piece;
                for (const QChar letter : letters.mid(at, kJoinedAtOnce)) {
                    piece += QString(letter) + u' ' + tatweel + letter + u' ';
                    if (bothSides)
                        piece += QString(letter) + tatweel + u' ' + tatweel + letter + tatweel + u' ';
                }
                all.push_back(piece);
            }
        };
        joined(kTillJoiningLetters, true);
        joined(kTillRightJoiningLetters, false);
        // Lam with alef is one glyph, alone and at a word's end.
        all.push_back(QStringLiteral(u"\u0644\u0627 \u0640\u0644\u0627 \u0644\u0623 \u0644\u0622"));
        return all;
    }();
    return pieces;
}

// One of the till's fonts, made only when it is set up: making a font resolves its families,
// and making them all at once takes longer than a frame.
struct TillFont {
    enum class Kind { body, figures, mono, icon } kind;
    int size;
    int weight;

    QFont make(const TarlexTheme& till) const
    {
        switch (kind) {
        case Kind::body:
            return till.text().bodyMedium.withSize(size).withWeight(weight).font();
        case Kind::figures:
            return till.data().numeric.withSize(size).withWeight(weight).font();
        case Kind::mono:
            return till.data().mono.withSize(size).withWeight(weight).font();
        case Kind::icon:
            break;
        }
        return iconFontAt(size, weight);
    }
};

// The sizes and weights the till draws in: its tiles' names and stock lines (fitted down to 7
// pixels), its cart's texts, badges and pills, the prices in figures, the codes in the
// monospaced family and its icons. Only these: every font set up stays in Qt's font cache, which
// trims the engines no font holds once it holds 256 of them.
const std::vector<TillFont>& tillFonts()
{
    using Kind = TillFont::Kind;
    static const std::vector<TillFont> fonts = [] {
        std::vector<TillFont> all;
        // The sizes of a tile and the cart first, then the smaller ones text is fitted to.
        for (const int size : { 16, 13, 14, 12, 15, 18, 17, 11, 10, 9, 8, 7 }) {
            for (const int weight : { 500, 400, 600 })
                all.push_back({ Kind::body, size, weight });
        }
        all.push_back({ Kind::body, 11, 700 });
        for (const int size : { 18, 14, 15, 16, 20 })
            all.push_back({ Kind::figures, size, 600 });
        all.push_back({ Kind::figures, 11, 700 });
        all.push_back({ Kind::figures, 14, 400 });
        for (const int size : { 11, 12 })
            all.push_back({ Kind::mono, size, 400 });
        // In the till's buttons, chips and tiles, whose texts are of these weights.
        for (const int weight : { 400, 600, 500, 700 }) {
            for (const int size : { 13, 12, 18, 20, 15 })
                all.push_back({ Kind::icon, size, weight });
        }
        return all;
    }();
    return fonts;
}

struct Warmed {
    QSet<QString> keys;
    // Fonts whose own face is set up, the faces their sample falls back to still to come.
    QSet<QString> halfway;
    // What the last step took: a slice starts no step that would take it past its time, as one
    // font's first match can take a few milliseconds, and longer on a busy machine.
    int64_t lastStepNs = 0;
    // How far the till's fonts are set up, by the till theme's families (one order a script):
    // the next step, and the font of the step under way.
    struct TillProgress {
        size_t next = 0;
        size_t fontIndex = SIZE_MAX;
        QFont font;
    };
    std::map<QString, TillProgress> till;
    // Held so that the engines they set up stay in Qt's font cache.
    std::vector<QFont> fonts;
};

Warmed& warmed()
{
    static Warmed state;
    return state;
}

// Whether a slice of `budget` that has run `elapsed` has room for one more step like the last.
bool roomForAStep(const QElapsedTimer& elapsed, std::chrono::microseconds budget, bool any)
{
    if (!any)
        return true;
    const int64_t ran = elapsed.nsecsElapsed();
    return ran + warmed().lastStepNs < std::chrono::nanoseconds(budget).count();
}

// Runs one step of the warm-up and notes what it took.
template <typename Step> void timedStep(const QElapsedTimer& elapsed, Step&& step)
{
    const int64_t before = elapsed.nsecsElapsed();
    step();
    warmed().lastStepNs = elapsed.nsecsElapsed() - before;
}

} // namespace

bool warmUpFonts(const TarlexTextTheme& text, std::chrono::microseconds budget, FontWarmUp which)
{
    QElapsedTimer elapsed;
    elapsed.start();
    Warmed& done = warmed();
    bool any = false;
    for (const std::function<QFont()>& make : fontsOf(text, which)) {
        // Two steps a font: making it, which sets up its own face (a font made before comes from
        // the shared fonts at once), then the faces its sample falls back to.
        if (!roomForAStep(elapsed, budget, any))
            return true;
        const int64_t before = elapsed.nsecsElapsed();
        const QFont font = make();
        const QString key = font.key();
        if (done.keys.contains(key))
            continue;
        if (!done.halfway.contains(key)) {
            QFontMetricsF(font).height();
            done.halfway.insert(key);
            done.fonts.push_back(font);
            done.lastStepNs = elapsed.nsecsElapsed() - before;
            any = true;
        }
        if (!roomForAStep(elapsed, budget, any))
            return true;
        timedStep(elapsed, [&] { QFontMetricsF(font).horizontalAdvance(kSample); });
        done.halfway.remove(key);
        done.keys.insert(key);
        any = true;
    }
    return false;
}

bool warmUpTillFonts(const TarlexTheme& till, std::chrono::microseconds budget)
{
    QElapsedTimer elapsed;
    elapsed.start();
    Warmed& done = warmed();
    Warmed::TillProgress& progress = done.till[till.fontFamilies().join(QLatin1Char(','))];
    const std::vector<TillFont>& fonts = tillFonts();
    // Each font is one step of setting up, then the sample drawn a few letters a step: the
    // first drawing of a glyph rasterizes it, and a whole sample in a new font can take longer
    // than a frame on a loaded machine. The glyphs go to the font's own cache, which any opaque
    // surface then draws from.
    const std::vector<QString>& pieces = tillSamplePieces();
    // A glyph is rasterized once for each quarter of a pixel it starts at, and the till's texts
    // start anywhere: each piece is drawn from each quarter, a quarter a step.
    constexpr size_t kQuarters = 4;
    const size_t parts = pieces.size() * kQuarters;
    // The icon fonts come last and are only set up: the sample's letters are not what they draw.
    const auto firstIcon = std::find_if(
        fonts.begin(), fonts.end(), [](const TillFont& font) { return font.kind == TillFont::Kind::icon; });
    const size_t textFonts = size_t(firstIcon - fonts.begin());
    const size_t textSteps = textFonts * (1 + parts);
    const size_t steps = textSteps + (fonts.size() - textFonts);
    QImage canvas;
    bool any = false;
    while (progress.next < steps) {
        if (!roomForAStep(elapsed, budget, any))
            return true;
        const int64_t before = elapsed.nsecsElapsed();
        const bool text = progress.next < textSteps;
        const size_t index = text ? progress.next / (1 + parts) : textFonts + (progress.next - textSteps);
        const size_t part = text ? progress.next % (1 + parts) : 0;
        if (progress.fontIndex != index) {
            progress.font = fonts[index].make(till);
            progress.fontIndex = index;
        }
        const QFont& font = progress.font;
        if (part == 0) {
            const QString key = font.key();
            if (!done.keys.contains(key)) {
                // Its own face only: the faces the sample falls back to are set up as its pieces
                // are drawn, a piece a step; the whole sample at once could hold a frame.
                QFontMetricsF(font).height();
                done.keys.insert(key);
                done.fonts.push_back(font);
            }
        } else {
            if (canvas.isNull())
                canvas = QImage(1200, 48, QImage::Format_RGB32);
            QPainter painter(&canvas);
            painter.setFont(font);
            const double quarter = double((part - 1) % kQuarters) / kQuarters;
            painter.drawText(QPointF(quarter, 32), pieces[(part - 1) / kQuarters]);
        }
        done.lastStepNs = elapsed.nsecsElapsed() - before;
        ++progress.next;
        any = true;
    }
    return false;
}

} // namespace tarlex::ui
