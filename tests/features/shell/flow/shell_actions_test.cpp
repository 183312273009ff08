#include "features/shell/flow/shell_actions.h"
#include "features/shell/state/shell_ports.h"
#include "features/shell/state/update_reminder.h"

#include "app_state/preferences/preferences.h"
#include "app_state/session/app_session.h"
#include "core/state/provider_container.h"
#include "core/time/app_clock.h"
#include "data/providers/data_providers.h"
#include "data/providers/kv_repository_provider.h"
#include "data/repositories/kv_repository.h"
#include "services/update/update_state.h"
#include "support/event_loop.h"
#include "support/fake_clock.h"
#include "support/fake_monotonic_clock.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace tarlex::shell {
namespace shell_actions_test {
namespace {

// A device whose database lives across starts, with a wall clock that stands still.
struct Device {
    std::unique_ptr<state::ProviderContainer> start()
    {
        return std::make_unique<state::ProviderContainer>(std::vector<state::Override> {
            databasePathProvider.overrideWithValue(dir.filePath(QStringLiteral("t.sqlite"))),
            appClockProvider.overrideWithValue(clock) });
    }
    QTemporaryDir dir;
    FakeClock wall { QDateTime(QDate(2027, 3, 1), QTime(9, 0), Qt::UTC) };
    FakeMonotonicClock elapsed;
    std::shared_ptr<AppClock> clock = std::make_shared<AppClock>(wall, elapsed);
};

class FakeUpdater final : public UpdateService {
public:
    void installNow() override { ++installs; }
    int installs = 0;
};

const UpdateState important { .phase = UpdatePhase::available, .version = QStringLiteral("2.4.0"), .important = true };

// "Later" keeps its time on the clock that deadlines are read against: the server's once this
// run has measured it. A record kept on a device clock that runs a day behind would hold the
// reminder back a day too long.
TEST(ShellActionsTest, APutOffReminderIsTimedByTheServersClockWhenKnown)
{
    struct Case {
        const char* name;
        std::optional<int64_t> serverAheadMs;
        QDateTime kept;
    };
    const Case cases[] = {
        { "the device's own time", std::nullopt, QDateTime(QDate(2027, 3, 1), QTime(9, 0), Qt::UTC) },
        { "the server runs a day ahead", 86400000, QDateTime(QDate(2027, 3, 2), QTime(9, 0), Qt::UTC) },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Device device;
        if (c.serverAheadMs)
            device.clock->adoptServerOffset(*c.serverAheadMs);
        std::unique_ptr<state::ProviderContainer> run = device.start();
        ShellActions actions(shellPorts(*run));
        ASSERT_TRUE(actions.takeStartReminder(important));
        actions.putOffReminder(important.version);
        const std::optional<ReminderDismissed> kept
            = decodeReminderDismissed(run->read(kvRepositoryProvider)->read(QString::fromLatin1(kUpdateReminderKey)));
        ASSERT_TRUE(kept.has_value());
        EXPECT_EQ(kept->at, c.kept);
        EXPECT_EQ(kept->version, important.version);
    }
}

// The reminder is decided once per run, also by a second flow of the same run (the shell is
// built again on each sign-in), and a put-off record holds across a restart.
TEST(ShellActionsTest, TheStartReminderIsDecidedOncePerRunAndRemembersBeingPutOff)
{
    Device device;
    {
        std::unique_ptr<state::ProviderContainer> run = device.start();
        EXPECT_TRUE(ShellActions(shellPorts(*run)).takeStartReminder(important));
        ShellActions again(shellPorts(*run));
        EXPECT_FALSE(again.takeStartReminder(important));
        again.putOffReminder(important.version);
    }
    struct Case {
        const char* name;
        int hoursLater;
        std::optional<QString> version;
        bool remind;
    };
    const Case cases[] = {
        { "the next start, the same version", 1, QStringLiteral("2.4.0"), false },
        { "the next start, a newer version", 1, QStringLiteral("2.5.0"), true },
        { "three days later, the same version", 72, QStringLiteral("2.4.0"), true },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        device.wall.set(QDateTime(QDate(2027, 3, 1), QTime(9, 0), Qt::UTC).addSecs(c.hoursLater * 3600));
        std::unique_ptr<state::ProviderContainer> run = device.start();
        UpdateState offered = important;
        offered.version = c.version;
        EXPECT_EQ(ShellActions(shellPorts(*run)).takeStartReminder(offered), c.remind);
        EXPECT_TRUE(run->read(startReminderDecidedProvider));
    }
}

// The user menu's choices: another member is asked for again after the lock, a plain lock
// keeps the last one; the language and theme are kept for the next start; the install goes to
// the updater when one runs.
TEST(ShellActionsTest, TheMenuChoicesReachTheSessionThePreferencesAndTheUpdater)
{
    Device device;
    const app_state::SessionUser owner { QStringLiteral("owner"), QStringLiteral("Sara"), QStringLiteral("OWNER") };
    struct Case {
        const char* name;
        bool switchUser;
        std::optional<QString> lastUser;
    };
    for (const Case& c :
        { Case { "lock", false, QStringLiteral("owner") }, Case { "switch user", true, std::nullopt } }) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<state::ProviderContainer> run = device.start();
        run->notifier(app_state::sessionProvider).configure(QStringLiteral("offline"), QStringLiteral("s1"));
        run->notifier(app_state::sessionProvider).unlock(owner);
        run->notifier(app_state::lastUserProvider).set(QStringLiteral("owner"));
        ShellActions actions(shellPorts(*run));
        if (c.switchUser)
            actions.switchUser();
        else
            actions.lock();
        EXPECT_FALSE(run->read(app_state::sessionProvider).user.has_value());
        EXPECT_EQ(run->read(app_state::lastUserProvider), c.lastUser);
    }

    {
        std::unique_ptr<state::ProviderContainer> run = device.start();
        ShellActions actions(shellPorts(*run));
        actions.chooseLanguage(QStringLiteral("ckb"));
        actions.chooseTheme(app_state::ThemeMode::dark);
        EXPECT_FALSE(actions.installUpdate());
        auto updater = std::make_shared<FakeUpdater>();
        run->notifier(updateServiceProvider).set(updater);
        EXPECT_TRUE(actions.installUpdate());
        EXPECT_EQ(updater->installs, 1);
    }
    std::unique_ptr<state::ProviderContainer> next = device.start();
    EXPECT_TRUE(tarlex::test::processEventsUntil([&] {
        const auto locale = next->read(app_state::localePreferenceProvider);
        const auto theme = next->read(app_state::themeModePreferenceProvider);
        return locale.hasValue() && locale.value() == QStringLiteral("ckb") && theme.hasValue()
            && theme.value() == app_state::ThemeMode::dark;
    }));
}

} // namespace
} // namespace shell_actions_test
} // namespace tarlex::shell
