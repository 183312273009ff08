#include "ui/font_warmup.h"
#include "ui/fonts.h"
#include "ui/typography.h"

#include <gtest/gtest.h>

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

} // namespace

} // namespace font_warmup_test
