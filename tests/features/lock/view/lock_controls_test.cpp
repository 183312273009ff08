/*
 * Checks the smaller parts of the lock screen on their own: the pause text, the number of grid
 * columns, the card of demo PINs and the clock. The first two are plain functions, tested by value
 * around their limits. The clock runs on a fake wall clock and a fake monotonic one, so the test
 * sets the time and calls the minute step itself instead of waiting.
 */
#include "data/providers/data_providers.h"
#include "features/lock/view/lock_clock.h"
#include "features/lock/view/lock_member_tile.h"
#include "features/lock/view/pin_panel.h"
#include "l10n/app_locale.h"
#include "l10n/l10n.h"
#include "ui/theme_scope.h"

#include "support/fake_clock.h"
#include "support/fake_monotonic_clock.h"

#include <QLabel>
#include <QTimer>

#include <gtest/gtest.h>

#include <memory>

namespace lock_controls_test {

namespace {

using namespace tarlex;
using namespace tarlex::lock;

TEST(LockPieces, PauseTextCountsSecondsThenShowsTheTime)
{
    const AppLocalizations en = lookupAppLocalizations(AppLocale::fromTag(QStringLiteral("en")));
    // Wraps the time in U+2066 and U+2069, a left-to-right isolate, so that it keeps its order
    // inside right-to-left text.
    const auto isolated = [](const char* time) { return QChar(0x2066) + QString::fromLatin1(time) + QChar(0x2069); };
    struct Case {
        const char* name;
        int seconds;
        QString expected;
    } cases[] = {
        { "one second", 1, QStringLiteral("Too many attempts. Please try again in 1 second.") },
        { "59 seconds stay a count", 59, QStringLiteral("Too many attempts. Please try again in 59 seconds.") },
        { "60 seconds are a minute", 60,
            QStringLiteral("Too many attempts. Please try again in ") + isolated("1:00") + u'.' },
        { "half an hour", 1800, QStringLiteral("Too many attempts. Please try again in ") + isolated("30:00") + u'.' },
        { "an hour and more", 3725,
            QStringLiteral("Too many attempts. Please try again in ") + isolated("1:02:05") + u'.' },
    };
    // 3725 seconds are 1 hour, 2 minutes and 5 seconds, hence 1:02:05; below an hour the hour part
    // is left out, as in 30:00.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(pauseText(en, c.seconds), c.expected);
    }
}

TEST(LockPieces, GridColumnsByWidth)
{
    // The second column comes at exactly 492, and a width of 4000 still gives no more than three.
    struct Case {
        int width;
        int columns;
    } cases[] = { { 100, 1 }, { 240, 1 }, { 491, 1 }, { 492, 2 }, { 504, 2 }, { 1000, 3 }, { 4000, 3 } };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.width);
        EXPECT_EQ(lockGridColumns(c.width), c.columns);
    }
}

TEST(LockPieces, DemoCardListsOwnerManagerCashier)
{
    QWidget root;
    applyTheme(root, ui::TarlexTheme::light());
    state::ProviderContainer container;
    QWidget* card = makeDemoPinsCard(container, &root);
    std::vector<QString> order;
    for (QWidget* chip : card->findChildren<QWidget*>()) {
        if (chip->objectName().startsWith(u"lock-demo-pin-")) {
            // The prefix lock-demo-pin- has 14 characters, so what remains is the role key.
            order.push_back(chip->objectName().mid(14));
        }
    }
    EXPECT_EQ(order,
        (std::vector<QString> { QStringLiteral("OWNER"), QStringLiteral("MANAGER"), QStringLiteral("CASHIER") }));
}

// The clock reads the corrected clock and waits for the next full minute, each time anew.
TEST(LockClock, MovesOnAtEachFullMinute)
{
    // On a full minute the wait is a whole minute and not 0, so the timer does not fire again at
    // once.
    EXPECT_EQ(msToNextMinute(0), 60000);
    EXPECT_EQ(msToNextMinute(59999), 1);

    FakeClock wall(QDateTime(QDate(2026, 3, 7), QTime(12, 34, 56, 789), Qt::UTC));
    FakeMonotonicClock elapsed;
    auto clock = std::make_shared<AppClock>(wall, elapsed);
    state::ProviderContainer container({ appClockProvider.overrideWithValue(clock) });
    QWidget root;
    applyTheme(root, ui::TarlexTheme::light());
    auto* lockClock = new LockClock(container, QStringLiteral("UTC"), true, &root);
    EXPECT_EQ(lockClock->timeText(), QStringLiteral("12:34"));
    // 56.789 seconds into the minute leave 60000 - 56789 = 3211 ms.
    EXPECT_EQ(lockClock->minuteTimer().interval(), 3211);
    EXPECT_TRUE(lockClock->minuteTimer().isActive());

    wall.set(QDateTime(QDate(2026, 3, 7), QTime(12, 35, 0, 2), Qt::UTC));
    // Called by hand in place of the timer, 2 ms past the minute. The next wait is 59998 and not
    // 60000, so lateness does not add up.
    lockClock->minuteReached();
    EXPECT_EQ(lockClock->timeText(), QStringLiteral("12:35"));
    EXPECT_EQ(lockClock->minuteTimer().interval(), 59998);
    EXPECT_FALSE(lockClock->dayText().isEmpty());

    // Without a zone the default store zone decides (Baghdad, three hours ahead of UTC).
    auto* baghdad = new LockClock(container, std::nullopt, false, &root);
    EXPECT_EQ(baghdad->timeText(), QStringLiteral("15:35"));
}

} // namespace

} // namespace lock_controls_test
