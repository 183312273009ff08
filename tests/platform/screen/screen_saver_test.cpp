#include "platform/screen/screen_saver.h"
#include "support/event_loop.h"
#include "support/fake_screen_saver.h"
#include "support/session_bus.h"

#include <gtest/gtest.h>

#include <memory>

namespace screen_saver_test {

using namespace tarlex;

// The hold is asked for once however often the till says so, let go when it closes, and let
// go when the program ends with it held.
TEST(DesktopScreenSaver, HoldsOnceAndLetsGo)
{
    test::PrivateSessionBus bus;
    ASSERT_FALSE(bus.address().isEmpty()) << "dbus-daemon is installed";
    test::FakeScreenSaver saver(bus.address());
    ASSERT_TRUE(saver.serving());
    std::vector<QString> failures;
    const auto failed = [&](const QString& error) { failures.push_back(error); };

    auto inhibitor = platform::desktopScreenSaver(bus.address());
    inhibitor->setInhibited(true, failed);
    inhibitor->setInhibited(true, failed);
    ASSERT_TRUE(test::processEventsUntil([&] { return saver.held() == 1; }, 5000));
    test::drainEvents();
    EXPECT_EQ(saver.inhibits(), 1) << "asked once";
    inhibitor->setInhibited(false, failed);
    ASSERT_TRUE(test::processEventsUntil([&] { return saver.held() == 0; }, 5000));
    inhibitor->setInhibited(false, failed);
    test::drainEvents();
    EXPECT_EQ(saver.releases(), 1);

    // Closed while the question is still on its way: the hold is let go as soon as it comes.
    inhibitor->setInhibited(true, failed);
    inhibitor->setInhibited(false, failed);
    ASSERT_TRUE(test::processEventsUntil([&] { return saver.inhibits() == 2 && saver.releases() == 2; }, 5000));
    EXPECT_EQ(saver.held(), 0);

    inhibitor->setInhibited(true, failed);
    ASSERT_TRUE(test::processEventsUntil([&] { return saver.inhibits() == 3; }, 5000));
    // Gone before the answer came, or after: the hold is let go either way.
    inhibitor.reset();
    EXPECT_TRUE(test::processEventsUntil([&] { return saver.held() == 0; }, 5000)) << "the program ended";
    EXPECT_TRUE(failures.empty());
}

TEST(DesktopScreenSaver, ABusWithoutAScreenSaverIsReported)
{
    test::PrivateSessionBus bus;
    ASSERT_FALSE(bus.address().isEmpty());
    std::vector<QString> failures;
    auto inhibitor = platform::desktopScreenSaver(bus.address());
    inhibitor->setInhibited(true, [&](const QString& error) { failures.push_back(error); });
    ASSERT_TRUE(test::processEventsUntil([&] { return !failures.empty(); }, 5000));
    EXPECT_TRUE(failures.front().contains(QStringLiteral("org.freedesktop.ScreenSaver")))
        << failures.front().toStdString();

    failures.clear();
    auto nowhere = platform::desktopScreenSaver(QStringLiteral("unix:path=/nonexistent/bus"));
    nowhere->setInhibited(true, [&](const QString& error) { failures.push_back(error); });
    EXPECT_EQ(failures.size(), 1u) << "no bus: said at once";
}

} // namespace screen_saver_test
