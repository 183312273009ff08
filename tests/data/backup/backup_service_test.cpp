/*
 * Checks when the backup service writes, shares, queues or refuses a backup, against the test
 * fixture's database and settings but with fake device files. The service gets its clock, app
 * version and activity log as callbacks that the fixture controls, and these answer on the spot.
 * With the fake files answering at once too, a whole run ends before the call into the service
 * returns, and the tests rely on this to read results on the next line. A test that needs a backup
 * still running turns the immediate answer off and later answers the recorded call by its index.
 */
#include "data/backup/backup_request.h"
#include "data/backup/backup_service.h"
#include "data/repositories/kv_repository.h"

#include "../repo_fixture.h"
#include "data/repositories/device_identity.h"

#include <functional>

namespace tarlex::testing {
namespace backup_service_test {
namespace {

using backup::BackupFiles;
using backup::BackupRequest;
using backup::BackupService;
using backup::DeviceBackup;

// Device files that record what they were asked to write and answer when the test says so.
class FakeBackupFiles final : public BackupFiles {
public:
    // One automatic backup asked for. The request is held by value so that a test can inspect it
    // afterwards, and the callback is kept so that the answer can come later.
    struct AutoCall {
        BackupRequest request;
        QDateTime time;
        Done<DeviceBackup> done;
    };
    std::vector<AutoCall> autoCalls;
    std::vector<QString> exportNames;
    // When true, the callback runs inside writeAutoBackup; when false, the backup stays running
    // until the test calls answer with its index.
    bool answerAtOnce = true;
    // Looked at when a call is answered, not when it is recorded. Exports ignore it and succeed.
    std::exception_ptr failWith;

    void answer(size_t call)
    {
        AutoCall& c = autoCalls.at(call);
        if (failWith)
            c.done(DeviceBackup {}, failWith);
        else
            c.done(DeviceBackup { QStringLiteral("/auto/x.tarlex"), QStringLiteral("x.tarlex"), c.time, 10, 1, 2 },
                nullptr);
    }

    // Answers at once whatever answerAtOnce says, so an export cannot be held open the way an
    // automatic backup can.
    void writeExportFile(AppDatabase&, std::shared_ptr<const BackupRequest> request, const QString& fileName,
        const QDateTime&, Done<QString> done) override
    {
        exportNames.push_back(fileName);
        lastExportRequest = *request;
        done(QStringLiteral("/export/") + fileName, nullptr);
    }
    void writeAutoBackup(AppDatabase&, std::shared_ptr<const BackupRequest> request, const QDateTime& time,
        Done<DeviceBackup> done) override
    {
        autoCalls.push_back({ *request, time, std::move(done) });
        if (answerAtOnce)
            answer(autoCalls.size() - 1);
    }
    std::vector<DeviceBackup> listAutoBackups() override { return {}; }
    QByteArray readFile(const QString&) override { return {}; }
    void deleteExport(const QString&) override { }
    void deleteAll() override { }
    backup::RestoreOutcome restoreSqlite(AppDatabase&, const QByteArray&, backup::RestoreInto) override { return {}; }
    QString safetyCopy(AppDatabase&) override { return {}; }

    BackupRequest lastExportRequest;
};

class BackupServiceTest : public RepoTest {
protected:
    void SetUp() override
    {
        RepoTest::SetUp();
        // The fixture's m_app keeps ownership. The empty deleter keeps this second pointer from
        // deleting the same database again.
        m_shared = std::shared_ptr<AppDatabase>(m_app.get(), [](AppDatabase*) {});
        kv = std::make_shared<KvRepository>(app());
        files = std::make_shared<FakeBackupFiles>();
        BackupService::Parts parts;
        parts.database = m_shared;
        parts.kv = kv;
        parts.files = files;
        // Answering synchronously matters: autoRun counts the files right after its call, and a
        // version that came later would make each run look refused.
        parts.appVersion = [](std::function<void(QString)> done) { done(QStringLiteral("3.0.1+12")); };
        parts.recordActivity = [this](const QString& activity) { activities.push_back(activity); };
        // Reads the member at each call, so a test moves the service's clock by assigning to now.
        parts.now = [this] { return now; };
        service = std::make_unique<BackupService>(std::move(parts));
    }

    // Runs one automatic backup and tells whether a file was written.
    bool autoRun(bool force, std::function<bool()> busy = {})
    {
        // The list grows over a whole test, so a run is recognised by the count going up, not by
        // the list being non-empty.
        const size_t before = files->autoCalls.size();
        service->runAutoBackup(force, std::move(busy), [](std::optional<DeviceBackup>, std::exception_ptr) {});
        return files->autoCalls.size() > before;
    }

    std::shared_ptr<AppDatabase> m_shared;
    std::shared_ptr<KvRepository> kv;
    std::shared_ptr<FakeBackupFiles> files;
    std::unique_ptr<BackupService> service;
    std::vector<QString> activities;
    // This is 2024-03-01 09:30 UTC, as the text stored by the export test shows.
    QDateTime now = at(0);
};

TEST_F(BackupServiceTest, TheSwitchFollowsTheStoredValueOrElseTheAppMode)
{
    struct Case {
        const char* name;
        std::optional<QString> stored;
        std::optional<QString> mode;
        bool expected;
    };
    // A stored value wins over the mode: "1" is on even under cloud, "0" is off even under
    // offline. With nothing stored, offline is the one mode here that gives on.
    const std::vector<Case> cases {
        { "nothing stored, offline", std::nullopt, QStringLiteral("offline"), true },
        { "nothing stored, cloud", std::nullopt, QStringLiteral("cloud"), false },
        { "nothing stored, demo", std::nullopt, QStringLiteral("demo"), false },
        { "nothing stored, no mode", std::nullopt, std::nullopt, false },
        { "stored on, cloud", QStringLiteral("1"), QStringLiteral("cloud"), true },
        { "stored off, offline", QStringLiteral("0"), QStringLiteral("offline"), false },
        { "something else stored, offline", QStringLiteral("yes"), QStringLiteral("offline"), true },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Both settings are written in each round, empty ones included, because the rows share one
        // store and would otherwise inherit the values of the row before.
        kv->write(QStringLiteral("backup.autoEnabled"), c.stored);
        kv->identity().appMode().set(c.mode);
        EXPECT_EQ(service->autoEnabled(), c.expected);
    }
    // Off has to be stored as "0" rather than by clearing the key: the last row left the mode at
    // offline, where an empty key reads as on.
    service->setAutoEnabled(false);
    EXPECT_EQ(kv->read(QStringLiteral("backup.autoEnabled")), QStringLiteral("0"));
    service->setAutoEnabled(true);
    EXPECT_EQ(kv->read(QStringLiteral("backup.autoEnabled")), QStringLiteral("1"));
}

TEST_F(BackupServiceTest, AnAutomaticBackupIsWrittenOnlyWhenItsConditionsHold)
{
    const qint64 day = 24LL * 60 * 60 * 1000;
    struct Case {
        const char* name;
        std::optional<QString> mode;
        std::optional<QString> stored;
        bool store;
        std::optional<qint64> lastAgoMs; // how long before now the last automatic backup ran
        bool force;
        bool busy;
        bool written;
    };
    // Forcing overrides the switch and the 24-hour wait, but neither demo mode, a missing mode nor
    // a missing store. The wait ends at exactly 24 hours: 86,340,000 ms is too early, 86,400,000
    // ms is due. A negative age puts the last backup a day in the future, which counts as not yet
    // due.
    const std::vector<Case> cases {
        { "a new offline store", QStringLiteral("offline"), std::nullopt, true, std::nullopt, false, false, true },
        { "a cloud store with the default switch", QStringLiteral("cloud"), std::nullopt, true, std::nullopt, false,
            false, false },
        { "a cloud store switched on", QStringLiteral("cloud"), QStringLiteral("1"), true, std::nullopt, false, false,
            true },
        { "switched off", QStringLiteral("offline"), QStringLiteral("0"), true, std::nullopt, false, false, false },
        { "switched off but forced", QStringLiteral("offline"), QStringLiteral("0"), true, std::nullopt, true, false,
            true },
        { "demo mode, even forced", QStringLiteral("demo"), QStringLiteral("1"), true, std::nullopt, true, false,
            false },
        { "no app mode, forced", std::nullopt, QStringLiteral("1"), true, std::nullopt, true, false, false },
        { "no store row", QStringLiteral("offline"), std::nullopt, false, std::nullopt, true, false, false },
        { "23 hours 59 minutes after the last", QStringLiteral("offline"), std::nullopt, true, day - 60000, false,
            false, false },
        { "exactly 24 hours after the last", QStringLiteral("offline"), std::nullopt, true, day, false, false, true },
        { "the clock set back before the last", QStringLiteral("offline"), std::nullopt, true, -day, false, false,
            false },
        { "forced a minute after the last", QStringLiteral("offline"), std::nullopt, true, 60000, true, false, true },
        { "the till busy", QStringLiteral("offline"), std::nullopt, true, std::nullopt, false, true, false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Clears the row of the round before, so that the case without a store really has none.
        db().execute(QStringLiteral("DELETE FROM stores"));
        if (c.store)
            addStore();
        kv->identity().appMode().set(c.mode);
        kv->write(QStringLiteral("backup.autoEnabled"), c.stored);
        // Subtracting the age gives the time: 23 hours 59 minutes before now is 2024-02-29 09:31,
        // and an age of minus one day is 2024-03-02 09:30.
        const std::optional<QDateTime> last
            = c.lastAgoMs ? std::optional<QDateTime>(now.addMSecs(-*c.lastAgoMs)) : std::nullopt;
        // Set even when empty, since a round that wrote a file has moved this time to now and
        // would block the next unforced one.
        service->lastAutoAt().set(last);
        // The count before the run is also the index of the request that the run adds.
        const size_t before = files->autoCalls.size();
        EXPECT_EQ(autoRun(c.force, [&c] { return c.busy; }), c.written);
        // The last backup's time moves only with a written file.
        EXPECT_EQ(service->lastAutoAt().get(), c.written ? std::optional<QDateTime>(now) : last);
        if (c.written) {
            const BackupRequest& request = files->autoCalls.at(before).request;
            EXPECT_TRUE(request.includeImages);
            EXPECT_TRUE(request.localImagesOnly);
            EXPECT_EQ(request.mode, c.mode);
            EXPECT_EQ(request.appVersion, QStringLiteral("3.0.1+12"));
            EXPECT_EQ(files->autoCalls.at(before).time, now);
        }
    }
}

TEST_F(BackupServiceTest, ConcurrentCallsShareTheRunningBackupAndAFailureKeepsTheLastTime)
{
    addStore();
    kv->identity().appMode().set(QStringLiteral("offline"));
    // Holds the first backup open so that the second call arrives while it is running.
    files->answerAtOnce = false;
    int answered = 0;
    std::vector<std::optional<DeviceBackup>> results;
    const auto collect = [&](std::optional<DeviceBackup> backup, std::exception_ptr) {
        ++answered;
        results.push_back(backup);
    };
    service->runAutoBackup(true, {}, collect);
    // Unforced, so it joins the running backup; a forced call here would ask for one more of its
    // own.
    service->runAutoBackup(false, {}, collect);
    ASSERT_EQ(files->autoCalls.size(), 1u);
    EXPECT_TRUE(service->autoBackupRunning());
    files->answer(0);
    EXPECT_EQ(answered, 2);
    EXPECT_TRUE(results.at(0).has_value());
    EXPECT_EQ(results.at(0), results.at(1));
    EXPECT_FALSE(service->autoBackupRunning());

    const std::optional<QDateTime> last = service->lastAutoAt().get();
    // Moves the clock on from the last success, 09:30 to 09:31, so that a failed run that recorded
    // its time would show up as a changed value.
    now = now.addSecs(60);
    files->answerAtOnce = true;
    files->failWith = std::make_exception_ptr(StateError(QStringLiteral("Sicherung verworfen: Gerät zurückgesetzt")));
    std::exception_ptr failure;
    service->runAutoBackup(true, {}, [&](std::optional<DeviceBackup>, std::exception_ptr error) { failure = error; });
    EXPECT_NE(failure, nullptr);
    EXPECT_EQ(service->lastAutoAt().get(), last);
    // The running state has to end on failure as well, or later calls would wait on a backup that
    // is already over.
    EXPECT_FALSE(service->autoBackupRunning());
}

TEST_F(BackupServiceTest, BackUpNowDuringARunningBackupMakesOneMoreOnceItEnds)
{
    // The running backup (the one after a shift close) may already be in the list the user
    // pressed "back up now" beside: the presses get a backup of their own, one for all of them.
    addStore();
    kv->identity().appMode().set(QStringLiteral("offline"));
    files->answerAtOnce = false;
    std::vector<QString> answers;
    // Starts without force because the mode is offline and no earlier automatic backup is
    // recorded.
    service->runAutoBackup(false, {},
        [&](std::optional<DeviceBackup>, std::exception_ptr) { answers.push_back(QStringLiteral("shift close")); });
    // The callback captures press by value, as it runs long after the loop variable is gone.
    for (const char* press : { "press 1", "press 2" })
        service->runAutoBackup(true, {}, [&answers, press](std::optional<DeviceBackup> backup, std::exception_ptr) {
            answers.push_back(QString::fromLatin1(press) + (backup ? QStringLiteral(" made") : QString()));
        });
    ASSERT_EQ(files->autoCalls.size(), 1u);
    // Tells the moment of the press from the moment of the start: the second backup must carry
    // 09:30:05, not 09:30:00.
    now = now.addSecs(5);
    // Ending the first backup starts the second from within this call, although the last backup is
    // then only just made: the presses were forced.
    files->answer(0);
    EXPECT_EQ(answers, std::vector<QString>({ QStringLiteral("shift close") }));
    ASSERT_EQ(files->autoCalls.size(), 2u) << "the presses start a backup of their own";
    EXPECT_EQ(files->autoCalls.at(1).time, now);
    EXPECT_TRUE(service->autoBackupRunning());
    // One file answers both presses, in the order they were made; " made" is appended only when a
    // backup came with the answer.
    files->answer(1);
    EXPECT_EQ(answers,
        std::vector<QString>(
            { QStringLiteral("shift close"), QStringLiteral("press 1 made"), QStringLiteral("press 2 made") }));
    EXPECT_FALSE(service->autoBackupRunning());
}

TEST_F(BackupServiceTest, AnExportUsesTheUsersChoiceAndMarkingItRecordsTheTime)
{
    addStore();
    // Under cloud the automatic switch is off by default, which does not hold back an export the
    // user asks for.
    kv->identity().appMode().set(QStringLiteral("cloud"));
    std::optional<backup::ExportedBackup> exported;
    service->exportFile(QStringLiteral("Laden.tarlex"), false,
        [&](std::optional<backup::ExportedBackup> result, std::exception_ptr) { exported = result; });
    ASSERT_TRUE(exported.has_value());
    EXPECT_EQ(exported->path, QStringLiteral("/export/Laden.tarlex"));
    EXPECT_FALSE(files->lastExportRequest.includeImages);
    EXPECT_FALSE(files->lastExportRequest.localImagesOnly);
    EXPECT_EQ(files->lastExportRequest.mode, QStringLiteral("cloud"));
    // Writing the file alone does not count as an export; the time stays empty until markExported
    // is called.
    EXPECT_EQ(service->lastExportAt().get(), std::nullopt);

    service->markExported();
    EXPECT_EQ(service->lastExportAt().get(), now);
    // The time is stored as UTC text with milliseconds, so a change to this form would affect
    // values already saved.
    EXPECT_EQ(kv->read(QStringLiteral("backup.lastExportAt")), QStringLiteral("2024-03-01T09:30:00.000Z"));
    EXPECT_EQ(activities, std::vector<QString> { QStringLiteral("backupExport") });
}

} // namespace
} // namespace backup_service_test
} // namespace tarlex::testing
