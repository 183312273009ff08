#include "host/desktop_host.h"
#include "platform/platform_registry.h"
#include "support/screen_grab.h"

#include <QFileInfo>
#include <QRect>
#include <QWidget>

#include <gtest/gtest.h>

namespace desktop_host_test {

namespace {

using tarlex::host::contentSizeFor;
using tarlex::host::setUpMainWindow;
using tarlex::platform::Facility;
using tarlex::platform::PlatformRegistry;

struct SizingCase {
    QSizeF available;
    QSizeF content;
};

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
    PlatformRegistry registry;
    const QRect screen(0, 25, 1440, 875);
    setUpMainWindow(
        window, [&] { return std::optional<QRect>(screen); }, registry);

    EXPECT_EQ(window.size(), QSize(1280, 787));
    EXPECT_EQ(window.minimumSize(), QSize(360, 560));
    EXPECT_EQ(window.geometry().center(), screen.center());
}

TEST(DesktopHost, WithoutAScreenTheWindowKeepsItsSizeButGetsTheMinimum)
{
    QWidget window;
    window.resize(700, 650);
    PlatformRegistry registry;
    setUpMainWindow(
        window, [] { return std::optional<QRect>(); }, registry);

    EXPECT_EQ(window.size(), QSize(700, 650));
    EXPECT_EQ(window.minimumSize(), QSize(360, 560));
}

TEST(DesktopHost, TheUserCannotShrinkTheContentBelowTheMinimum)
{
    QWidget window;
    PlatformRegistry registry;
    setUpMainWindow(
        window, [] { return std::optional<QRect>(QRect(0, 0, 1000, 700)); }, registry);
    window.resize(100, 100);
    EXPECT_EQ(window.size(), QSize(360, 560));
}

struct FakeScanner : tarlex::platform::FacilityInterface {
    static constexpr Facility facility = Facility::scanner;
    int scans = 0;
};

struct FakePrinting : tarlex::platform::FacilityInterface {
    static constexpr Facility facility = Facility::printing;
    FakeScanner* scannerSeen = nullptr;
};

TEST(DesktopHost, NoFacilityIsPublishedWhileNoneHasAnImplementation)
{
    QWidget window;
    PlatformRegistry registry;
    setUpMainWindow(window, {}, registry);
    EXPECT_TRUE(registry.published().empty());
    EXPECT_EQ(registry.find<FakeScanner>(), nullptr);
}

TEST(DesktopHost, FacilitiesPublishInListOrderAndAreFoundByTheirInterface)
{
    const std::vector<tarlex::platform::PlatformPlugin> plugins = {
        [](PlatformRegistry& r) { r.publish(std::make_unique<FakeScanner>()); },
        [](PlatformRegistry& r) {
            auto printing = std::make_unique<FakePrinting>();
            printing->scannerSeen = r.find<FakeScanner>(); // registered earlier in the list
            r.publish(std::move(printing));
        },
    };
    PlatformRegistry registry;
    tarlex::platform::registerPlatformPlugins(registry, plugins);

    EXPECT_EQ(registry.published(), (std::vector<Facility> { Facility::scanner, Facility::printing }));
    ASSERT_NE(registry.find<FakePrinting>(), nullptr);
    EXPECT_EQ(registry.find<FakePrinting>()->scannerSeen, registry.find<FakeScanner>());
    EXPECT_NE(registry.find<FakeScanner>(), nullptr);

    auto replacement = std::make_unique<FakeScanner>();
    replacement->scans = 3;
    registry.publish(std::move(replacement));
    EXPECT_EQ(registry.find<FakeScanner>()->scans, 3);
    EXPECT_EQ(registry.published(), (std::vector<Facility> { Facility::scanner, Facility::printing }));
}

TEST(DesktopHost, MainWindowShowsAnEmptyRoot)
{
    const std::unique_ptr<QWidget> window = tarlex::host::createMainWindow();
    PlatformRegistry registry;
    setUpMainWindow(
        *window, [] { return std::optional<QRect>(QRect(0, 0, 1000, 700)); }, registry);
    EXPECT_NE(window->findChild<QWidget*>(QStringLiteral("app-root")), nullptr);

    const QString grab = tarlex::testing::saveScreenGrab(*window, QStringLiteral("main-window-empty"));
    EXPECT_TRUE(QFileInfo::exists(grab));
}

} // namespace

} // namespace desktop_host_test
