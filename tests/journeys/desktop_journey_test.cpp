// What the desktop around the program gives: the till keeps the screen saver off while it is
// open and enters and leaves full screen from its header, remembered over a restart; the
// back office's long pages move three lines a wheel notch and a page a page key.

#include "journey.h"

#include "support/event_loop.h"
#include "support/fake_screen_saver.h"

#include <QAbstractScrollArea>
#include <QScrollBar>

namespace desktop_journey_test {

using namespace tarlex;

// Both tests drive the shared journey fixture as it stands, each starting the program and setting
// up its own local shop. One follows the screen saver hold and the stored full screen setting
// through the till, the home page, a restart and a stop; the other measures scroll bar values on
// three settings pages.
class Desktop : public journey::Journey { };

TEST_F(Desktop, TheTillHoldsTheScreenSaverOffAndRemembersFullScreen)
{
    // Stands before start() and outlives stop(), so one count covers both runs of the program and
    // the final release.
    test::FakeScreenSaver saver;
    ASSERT_TRUE(saver.serving()) << "the journeys' own session bus";
    start();
    setUpLocalShop(QStringLiteral("de"), QStringLiteral("Laden"), QStringLiteral("Sam"), QStringLiteral("1357"));
    // The zero here shows that the hold comes from opening the till, not from starting the
    // program.
    EXPECT_EQ(saver.held(), 0);

    go(QStringLiteral("/pos"));
    ASSERT_TRUE(reach(QStringLiteral("/pos")));
    ASSERT_TRUE(test::processEventsUntil([&] { return saver.held() == 1; }, 5000)) << "the display stays awake";
    EXPECT_FALSE(window().isFullScreen());
    click(QStringLiteral("pos-fullscreen"));
    EXPECT_TRUE(test::processEventsUntil([&] { return window().isFullScreen(); }, 3000));
    EXPECT_EQ(
        scalar(QStringLiteral("SELECT value FROM kv WHERE key = 'device.fullScreen'")).toString(), QStringLiteral("1"));

    go(QStringLiteral("/home"));
    ASSERT_TRUE(reach(QStringLiteral("/home")));
    EXPECT_TRUE(test::processEventsUntil([&] { return saver.held() == 0; }, 5000)) << "it may sleep again";

    restart();
    unlockAs(QStringLiteral("Sam"), QStringLiteral("1357"));
    go(QStringLiteral("/pos"));
    ASSERT_TRUE(reach(QStringLiteral("/pos")));
    EXPECT_TRUE(test::processEventsUntil([&] { return window().isFullScreen(); }, 5000))
        << "the till opens in full screen again";
    click(QStringLiteral("pos-fullscreen"));
    EXPECT_TRUE(test::processEventsUntil([&] { return !window().isFullScreen(); }, 3000));
    // Leaving full screen must leave no stored value at all; a stored "0" would fail here.
    EXPECT_FALSE(scalar(QStringLiteral("SELECT value FROM kv WHERE key = 'device.fullScreen'")).isValid());
    // The till is still open, so the hold outlasts full screen and the release below comes from
    // stop().
    EXPECT_EQ(saver.held(), 1);
    stop();
    EXPECT_TRUE(test::processEventsUntil([&] { return saver.held() == 0; }, 5000)) << "closing lets it go";
}

TEST_F(Desktop, LongPagesMoveThreeLinesANotchAndAPageAKey)
{
    start();
    setUpLocalShop(QStringLiteral("en"), QStringLiteral("Shop"), QStringLiteral("Sam"), QStringLiteral("1357"));
    for (const char* path : { "/settings/store", "/settings/printer", "/settings" }) {
        SCOPED_TRACE(path);
        go(QString::fromLatin1(path));
        ASSERT_TRUE(reach(QString::fromLatin1(path)));
        QWidget* page = find(QStringLiteral("kpage"));
        ASSERT_NE(page, nullptr);
        // Direct children only, so a scroll area nested deeper in the page is not measured by
        // mistake.
        auto* scroll = page->findChild<QAbstractScrollArea*>(QString(), Qt::FindDirectChildrenOnly);
        ASSERT_NE(scroll, nullptr);
        // The range can grow while the page loads; a timeout is reported by the assertion below.
        test::processEventsUntil([&] { return scroll->verticalScrollBar()->maximum() > 200; }, 5000);
        QScrollBar* bar = scroll->verticalScrollBar();
        ASSERT_GT(bar->maximum(), 200) << "the page is longer than the window";
        const int top = bar->value();
        wheel(*scroll->viewport(), 1, QPoint(scroll->viewport()->width() - 8, scroll->viewport()->height() / 2));
        EXPECT_GE(bar->value() - top, 40) << "one notch moves about three lines";
        EXPECT_LE(bar->value() - top, 120);
        const int afterNotch = bar->value();
        key(Qt::Key_PageDown);
        // Near the end only the remaining distance counts: with a maximum of 250, a value of 60
        // and a viewport of 600, 190 is enough, not 300.
        EXPECT_GE(bar->value() - afterNotch, std::min(bar->maximum() - afterNotch, scroll->viewport()->height() / 2))
            << "a page key moves a page";
        const int afterPage = bar->value();
        key(Qt::Key_PageUp);
        // Page Up goes back exactly one page step, stopping at 0: from 250 with a step of 600 it
        // lands on 0.
        EXPECT_EQ(bar->value(), std::max(0, afterPage - bar->pageStep()));
    }
}

} // namespace desktop_journey_test
