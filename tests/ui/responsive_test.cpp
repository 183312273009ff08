/*
 * Pins how widgets react to their width, to writing direction, to reduced motion and to the
 * palette. The width classes fixed by the first test return in the builder test, where a column
 * and its window must land in different ones. Each test builds its own windows on the stack, so no
 * widget passes from one test to the next. Geometry is read straight after a resize or the start
 * of an animation, with no event loop run in between.
 */
#include "ui/motion.h"
#include "ui/responsive.h"

#include <QLabel>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace responsive_test {

namespace {

using namespace tarlex::ui;
using std::chrono::milliseconds;

TEST(FormFactor, Breakpoints)
{
    struct Case {
        double width;
        FormFactor expected;
    };
    // Each class includes its lower bound: 599.9 is compact and 600 is medium, 1023.9 is medium
    // and 1024 is expanded. NaN compares false with every number, so its row fixes which class an
    // unordered width falls into.
    const Case cases[] = {
        { 0, FormFactor::compact },
        { 599.9, FormFactor::compact },
        { 600, FormFactor::medium },
        { 1023.9, FormFactor::medium },
        { 1024, FormFactor::expanded },
        { 4000, FormFactor::expanded },
        { std::numeric_limits<double>::quiet_NaN(), FormFactor::expanded },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.width);
        EXPECT_EQ(formFactorOf(c.width), c.expected);
    }
}

TEST(ResponsiveBuilder, FollowsItsOwnWidthNotTheWindowsAndRebuildsAcrossABreakpoint)
{
    QWidget window;
    window.resize(1400, 900);
    int builds = 0;
    auto* column = new ResponsiveBuilder(
        [&builds](QWidget& parent, FormFactor formFactor) {
            ++builds;
            return new QLabel(
                formFactor == FormFactor::compact ? QStringLiteral("cards") : QStringLiteral("table"), &parent);
        },
        &window);
    // The column is 500 wide inside a window of 1400, so the two answers differ: 500 is below 600
    // and gives compact, 1400 is past 1024 and gives expanded.
    column->setGeometry(0, 0, 500, 900);
    window.show();
    EXPECT_EQ(column->formFactor(), FormFactor::compact);
    EXPECT_EQ(windowFormFactor(column), FormFactor::expanded);
    EXPECT_EQ(qobject_cast<QLabel*>(column->content())->text(), QStringLiteral("cards"));
    EXPECT_EQ(builds, 1);

    column->resize(560, 900); // same form factor: no new build
    EXPECT_EQ(builds, 1);
    EXPECT_EQ(column->content()->width(), 560);
    // Going from 560 to 700 crosses 600, so the builder runs a second time and content() must
    // return the new label.
    column->resize(700, 900);
    EXPECT_EQ(builds, 2);
    EXPECT_EQ(column->formFactor(), FormFactor::medium);
    EXPECT_EQ(qobject_cast<QLabel*>(column->content())->text(), QStringLiteral("table"));
}

TEST(ContentWidth, CapsTheChildAndPlacesItByDirection)
{
    struct Case {
        const char* name;
        Qt::Alignment alignment;
        Qt::LayoutDirection direction;
        int expectedX;
    };
    // The capped child leaves 1400 - 1280 = 120 pixels free. Centring puts half of that, 60, on
    // the left; leading puts all 120 there in right-to-left, because the start is then the right
    // edge.
    const Case cases[] = {
        { "centred", Qt::AlignTop | Qt::AlignHCenter, Qt::LeftToRight, 60 },
        { "start, left to right", Qt::AlignTop | Qt::AlignLeading, Qt::LeftToRight, 0 },
        { "start, right to left", Qt::AlignTop | Qt::AlignLeading, Qt::RightToLeft, 120 },
        { "end, right to left", Qt::AlignTop | Qt::AlignTrailing, Qt::RightToLeft, 0 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QWidget window;
        window.setLayoutDirection(c.direction);
        auto* child = new QWidget();
        auto* content = new ContentWidth(1280, c.alignment, child, &window);
        content->setGeometry(0, 0, 1400, 300);
        window.resize(1400, 300);
        window.show();
        EXPECT_EQ(child->geometry(), QRect(c.expectedX, 0, 1280, 300));
        // Below the cap nothing is left over, so the child takes the full 900.
        content->resize(900, 300);
        EXPECT_EQ(child->width(), 900);
    }
}

TEST(Motion, ReducedMotionCollapsesDurations)
{
    QWidget window;
    auto* child = new QWidget(&window);
    EXPECT_FALSE(reduceMotion(child));
    EXPECT_EQ(motion(child, milliseconds(300)), milliseconds(300));
    // The flag is set on the window and read through the child, so the lookup has to climb the
    // parents.
    setReduceMotion(window, true);
    EXPECT_TRUE(reduceMotion(child));
    EXPECT_EQ(motion(child, milliseconds(300)), milliseconds(0));
    EXPECT_FALSE(reduceMotion(nullptr));
}

TEST(Motion, PageTransitionOnlyWithoutReducedMotion)
{
    for (const bool reduce : { false, true }) {
        SCOPED_TRACE(reduce);
        QWidget window;
        window.resize(800, 600);
        setReduceMotion(window, reduce);
        auto* page = new QWidget(&window);
        page->setGeometry(0, 0, 800, 600);
        window.show();
        animatePageIn(*page);
        EXPECT_EQ(page->graphicsEffect() != nullptr, !reduce);
        // No event runs after the start, so y still holds the first offset, about 12 of 600
        // pixels.
        if (!reduce) {
            EXPECT_GT(page->y(), 0); // starts 2 % below its place
        }
        EXPECT_EQ(page->x(), 0);
    }
}

TEST(SystemBars, StyleFollowsSurfaceAndTill)
{
    const SystemBarStyle light = systemBarStyleFor(TarlexPalette::light(), false);
    EXPECT_TRUE(light.statusBarDarkIcons);
    EXPECT_TRUE(light.navigationBarDarkIcons);
    EXPECT_TRUE(light.navigationBarContrastEnforced);
    EXPECT_EQ(light.navigationBarColor, TarlexPalette::light().background);
    EXPECT_EQ(light.statusBarColor.alpha(), 0);

    const SystemBarStyle till = systemBarStyleFor(TarlexPalette::pos(), false);
    EXPECT_FALSE(till.navigationBarDarkIcons);
    EXPECT_FALSE(till.navigationBarContrastEnforced);
    EXPECT_EQ(till.navigationBarColor, TarlexPalette::pos().background);
    // Passing true drops the contrast even for the light palette, which has it with false.
    EXPECT_FALSE(systemBarStyleFor(TarlexPalette::light(), true).navigationBarContrastEnforced);
    EXPECT_TRUE(systemBarStyleFor(TarlexPalette::dark(), false).navigationBarContrastEnforced);
}

} // namespace

} // namespace responsive_test
