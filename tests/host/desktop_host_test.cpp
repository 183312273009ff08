/*
 * Checks how the main window gets its size and place from the free area of a screen.
 * contentSizeFor is tested as a plain calculation, and setUpMainWindow on real widgets with the
 * screen handed in as a function, so the results do not depend on the machine's own screen.
 */
#include "host/desktop_host.h"
#include "support/screen_grab.h"

#include <QFileInfo>
#include <QRect>
#include <QWidget>

#include <gtest/gtest.h>

namespace desktop_host_test {

namespace {

using tarlex::host::contentSizeFor;
using tarlex::host::setUpMainWindow;

struct SizingCase {
    QSizeF available;
    QSizeF content;
};

// For 1440x875, ninety percent is 1296x787.5: the width is capped at 1280 and the height stays.
// For 1200x2000 it is the other way round, 1080 wide and 1800 cut to 800.
TEST(DesktopHost, ContentSizeIsNinetyPercentWithEachSideCappedOnItsOwn)
{
    const SizingCase cases[] = {
        { { 1440, 875 }, { 1280, 787.5 } },
        { { 1920, 1055 }, { 1280, 800 } },
        { { 1000, 700 }, { 900, 630 } },
        { { 1200, 2000 }, { 1080, 800 } },
    };
    for (const SizingCase& c : cases) {
        EXPECT_EQ(contentSizeFor(c.available), c.content) << c.available.width() << "x" << c.available.height();
    }
}

TEST(DesktopHost, WindowIsSizedAndCentredOnTheScreen)
{
    QWidget window;
    const QRect screen(0, 25, 1440, 875);
    setUpMainWindow(window, [&] { return std::optional<QRect>(screen); });

    // Widget sizes are whole pixels; the half pixel of 787.5 is dropped, not rounded up.
    EXPECT_EQ(window.size(), QSize(1280, 787));
    EXPECT_EQ(window.minimumSize(), QSize(360, 560));
    EXPECT_EQ(window.geometry().center(), screen.center());
}

TEST(DesktopHost, WithoutAScreenTheWindowKeepsItsSizeButGetsTheMinimum)
{
    QWidget window;
    window.resize(700, 650);
    setUpMainWindow(window, [] { return std::optional<QRect>(); });

    EXPECT_EQ(window.size(), QSize(700, 650));
    EXPECT_EQ(window.minimumSize(), QSize(360, 560));
}

TEST(DesktopHost, TheUserCannotShrinkTheContentBelowTheMinimum)
{
    QWidget window;
    setUpMainWindow(window, [] { return std::optional<QRect>(QRect(0, 0, 1000, 700)); });
    // QWidget::resize() itself holds to the minimum size, so a request for 100x100 ends at
    // 360x560.
    window.resize(100, 100);
    EXPECT_EQ(window.size(), QSize(360, 560));
}

TEST(DesktopHost, MainWindowShowsAnEmptyRoot)
{
    const std::unique_ptr<QWidget> window = tarlex::host::createMainWindow();
    setUpMainWindow(*window, [] { return std::optional<QRect>(QRect(0, 0, 1000, 700)); });
    EXPECT_NE(window->findChild<QWidget*>(QStringLiteral("app-root")), nullptr);

    const QString grab = tarlex::testing::saveScreenGrab(*window, QStringLiteral("main-window-empty"));
    EXPECT_TRUE(QFileInfo::exists(grab));
}

} // namespace

} // namespace desktop_host_test
