/*
 * Checks how the main window is prepared: its content size is worked out from the available
 * screen, the window gets its size, position and minimum, and the platform facilities enter a
 * registry in a fixed order. The screen comes from a callback that may return nothing, so the
 * tests supply made-up screens and do not depend on the real display.
 */
#include "host/desktop_host.h"
#include "platform/platform_registry.h"
#include "screen_grab.h"

#include <QFileInfo>
#include <QRect>
#include <QWidget>

#include <gtest/gtest.h>

namespace {

using tarlex::host::contentSizeFor;
using tarlex::host::setUpMainWindow;
using tarlex::platform::PlatformRegistry;

struct SizingCase {
    QSizeF available;
    QSizeF content;
};

TEST(DesktopHost, ContentSizeIsNinetyPercentWithEachSideCappedOnItsOwn)
{
    // Each side is 90 percent of the available one, capped at 1280 by 800, and the aspect ratio is
    // not kept. For 1440 by 875 the width 1296 is cut to 1280 while the height stays 787.5.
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
    PlatformRegistry registry;
    // The top edge is not at zero, so centring that ignored the screen's origin would fail.
    const QRect screen(0, 25, 1440, 875);
    setUpMainWindow(
        window, [&] { return std::optional<QRect>(screen); }, registry);

    // A widget has whole pixels, so the computed height of 787.5 ends as 787.
    EXPECT_EQ(window.size(), QSize(1280, 787));
    EXPECT_EQ(window.minimumSize(), QSize(360, 560));
    EXPECT_EQ(window.geometry().center(), screen.center());
}

// A missing screen skips only sizing; the minimum and the registration do not depend on it.
TEST(DesktopHost, WithoutAScreenTheWindowKeepsItsSizeButGetsTheMinimumAndAllFacilities)
{
    QWidget window;
    window.resize(700, 650);
    PlatformRegistry registry;
    setUpMainWindow(
        window, [] { return std::optional<QRect>(); }, registry);

    EXPECT_EQ(window.size(), QSize(700, 650));
    EXPECT_EQ(window.minimumSize(), QSize(360, 560));
    EXPECT_EQ(registry.registeredKeys().size(), 12U);
}

TEST(DesktopHost, TheUserCannotShrinkTheContentBelowTheMinimum)
{
    QWidget window;
    PlatformRegistry registry;
    setUpMainWindow(
        window, [] { return std::optional<QRect>(QRect(0, 0, 1000, 700)); }, registry);
    window.resize(100, 100);
    // Qt holds a resize to the widget's minimum size, so the request for 100 by 100 ends at 360 by
    // 560.
    EXPECT_EQ(window.size(), QSize(360, 560));
}

TEST(DesktopHost, FacilitiesAreRegisteredInTheFixedOrder)
{
    QWidget window;
    PlatformRegistry registry;
    setUpMainWindow(window, {}, registry);

    // Compared as a sequence, so a reordered entry fails as much as a missing one.
    const std::vector<QString> expected = {
        QStringLiteral("connectivity"),
        QStringLiteral("device_info"),
        QStringLiteral("file_selector"),
        QStringLiteral("camera_scanner"),
        QStringLiteral("package_info"),
        QStringLiteral("printing"),
        QStringLiteral("screen_retriever"),
        QStringLiteral("share"),
        QStringLiteral("bluetooth_le"),
        QStringLiteral("url_launcher"),
        QStringLiteral("wakelock"),
        QStringLiteral("window_manager"),
    };
    EXPECT_EQ(registry.registeredKeys(), expected);
}

TEST(DesktopHost, EachFacilityReceivesARegistrarUnderItsOwnKey)
{
    std::vector<QString> seen;
    // The callbacks write to the list above by reference and must have run by the time
    // registerPlatformPlugins returns.
    const std::vector<tarlex::platform::PlatformPlugin> plugins = {
        { QStringLiteral("a"), [&](tarlex::platform::PlatformRegistrar& r) { seen.push_back(r.key()); } },
        { QStringLiteral("b"), [&](tarlex::platform::PlatformRegistrar& r) { seen.push_back(r.key()); } },
    };
    PlatformRegistry registry;
    tarlex::platform::registerPlatformPlugins(registry, plugins);
    EXPECT_EQ(seen, (std::vector<QString> { QStringLiteral("a"), QStringLiteral("b") }));
}

TEST(DesktopHost, MainWindowShowsAnEmptyRoot)
{
    const std::unique_ptr<QWidget> window = tarlex::host::createMainWindow();
    PlatformRegistry registry;
    setUpMainWindow(
        *window, [] { return std::optional<QRect>(QRect(0, 0, 1000, 700)); }, registry);
    // The root is found by its object name, so renaming it breaks this check.
    EXPECT_NE(window->findChild<QWidget*>(QStringLiteral("app-root")), nullptr);

    const QString grab = tarlex::testing::saveScreenGrab(*window, QStringLiteral("main-window-empty"));
    EXPECT_TRUE(QFileInfo::exists(grab));
}

} // namespace
