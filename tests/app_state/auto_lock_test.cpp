/*
 * Checks when an idle session is locked, by moving fake time forward and looking at whether a user
 * is still signed in. The fixture configures a session and starts an AutoLock on the same
 * container and timers the tests drive. Changes to the stored minutes arrive through the event
 * loop, so setMinutes drains it before anything is checked.
 */
#include "app_state/auto_lock/auto_lock.h"
#include "app_state/preferences/preferences.h"
#include "app_state_fixture.h"
#include "data/repositories/device_preferences.h"
#include "support/event_loop.h"

#include <QMouseEvent>
#include <QTest>
#include <QWidget>

namespace auto_lock_test {

using namespace tarlex;
using namespace tarlex::app_state;
using namespace std::chrono_literals;

namespace {

class AutoLockTest : public test::AppStateFixture {
protected:
    AutoLockTest()
    {
        session().configure(QStringLiteral("offline"), QStringLiteral("s1"));
        autoLock = std::make_unique<AutoLock>(*container, *timers);
        test::drainEvents();
    }
    bool signedIn() { return container->read(sessionProvider).user.has_value(); }
    void unlock() { session().unlock({ QStringLiteral("u1"), QStringLiteral("Aso"), QStringLiteral("OWNER") }); }
    void setMinutes(int minutes)
    {
        kv().preferences().autoLockMinutes().set(minutes);
        test::drainEvents();
    }

    // Declared in the derived class, so it is destroyed before the container and the timers it was
    // built on.
    std::unique_ptr<AutoLock> autoLock;
};

TEST_F(AutoLockTest, LocksAfterTheIdleStretch)
{
    EXPECT_FALSE(autoLock->armed()) << "no timer while nobody is signed in";
    unlock();
    EXPECT_TRUE(autoLock->armed()) << "an unlock starts the stretch at once";
    // No minutes are stored, so the default of ten applies: one second short of it still leaves
    // the user signed in.
    timers->advance(9min + 59s);
    EXPECT_TRUE(signedIn());
    timers->advance(1s);
    EXPECT_FALSE(signedIn());
    EXPECT_FALSE(autoLock->armed());
}

TEST_F(AutoLockTest, ActivityAnywhereStartsTheStretchAgain)
{
    QWidget window;
    window.resize(200, 200);
    window.show();
    unlock();
    // The mouse moves at minute 9 and the key is pressed at minute 18, so the user is still in at
    // minute 27 and locked out at 28, ten minutes after the key.
    timers->advance(9min);
    QTest::mouseMove(&window, QPoint(20, 20));
    timers->advance(9min);
    EXPECT_TRUE(signedIn()) << "moving the mouse without clicking resets the stretch";
    QTest::keyClick(&window, Qt::Key_A);
    timers->advance(9min);
    EXPECT_TRUE(signedIn());
    timers->advance(1min);
    EXPECT_FALSE(signedIn());
}

TEST_F(AutoLockTest, MinutesFromTheStore)
{
    struct Case {
        const char* name;
        int minutes;
        std::optional<std::chrono::minutes> stretch;
    };
    // Stored minutes are written directly here, past the check in Preferences, which is how a
    // negative number can get into the store.
    const Case cases[] = {
        { "five", 5, 5min },
        { "off", 0, std::nullopt },
        { "negative behaves like ten", -5, 10min },
    };
    unlock();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        setMinutes(c.minutes);
        EXPECT_EQ(autoLock->stretch(), c.stretch);
        EXPECT_EQ(autoLock->armed(), c.stretch.has_value());
    }
    setMinutes(0);
    timers->advance(24h);
    EXPECT_TRUE(signedIn()) << "off never locks";
}

TEST_F(AutoLockTest, ABusyTillPostponesTwiceThenLocks)
{
    unlock();
    container->notifier(posBusyProvider).set(true);
    // Each expiry while the till is busy starts another stretch: the user stays in at 10 and 20
    // minutes and is locked out at 30.
    timers->advance(10min);
    EXPECT_TRUE(signedIn());
    EXPECT_EQ(autoLock->postponements(), 1);
    timers->advance(10min);
    EXPECT_TRUE(signedIn());
    timers->advance(10min);
    EXPECT_FALSE(signedIn()) << "the third expiry locks although the till is still busy";

    unlock();
    // One second is left when the till is freed. Without a new stretch the nine minutes that
    // follow would lock.
    timers->advance(10min - 1s);
    container->notifier(posBusyProvider).set(false);
    timers->advance(9min);
    EXPECT_TRUE(signedIn()) << "the till no longer busy starts the full stretch again";
}

TEST_F(AutoLockTest, PreferencesGuardTheMinutes)
{
    auto& preferences = *container->read(preferencesProvider);
    // A manager is refused and nothing is written; after unlock() signs in an owner, the same call
    // goes through.
    session().unlock({ QStringLiteral("m"), QStringLiteral("Mani"), QStringLiteral("MANAGER") });
    EXPECT_FALSE(preferences.setAutoLockMinutes(-3));
    EXPECT_FALSE(kv().preferences().autoLockMinutes().get());
    unlock();
    EXPECT_TRUE(preferences.setAutoLockMinutes(-3));
    EXPECT_EQ(kv().preferences().autoLockMinutes().get(), 0) << "negative is stored as 0";
}

} // namespace

} // namespace auto_lock_test
