/*
 * Runs the automatic backup watch over a real temporary database, with fakes for its timer, resume
 * signal and file writer, and counts the backups it asks for. A test calls setUp to store a mode,
 * configure the session and start listening to the watch. It then fires triggers by advancing the
 * fake timers, calling resume or closing a shift, and reads the result from the calls the fake
 * writer recorded. The switch and the time of the last backup are key-value rows, which tests
 * rewrite between triggers to isolate the rule being checked.
 */
#include "app_state/session/app_session.h"
#include "app_state/timer/app_timer.h"
#include "core/state/provider_container.h"
#include "data/backup/backup_request.h"
#include "data/backup/backup_service.h"
#include "data/db/table_access.h"
#include "data/providers/data_providers.h"
#include "data/providers/kv_repository_provider.h"
#include "data/repositories/kv_repository.h"
#include "services/backup/auto_backup_watch.h"
#include "support/event_loop.h"
#include "support/fake_timers.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <chrono>
#include <memory>

namespace tarlex::backup {
namespace auto_backup_watch_test {
namespace {

using namespace std::chrono_literals;

// Counts the automatic backups asked for; answers at once unless told to hold them.
class CountingFiles final : public BackupFiles {
public:
    // One entry per backup asked for: a copy of the request and the callback that ends it, so a
    // test can inspect the request or answer it later.
    std::vector<std::pair<BackupRequest, Done<DeviceBackup>>> autoCalls;
    // While true, calls are recorded but left unanswered, which keeps a backup running until the
    // test calls the stored callback.
    bool hold = false;

    void writeExportFile(AppDatabase&, std::shared_ptr<const BackupRequest>, const QString&, const QDateTime&,
        Done<QString> done) override
    {
        done(QString(), nullptr);
    }
    void writeAutoBackup(AppDatabase&, std::shared_ptr<const BackupRequest> request, const QDateTime& time,
        Done<DeviceBackup> done) override
    {
        // Recorded before answering, so the count already includes this call if the answer sets
        // off further work at once.
        autoCalls.emplace_back(*request, done);
        if (!hold)
            done(DeviceBackup { QStringLiteral("/a"), QStringLiteral("a"), time, 1, 0, 0 }, nullptr);
    }
    std::vector<DeviceBackup> listAutoBackups() override { return {}; }
    QByteArray readFile(const QString&) override { return {}; }
    void deleteExport(const QString&) override { }
    void deleteAll() override { }
    RestoreOutcome restoreSqlite(AppDatabase&, const QByteArray&, RestoreInto) override { return {}; }
    QString safetyCopy(AppDatabase&) override { return {}; }
};

class FakeResume final : public AppResumeSource {
public:
    // The subscription captures this object and a slot number. Cancelling empties the slot instead
    // of erasing it, so cancelling the second of three listeners leaves the third at index 2.
    Subscription onResume(std::function<void()> listener) override
    {
        listeners.push_back(std::move(listener));
        const size_t index = listeners.size() - 1;
        return Subscription([this, index] { listeners.at(index) = nullptr; });
    }
    void resume()
    {
        // Walks a copy because a listener may subscribe while it runs, and growing the live vector
        // would invalidate the loop. Emptied slots are skipped, as calling an empty std::function
        // throws.
        for (const auto& listener : std::vector<std::function<void()>>(listeners)) {
            if (listener)
                listener();
        }
    }
    std::vector<std::function<void()>> listeners;
};

class AutoBackupWatchTest : public ::testing::Test {
protected:
    AutoBackupWatchTest()
    {
        // The fixture and the container share the same fake objects, so tests can drive them from
        // outside. The scheduler discards what it is handed, so work the container defers through
        // it does not run here.
        container = std::make_unique<state::ProviderContainer>(
            std::vector<state::Override> {
                databasePathProvider.overrideWithValue(dir.filePath(QStringLiteral("t.sqlite"))),
                app_state::timerFactoryProvider.overrideWithValue(std::shared_ptr<app_state::TimerFactory>(timers)),
                appResumeSourceProvider.overrideWithValue(std::shared_ptr<AppResumeSource>(resume)),
                backupFilesProvider.overrideWithValue(std::shared_ptr<BackupFiles>(files)),
            },
            state::ContainerOptions { .scheduler = [](std::function<void()>) {} });
    }

    AppDatabase& database() { return *container->read(appDatabaseProvider); }
    KvRepository& kv() { return *container->read(kvRepositoryProvider); }

    // A set-up device: its store row, the stored mode, the configured session, the watch kept.
    void setUp(const QString& mode)
    {
        insert(database().db(), database().stores(),
            StoresCompanion::insert(QStringLiteral("s1"), QStringLiteral("o1"), QStringLiteral("Laden"),
                QStringLiteral("IQD"), QDateTime::currentDateTimeUtc()));
        kv().identity().appMode().set(mode);
        container->notifier(app_state::sessionProvider).configure(mode, QStringLiteral("s1"));
        // The callback is empty because listening itself is what matters; the member holds the
        // subscription beyond the end of setUp.
        keep = container->listen(autoBackupWatchProvider, [](const bool*, const bool&) {});
    }

    // Inserts a shift that is already closed instead of opening one and updating it. The events
    // are drained so that work queued by the insert has run before the caller counts backups.
    void closeShift(const QString& id)
    {
        CashierShiftsCompanion shift = CashierShiftsCompanion::insert(
            id, QStringLiteral("s1"), QStringLiteral("u1"), QDateTime::currentDateTimeUtc());
        shift.statusKey = QStringLiteral("closed");
        insert(database().db(), database().cashierShifts(), shift);
        test::drainEvents();
    }

    void setTillBusy(bool busy) { container->notifier(app_state::posBusyProvider).set(busy); }
    // Clears the stored time, so the next resume finds no recent backup that would hold it back.
    void forgetLastBackup() { kv().write(QStringLiteral("backup.lastAutoAt"), std::nullopt); }
    size_t backups() const { return files->autoCalls.size(); }

    // Members are destroyed in reverse order: first the subscription, then the container, then the
    // fakes and the directory they used. Moving the container above the fakes or the directory
    // would break that.
    QTemporaryDir dir;
    std::shared_ptr<test::FakeTimerFactory> timers = std::make_shared<test::FakeTimerFactory>();
    std::shared_ptr<FakeResume> resume = std::make_shared<FakeResume>();
    std::shared_ptr<CountingFiles> files = std::make_shared<CountingFiles>();
    std::unique_ptr<state::ProviderContainer> container;
    Subscription keep;
};

TEST_F(AutoBackupWatchTest, AnOfflineStoreBacksUpThirtySecondsAfterStartAndOnResumeOncePerDay)
{
    setUp(QStringLiteral("offline"));
    timers->advance(29s);
    EXPECT_EQ(backups(), 0u);
    // 29 s gave nothing and this second completes the 30 s, so the delay is pinned to within one
    // second.
    timers->advance(1s);
    ASSERT_EQ(backups(), 1u);
    EXPECT_TRUE(files->autoCalls.at(0).first.localImagesOnly);
    // Back in the foreground within the day: the last backup is recent enough.
    resume->resume();
    EXPECT_EQ(backups(), 1u);
    forgetLastBackup();
    resume->resume();
    EXPECT_EQ(backups(), 2u);
    // The one-shot timer does not come again.
    forgetLastBackup();
    timers->advance(120s);
    EXPECT_EQ(backups(), 2u);
}

TEST_F(AutoBackupWatchTest, AClosedShiftBacksUpWhileTheSwitchIsOnWhateverTheInterval)
{
    struct Case {
        const char* name;
        const char* mode;
        std::optional<QString> stored;
        size_t expected;
    };
    // A stored switch wins in both modes; without one, offline counts as on and cloud as off.
    const std::vector<Case> cases {
        { "cloud, switch stored on", "cloud", QStringLiteral("1"), 1 },
        { "cloud, default switch", "cloud", std::nullopt, 0 },
        { "offline, switch stored off", "offline", QStringLiteral("0"), 0 },
        // Same mode as the case before, the switch's row removed by hand: the default applies.
        { "offline, default switch", "offline", std::nullopt, 1 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        files->autoCalls.clear();
        // The rows of the previous round go first, since setUp inserts store s1 again.
        database().db().execute(QStringLiteral("DELETE FROM stores"));
        database().db().execute(QStringLiteral("DELETE FROM cashier_shifts"));
        kv().write(QStringLiteral("backup.autoEnabled"), c.stored);
        // A backup made just now: only the forced run of a closed shift ignores it.
        kv().write(QStringLiteral("backup.lastAutoAt"), QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs));
        setUp(QString::fromLatin1(c.mode));
        // Builds ids such as first-cloud1 and first-cloud, so no two rounds share a shift id.
        closeShift(QStringLiteral("first-") + QString::fromLatin1(c.mode) + c.stored.value_or(QString()));
        EXPECT_EQ(backups(), c.expected);
        // Ends the round with no listener and no configured session, so the next setUp starts the
        // watch anew.
        keep.cancel();
        container->notifier(app_state::sessionProvider).reset();
    }
}

TEST_F(AutoBackupWatchTest, TheSwitchWrittenStraightIntoTheKeyValueTableRulesTheNextShiftClose)
{
    setUp(QStringLiteral("offline"));
    closeShift(QStringLiteral("sh1"));
    ASSERT_EQ(backups(), 1u);
    // Written as the sync or a restore writes it, not through the service.
    kv().write(QStringLiteral("backup.autoEnabled"), QStringLiteral("0"));
    closeShift(QStringLiteral("sh2"));
    EXPECT_EQ(backups(), 1u);
    // Plain SQL goes past the repository, so the backup after sh3 shows that the value in the
    // table counts at the moment of the close.
    database().db().execute(QStringLiteral("UPDATE kv SET value = '1' WHERE key = 'backup.autoEnabled'"));
    closeShift(QStringLiteral("sh3"));
    EXPECT_EQ(backups(), 2u);
    database().db().execute(QStringLiteral("DELETE FROM kv WHERE key = 'backup.autoEnabled'"));
    // Only the stored mode changes here, while the session stays configured as offline. The count
    // staying at 2 shows that the default follows the stored mode.
    kv().identity().appMode().set(QStringLiteral("cloud"));
    closeShift(QStringLiteral("sh4"));
    EXPECT_EQ(backups(), 2u) << "a cloud device without a stored switch makes no backup";
    // The switch also decides the timed backups: stored off, the resume after a day writes nothing.
    kv().identity().appMode().set(QStringLiteral("offline"));
    database().db().execute(QStringLiteral("INSERT INTO kv (key, value) VALUES ('backup.autoEnabled', '0')"));
    // With no last backup time the interval cannot be what stops the resume, which leaves the
    // switch stored as 0.
    forgetLastBackup();
    resume->resume();
    EXPECT_EQ(backups(), 2u);
    database().db().execute(QStringLiteral("DELETE FROM kv WHERE key = 'backup.autoEnabled'"));
    // The blocked attempt left no backup time behind, so removing the switch row is enough for the
    // offline default to let this resume through.
    resume->resume();
    EXPECT_EQ(backups(), 3u);
}

TEST_F(AutoBackupWatchTest, NothingStartsWhileASaleIsOpenAndTheNextResumeTriesAgain)
{
    setUp(QStringLiteral("offline"));
    setTillBusy(true);
    // Both triggers, the 30 s timer and the closed shift, fall while the till is busy and are
    // lost.
    timers->advance(30s);
    closeShift(QStringLiteral("sh1"));
    EXPECT_EQ(backups(), 0u);
    // A skipped attempt must not store a time: if it did, the resume below would count as too soon
    // and the day's backup would be missed.
    EXPECT_EQ(kv().read(QStringLiteral("backup.lastAutoAt")), std::nullopt);
    setTillBusy(false);
    resume->resume();
    EXPECT_EQ(backups(), 1u);
}

TEST_F(AutoBackupWatchTest, TwoShiftsClosedWhileTheFirstBackupRunsGiveOneBackup)
{
    files->hold = true;
    setUp(QStringLiteral("offline"));
    closeShift(QStringLiteral("sh1"));
    closeShift(QStringLiteral("sh2"));
    ASSERT_EQ(backups(), 1u);
    // Answering ends the held run, which lets the close of sh3 ask for a second backup. Without it
    // that run would still be in progress.
    files->autoCalls.at(0).second(DeviceBackup {}, nullptr);
    closeShift(QStringLiteral("sh3"));
    EXPECT_EQ(backups(), 2u);
}

TEST_F(AutoBackupWatchTest, DemoModeAndAnUnconfiguredSessionMakeNoBackups)
{
    setUp(QStringLiteral("demo"));
    timers->advance(30s);
    resume->resume();
    closeShift(QStringLiteral("sh1"));
    EXPECT_EQ(backups(), 0u);
    EXPECT_EQ(timers->activeCount(), 0);

    // Leaving demo for a real store starts the triggers afresh.
    kv().identity().appMode().set(QStringLiteral("offline"));
    container->notifier(app_state::sessionProvider).configure(QStringLiteral("offline"), QStringLiteral("s1"));
    // The fake time had already passed 30 s in demo mode, so this backup shows that the delay
    // counts from the new configuration.
    timers->advance(30s);
    EXPECT_EQ(backups(), 1u);

    // A reset device stops them.
    container->notifier(app_state::sessionProvider).reset();
    // Clearing the time rules out the interval as the reason for the unchanged count; what remains
    // is the reset session.
    forgetLastBackup();
    resume->resume();
    closeShift(QStringLiteral("sh2"));
    EXPECT_EQ(backups(), 1u);
}

} // namespace
} // namespace auto_backup_watch_test
} // namespace tarlex::backup
