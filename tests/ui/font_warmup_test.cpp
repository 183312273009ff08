#include "l10n/app_locale.h"
#include "ui/font_warmup.h"
#include "ui/fonts.h"
#include "ui/tarlex_theme.h"
#include "ui/typography.h"

#include <QFontMetricsF>
#include <QLoggingCategory>
#include <QPainter>
#include <QWidget>

#include <gtest/gtest.h>

#include <cstring>
#include <functional>

namespace font_warmup_test {

namespace {

using namespace tarlex;

// The calls it takes to set up every font of `which` with no time to spare, one font a call.
int callsToWarmUp(const ui::TarlexTextTheme& text, ui::FontWarmUp which)
{
    int calls = 1;
    while (ui::warmUpFonts(text, std::chrono::microseconds(0), which) && calls < 1000)
        ++calls;
    return calls;
}

// The set-up runs in parts that always end: a call with no time left still sets up one font,
// a font is set up once, and another language's theme (its own leading family) has fonts of
// its own to set up.
TEST(FontWarmUp, SetsUpEachFontOnceInPartsThatEnd)
{
    ui::registerTarlexFonts();
    const ui::TarlexTextTheme arabic = ui::tarlexTextTheme(Qt::black, true);
    const ui::TarlexTextTheme latin = ui::tarlexTextTheme(Qt::black, false);

    const int first = callsToWarmUp(arabic, ui::FontWarmUp::firstScreens);
    EXPECT_GT(first, 10);
    EXPECT_LT(first, 1000);
    // The first screens' fonts are not set up again with the rest.
    const int rest = callsToWarmUp(arabic, ui::FontWarmUp::all);
    EXPECT_GT(rest, 10);
    EXPECT_LT(rest, 1000);
    EXPECT_FALSE(ui::warmUpFonts(arabic, std::chrono::microseconds(0), ui::FontWarmUp::all));
    EXPECT_FALSE(ui::warmUpFonts(arabic, std::chrono::microseconds(0), ui::FontWarmUp::firstScreens));

    // With time enough, the other language's first fonts in one call.
    EXPECT_TRUE(ui::warmUpFonts(latin, std::chrono::microseconds(0), ui::FontWarmUp::firstScreens));
    EXPECT_FALSE(ui::warmUpFonts(latin, std::chrono::seconds(30), ui::FontWarmUp::firstScreens));
    EXPECT_TRUE(ui::warmUpFonts(latin, std::chrono::microseconds(0), ui::FontWarmUp::all));
}

// How many times Qt walks its font database (a face set up) while `run` runs, as Qt itself logs
// them under qt.text.font.match.
int fontMatchesDuring(const std::function<void()>& run)
{
    static int matches = 0;
    static QtMessageHandler previous = nullptr;
    matches = 0;
    previous = qInstallMessageHandler([](QtMsgType type, const QMessageLogContext& context, const QString& message) {
        if (context.category != nullptr && std::strcmp(context.category, "qt.text.font.match") == 0) {
            if (message.startsWith(QLatin1String("QFontDatabasePrivate::match")))
                ++matches;
            return;
        }
        if (previous != nullptr)
            previous(type, context, message);
    });
    QLoggingCategory::setFilterRules(QStringLiteral("qt.text.font.match.debug=true"));
    run();
    QLoggingCategory::setFilterRules(QStringLiteral("qt.text.font.match.debug=false"));
    qInstallMessageHandler(previous);
    return matches;
}

// A theme of fonts no one has made yet: every style `grownBy` pixels larger.
ui::TarlexTextTheme grownTheme(double grownBy)
{
    ui::TarlexTextTheme text = ui::tarlexTextTheme(Qt::black, true);
    for (ui::TarlexTextStyle* style :
        { &text.displayLarge, &text.displayMedium, &text.displaySmall, &text.headlineLarge, &text.headlineMedium,
            &text.headlineSmall, &text.titleLarge, &text.titleMedium, &text.titleSmall, &text.bodyLarge,
            &text.bodyMedium, &text.bodySmall, &text.labelLarge, &text.labelMedium, &text.labelSmall })
        style->size += grownBy;
    return text;
}

// A call with no time to spare sets up one font, however many fonts a new theme brings: making a
// font sets up its face, so a call that made them all before its first step held the window for
// all of them (a language applied after the start brings a theme of its own).
TEST(FontWarmUp, ACallWithNoTimeLeftSetsUpOneFontOfANewTheme)
{
    ui::registerTarlexFonts();
    const ui::TarlexTextTheme fresh = grownTheme(41);
    const ui::TarlexTextTheme another = grownTheme(57);
    const int oneFont = fontMatchesDuring([&] { QFontMetricsF(another.displayLarge.font()).height(); });
    ASSERT_GT(oneFont, 0) << "Qt logs its font matches";
    const int oneCall = fontMatchesDuring(
        [&] { EXPECT_TRUE(ui::warmUpFonts(fresh, std::chrono::microseconds(0), ui::FontWarmUp::firstScreens)); });
    EXPECT_LE(oneCall, oneFont);
}

// The calls it takes to set up the till's fonts of `till` with no time to spare, one step a call.
int callsToWarmUpTill(const ui::TarlexTheme& till)
{
    int calls = 1;
    while (ui::warmUpTillFonts(till, std::chrono::microseconds(0)) && calls < 100'000)
        ++calls;
    return calls;
}

// The till's fonts are set up a step a call (a font, or a few letters of it drawn), so that
// no call holds the window for the whole set, and in parts that end; done once for a script,
// while the other script's till (its own leading family) still has its own to set up.
TEST(FontWarmUp, SetsUpTheTillsFontsInSmallStepsOnceAScript)
{
    ui::registerTarlexFonts();
    const ui::TarlexTheme arabic = ui::TarlexTheme::till(false, AppLocale(QStringLiteral("ar")));
    const ui::TarlexTheme german = ui::TarlexTheme::till(false, AppLocale(QStringLiteral("de")));

    const int steps = callsToWarmUpTill(arabic);
    // Every size and weight the till draws in, each drawn in several steps.
    EXPECT_GT(steps, 200);
    EXPECT_LT(steps, 100'000);
    EXPECT_FALSE(ui::warmUpTillFonts(arabic, std::chrono::microseconds(0)));
    // The dark till draws in the same fonts.
    EXPECT_FALSE(ui::warmUpTillFonts(
        ui::TarlexTheme::till(true, AppLocale(QStringLiteral("ar"))), std::chrono::microseconds(0)));

    EXPECT_TRUE(ui::warmUpTillFonts(german, std::chrono::microseconds(0)));
    EXPECT_FALSE(ui::warmUpTillFonts(german, std::chrono::seconds(60)));
}

// A widget that draws an icon in its own font's company, as the program's buttons do.
class IconButton final : public QWidget {
public:
    IconButton() { resize(48, 48); }
    int iconSize = 20;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setFont(ui::iconFont(iconSize));
        painter.drawText(rect(), Qt::AlignCenter, QString(QChar(0xE0A0)));
    }
};

// An icon takes the weight of the text it is drawn among (the painter fills in what the icon
// font leaves unset from the widget's font): after the till's set-up, its icons drawn in a button
// or chip of any of its weights set up no face. The till's back button drew its arrow in the
// weight of its label, and set that face up in the till's first frame after the lock.
TEST(FontWarmUp, TheTillsIconsAmongTextsOfEveryWeightAreSetUp)
{
    ui::registerTarlexFonts();
    const ui::TarlexTheme till = ui::TarlexTheme::till(false, AppLocale(QStringLiteral("ckb")));
    while (ui::warmUpTillFonts(till, std::chrono::seconds(60))) { }
    IconButton button;
    for (const ui::TarlexTextStyle& style : { till.text().bodyMedium, till.text().labelLarge, till.text().labelMedium,
             till.data().numeric.withWeight(700) }) {
        button.setFont(style.font());
        for (const int size : { 20, 18, 13 }) {
            button.iconSize = size;
            EXPECT_EQ(fontMatchesDuring([&] { button.grab(); }), 0)
                << "weight " << style.weight << ", icon size " << size;
        }
    }
}

} // namespace

} // namespace font_warmup_test
