/*
 * Exercises the device's backup files against a real database in a temporary folder, with the job,
 * the clock and the free space replaced by fakes. A build takes its snapshot on a worker, hands an
 * order to the fake builder and answers through a callback, so tests pump the event loop until the
 * order or the answer has arrived. Holding an order in the fake keeps a build open while the test
 * looks at its snapshot, its progress or a second build. Results are judged mostly by the file
 * names left in the folders under backups.
 */
#include "data/backup/backup_files.h"

#include "core/errors.h"
#include "core/state/provider_container.h"
#include "data/backup/backup_series.h"
#include "data/backup/disk_space.h"
#include "data/db/app_database.h"
#include "data/db/generated/schema_catalog.g.h"
#include "data/providers/data_providers.h"
#include "data/repositories/currency_usage_counter.h"
#include "data/repositories/order_search_index.h"
#include "data/repositories/product_page_index.h"
#include "data/repositories/product_search_index.h"
#include "data/repositories/repo_indexes.h"
#include "data/repositories/report_summary.h"
#include "support/event_loop.h"
#include "support/fake_clock.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTimeZone>

#include <gtest/gtest.h>

#include <algorithm>
#include <map>

namespace backup_files_test {

using namespace tarlex;
using namespace tarlex::backup;
using namespace std::chrono_literals;

namespace {

QDateTime utc(const char* text)
{
    QDateTime time = QDateTime::fromString(QString::fromLatin1(text), Qt::ISODate);
    // Text without an offset is parsed as local time. Setting the zone keeps the digits, so
    // "2026-03-01T10:00:00" means 10:00 UTC on any machine; toTimeZone would shift them instead.
    time.setTimeZone(QTimeZone::utc());
    return time;
}

// Creates the parent folders and replaces an existing file. The bytes are on disk on return
// because the QFile closes when it goes out of scope. A failed ASSERT leaves this helper alone,
// not the calling test.
void writeBytes(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

QByteArray readBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Sorted by name, hidden files included, sub-folders left out. A missing folder gives an empty
// list just as an empty one does, so a comparison with QStringList() holds for both.
QStringList filesIn(const QString& path)
{
    return QDir(path).entryList(QDir::Files | QDir::Hidden, QDir::Name);
}

// Empty for a null pointer, which is how the tests recognise success. An exception that is not a
// TarlexError is not caught here and passes on to the caller.
QString errorOf(std::exception_ptr error)
{
    try {
        if (error)
            std::rethrow_exception(error);
    } catch (const TarlexError& e) {
        return e.message();
    }
    return {};
}

// Writes the output file at once, or holds the order until the test finishes it; checks
// that the snapshot is there while the job runs.
class FakeBuilder final : public BackupBuilder {
public:
    // Both flags are read at different moments: hold when an order arrives in build(), fail when
    // finish() runs. A test can therefore hold two orders and make just one of them fail.
    bool hold = false;
    bool fail = false;
    std::vector<QString> snapshots;
    // Parallel to snapshots: entry i tells whether snapshot i was there, and not empty, when its
    // order arrived. A missing file has size 0, so the one size check covers both.
    std::vector<bool> snapshotPresent;
    std::map<QString, BackupSummary> summaries; // by output file name
    std::vector<std::pair<Order, Done>> held;

    void build(const Order& order, Done done) override
    {
        snapshots.push_back(order.snapshotPath);
        snapshotPresent.push_back(QFileInfo(order.snapshotPath).size() > 0);
        if (hold) {
            // Returning without calling done leaves the build open; the test must pass this pair
            // to finish() to get an answer.
            held.emplace_back(order, std::move(done));
            return;
        }
        finish(order, std::move(done));
    }
    void finish(const Order& order, const Done& done)
    {
        if (fail) {
            done(std::nullopt, std::make_exception_ptr(StateError(QStringLiteral("Auftrag fehlgeschlagen"))));
            return;
        }
        // The file is written before done is called, so whoever receives the answer already finds
        // it under outputPath.
        writeBytes(order.outputPath, QByteArray("PK-backup"));
        done(describe(order.outputPath), nullptr);
    }
    // Looks the summary up by bare file name. A name the test did not register gives nullopt,
    // which stands for a backup whose manifest cannot be read.
    std::optional<BackupSummary> describe(const QString& path) override
    {
        const auto it = summaries.find(QFileInfo(path).fileName());
        if (it == summaries.end())
            return std::nullopt;
        return it->second;
    }
};

// The free space a test says the device has, and the folders it was asked for.
class FakeDiskSpace final : public DiskSpace {
public:
    // Starts as nullopt, meaning the free space is unknown. Builds go ahead in that case, so tests
    // that are not about space need not set it.
    std::optional<int64_t> free;
    std::vector<QString> asked;
    std::optional<int64_t> freeBytes(const QString& folder) override
    {
        asked.push_back(folder);
        return free;
    }
};

// Gives each test its own folder with tarlex.sqlite in it and the backups folder beside that file.
// The clock stands at 10:00:00 on 1 March 2026 unless a test advances it, which is why the
// expected names carry the stamp 20260301-100000.
class BackupFilesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        database = AppDatabase::open(support.filePath(QStringLiteral("tarlex.sqlite")));
        builder = std::make_shared<FakeBuilder>();
        files = std::make_unique<FileBackupFiles>(
            FileBackupFilesOptions { [this] { return support.path(); }, &clock, builder, space });
    }
    QString dir(const char* relative) const { return support.filePath(QString::fromLatin1(relative)); }
    // The snapshots are taken on a worker: waits until `count` builds have reached the job.
    void untilJobs(size_t count)
    {
        // Waits for at least count orders, so a test that relies on an exact number checks the
        // size itself afterwards. A timeout fails the test but returns only from this helper.
        ASSERT_TRUE(test::processEventsUntil([&] { return builder->snapshots.size() >= count; }));
    }

    // Runs an automatic backup at `time` to its end; the error message or empty.
    QString autoBackup(const QDateTime& time)
    {
        // The placeholder separates "not answered yet" from the empty string that means success.
        // If the wait times out it is returned as it is, and the caller's comparison fails.
        QString message = QStringLiteral("<no answer>");
        files->writeAutoBackup(
            *database, nullptr, time, [&](DeviceBackup, std::exception_ptr error) { message = errorOf(error); });
        test::processEventsUntil([&] { return message != QStringLiteral("<no answer>"); });
        return message;
    }

    // Members are destroyed in reverse order, and that matters here: files goes first, while the
    // clock it points to still exists, and the database closes before the temporary folder is
    // removed.
    QTemporaryDir support;
    FakeClock clock { utc("2026-03-01T10:00:00") };
    std::unique_ptr<AppDatabase> database;
    std::shared_ptr<FakeBuilder> builder;
    std::shared_ptr<FakeDiskSpace> space = std::make_shared<FakeDiskSpace>();
    std::unique_ptr<FileBackupFiles> files;
};

TEST(BackupSeriesTest, MembersAreExactlyPrefixStampSuffix)
{
    const BackupSeries& series = automaticBackupSeries();
    struct Case {
        const char* name;
        const char* file;
        bool member;
    };
    // Each rejected name differs from a member in one respect, such as a date of seven digits
    // instead of eight, so a loosened pattern shows up under the name of its case.
    const Case cases[] = {
        { "a member", "tarlex-auto-20260301-100000.tarlex", true },
        { "notes", "notes.txt", false },
        { "stamp too short", "tarlex-auto-2026031-100000.tarlex", false },
        { "time too short", "tarlex-auto-20260301-10000.tarlex", false },
        { "letters in the stamp", "tarlex-auto-2026030x-100000.tarlex", false },
        { "other suffix", "tarlex-auto-20260301-100000.zip", false },
        { "other series", "tarlex-vor-restore-20260301-100000.sqlite", false },
        { "something after the suffix", "tarlex-auto-20260301-100000.tarlex.part", false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(series.isMember(QString::fromLatin1(c.file)), c.member);
    }
    // The same instant reads 13:00 in a zone three hours ahead, yet the name must say 100000:
    // stamps are in UTC whatever zone the caller's time has.
    EXPECT_EQ(series.nameFor(utc("2026-03-01T10:00:00").toTimeZone(QTimeZone(3600 * 3))),
        QStringLiteral("tarlex-auto-20260301-100000.tarlex"));
    EXPECT_EQ(series.timeOf(QStringLiteral("tarlex-auto-20260301-100000.tarlex")), utc("2026-03-01T10:00:00"));
    // Month 13 and day 41 have the right number of digits but are no date, so there is no time to
    // return.
    EXPECT_EQ(series.timeOf(QStringLiteral("tarlex-auto-20261341-100000.tarlex")), std::nullopt);
}

TEST_F(BackupFilesTest, TheEighthAutomaticBackupRemovesTheOldestAndLeavesStrangersAlone)
{
    writeBytes(dir("backups/auto/notes.txt"), "keep");
    writeBytes(dir("backups/auto/tarlex-auto-2026030-100000.tarlex"), "keep");
    // The days run from 2 to 9 March. The eighth backup pushes out the one of 2 March, which
    // leaves seven backups and the two strangers, nine files in all. The list counts the seven
    // alone.
    for (int day = 1; day <= 8; ++day)
        ASSERT_EQ(autoBackup(utc("2026-03-01T10:00:00").addDays(day)), QString());
    const QStringList left = filesIn(dir("backups/auto"));
    EXPECT_EQ(left.size(), 9);
    EXPECT_FALSE(left.contains(QStringLiteral("tarlex-auto-20260302-100000.tarlex")));
    EXPECT_TRUE(left.contains(QStringLiteral("tarlex-auto-20260303-100000.tarlex")));
    EXPECT_TRUE(left.contains(QStringLiteral("notes.txt")));
    EXPECT_TRUE(left.contains(QStringLiteral("tarlex-auto-2026030-100000.tarlex")));
    EXPECT_EQ(files->listAutoBackups().size(), 7u);
}

TEST_F(BackupFilesTest, AnAutomaticBackupInTheSecondOfTheLastOneIsASecondOneBesideIt)
{
    // "Back up now" pressed in the second the shift close's backup was made: the list must gain
    // a backup, not have the first one replaced by the second.
    const QDateTime time = utc("2026-03-01T10:00:00");
    // The time stays the same for all three. The first takes 100000; the later ones find their
    // second in use and move on to 100001 and 100002.
    for (int i = 0; i < 3; ++i)
        ASSERT_EQ(autoBackup(time), QString());
    EXPECT_EQ(filesIn(dir("backups/auto")),
        QStringList({ QStringLiteral("tarlex-auto-20260301-100000.tarlex"),
            QStringLiteral("tarlex-auto-20260301-100001.tarlex"),
            QStringLiteral("tarlex-auto-20260301-100002.tarlex") }));
    EXPECT_EQ(files->listAutoBackups().size(), 3u);
}

TEST_F(BackupFilesTest, TheListIsSortedByTheManifestTimeAndKeepsUnreadableFiles)
{
    writeBytes(dir("backups/auto/tarlex-auto-20260301-100000.tarlex"), "a");
    writeBytes(dir("backups/auto/tarlex-auto-20260302-100000.tarlex"), "bb");
    writeBytes(dir("backups/auto/tarlex-auto-20260303-100000.tarlex"), "truncated");
    // The oldest name holds the newest manifest.
    builder->summaries[QStringLiteral("tarlex-auto-20260301-100000.tarlex")] = { utc("2026-03-05T08:00:00"), 12, 40 };
    // The third file gets no summary, so its time comes from its name, 3 March. Newest first, the
    // order is then 5 March from a manifest, 3 March from a name and 2 March from a manifest.
    builder->summaries[QStringLiteral("tarlex-auto-20260302-100000.tarlex")] = { utc("2026-03-02T10:00:00"), 3, 4 };

    const std::vector<DeviceBackup> list = files->listAutoBackups();
    ASSERT_EQ(list.size(), 3u);
    EXPECT_EQ(list[0].name, QStringLiteral("tarlex-auto-20260301-100000.tarlex"));
    EXPECT_EQ(list[0].products, 12);
    EXPECT_EQ(list[0].orders, 40);
    EXPECT_EQ(list[0].sizeBytes, 1);
    EXPECT_EQ(list[1].name, QStringLiteral("tarlex-auto-20260303-100000.tarlex"));
    EXPECT_EQ(list[1].createdAt, utc("2026-03-03T10:00:00"));
    EXPECT_EQ(list[1].products, std::nullopt);
    EXPECT_EQ(list[1].sizeBytes, 9);
    EXPECT_EQ(list[2].name, QStringLiteral("tarlex-auto-20260302-100000.tarlex"));
}

// Two builds that overlap in one second must not share a snapshot name, or one would overwrite or
// delete the file the other is still reading.
TEST_F(BackupFilesTest, BuildsInTheSameSecondUseTwoSnapshotsAndLeaveNoneBehind)
{
    builder->hold = true;
    std::vector<QString> answers;
    auto collect = [&answers](QString path, std::exception_ptr error) {
        answers.push_back(error ? errorOf(error) : QFileInfo(path).fileName());
    };
    files->writeExportFile(*database, nullptr, QStringLiteral("one.tarlex"), clock.now(), collect);
    files->writeAutoBackup(*database, nullptr, clock.now(), [&answers](DeviceBackup backup, std::exception_ptr error) {
        answers.push_back(error ? errorOf(error) : backup.name);
    });
    untilJobs(2);
    ASSERT_EQ(builder->snapshots.size(), 2u);
    EXPECT_NE(builder->snapshots[0], builder->snapshots[1]);
    EXPECT_EQ(builder->snapshotPresent, std::vector<bool>({ true, true }));

    // The snapshots were taken on workers, in either order: the export's job fails first.
    const size_t exportJob = builder->held[0].first.outputPath.endsWith(QStringLiteral("one.tarlex")) ? 0 : 1;
    // The flag is raised for the export alone and lowered before the second finish, so one build
    // fails and the other succeeds. Both have to remove their snapshot from backups/tmp.
    builder->fail = true;
    builder->finish(builder->held[exportJob].first, builder->held[exportJob].second);
    builder->fail = false;
    builder->finish(builder->held[1 - exportJob].first, builder->held[1 - exportJob].second);
    ASSERT_TRUE(test::processEventsUntil([&] { return answers.size() == 2; }));
    EXPECT_EQ(answers,
        std::vector<QString>(
            { QStringLiteral("Auftrag fehlgeschlagen"), QStringLiteral("tarlex-auto-20260301-100000.tarlex") }));
    EXPECT_EQ(filesIn(dir("backups/tmp")), QStringList());
}

TEST_F(BackupFilesTest, AnExportLeavesOnlyItsOwnFileInTheExportFolder)
{
    writeBytes(dir("backups/export/old.tarlex"), "old");
    writeBytes(dir("backups/export/keep/inner.txt"), "sub-folders stay");
    QString written;
    // The "../" in the requested name must not lead out of the export folder: the file lands under
    // its bare name, and old.tarlex from the earlier export is gone.
    files->writeExportFile(*database, nullptr, QStringLiteral("../tarlex-Shop-20260301.tarlex"), clock.now(),
        [&written](QString path, std::exception_ptr) { written = path; });
    ASSERT_TRUE(test::processEventsUntil([&] { return !written.isEmpty(); }));
    EXPECT_EQ(written, QDir(dir("backups/export")).filePath(QStringLiteral("tarlex-Shop-20260301.tarlex")));
    EXPECT_EQ(filesIn(dir("backups/export")), QStringList({ QStringLiteral("tarlex-Shop-20260301.tarlex") }));
    // filesIn does not list sub-folders, so the nested file needs a check of its own.
    EXPECT_TRUE(QFileInfo::exists(dir("backups/export/keep/inner.txt")));
    files->deleteExport(written);
    files->deleteExport(written); // gone already: quiet
    EXPECT_EQ(filesIn(dir("backups/export")), QStringList());
}

// A device with less free room than the backup needs refuses both builds before anything is
// written, says how much is missing and keeps the backups it has; one whose free room cannot
// be read backs up as before.
TEST_F(BackupFilesTest, TooLittleFreeSpaceRefusesTheBackupBeforeItWritesAnything)
{
    // The blob of 1,000,000 bytes makes the database's size weigh in the result. The need is
    // worked out from page count times page size, once, so nothing after it may write to the
    // database, or the exact limits below would no longer match.
    database->db().execute(QStringLiteral("CREATE TABLE filler (x BLOB)"));
    database->db().execute(QStringLiteral("INSERT INTO filler VALUES (zeroblob(1000000))"));
    const int64_t needed = backupSpaceNeeded(
        std::get<int64_t>(database->db().select(QStringLiteral("PRAGMA page_count")).at(0).values().at(0))
        * std::get<int64_t>(database->db().select(QStringLiteral("PRAGMA page_size")).at(0).values().at(0)));
    EXPECT_GT(needed, 2'000'000) << "the database's own size counts";
    ASSERT_EQ(autoBackup(clock.now()), QString());
    const QStringList before = filesIn(dir("backups/auto"));
    ASSERT_EQ(before.size(), 1);
    const QString earlier = QDir(dir("backups/auto")).filePath(before.front());
    const QByteArray earlierBytes = readBytes(earlier);

    struct Case {
        const char* name;
        std::optional<int64_t> free;
        bool made;
    };
    // The cases share one folder and build on each other. With the backup made above, the two
    // successful ones bring the count to three, below the seven that are kept, so each success
    // adds exactly one file.
    const Case cases[] = {
        { "just enough", needed, true },
        { "a byte too little", needed - 1, false },
        { "next to nothing", 4096, false },
        { "the system cannot tell", std::nullopt, true },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        space->free = c.free;
        space->asked.clear();
        const size_t jobs = builder->snapshots.size();
        const QStringList autoBefore = filesIn(dir("backups/auto"));
        // A fresh hour gives each case its own stamp.
        clock.advance(1h);
        std::exception_ptr autoError;
        bool autoDone = false;
        files->writeAutoBackup(*database, nullptr, clock.now(), [&](DeviceBackup, std::exception_ptr error) {
            autoError = error;
            autoDone = true;
        });
        ASSERT_TRUE(test::processEventsUntil([&] { return autoDone; }));
        std::exception_ptr exportError;
        bool exportDone = false;
        files->writeExportFile(*database, nullptr, QStringLiteral("tarlex-Shop.tarlex"), clock.now(),
            [&](QString, std::exception_ptr error) {
                exportError = error;
                exportDone = true;
            });
        ASSERT_TRUE(test::processEventsUntil([&] { return exportDone; }));

        // Two questions, one per build, both about the support folder itself and not about the
        // folder the file would go to.
        EXPECT_EQ(space->asked, std::vector<QString>(2, support.path()));
        for (const std::exception_ptr& error : { autoError, exportError }) {
            if (c.made) {
                EXPECT_FALSE(error) << qPrintable(errorOf(error));
                continue;
            }
            try {
                // Rethrowing a null exception_ptr is undefined, so a missing error has to stop the
                // test before the next line.
                ASSERT_TRUE(error);
                std::rethrow_exception(error);
            } catch (const BackupSpaceError& refused) {
                EXPECT_EQ(refused.neededBytes(), needed);
                // For the case one byte short this is 1, for 4096 free bytes it is the need less
                // 4096. Reading the optional is fine here because the case without a value is one
                // that succeeds.
                EXPECT_EQ(refused.missingBytes(), needed - *c.free);
            } catch (...) {
                ADD_FAILURE() << "another failure: " << qPrintable(errorOf(error));
            }
        }
        if (c.made) {
            EXPECT_EQ(filesIn(dir("backups/auto")).size(), autoBefore.size() + 1);
            EXPECT_EQ(filesIn(dir("backups/export")), QStringList({ QStringLiteral("tarlex-Shop.tarlex") }));
        } else {
            EXPECT_EQ(builder->snapshots.size(), jobs) << "no job started";
            EXPECT_EQ(filesIn(dir("backups/auto")), autoBefore) << "no file added, none taken away";
            // The first case left tarlex-Shop.tarlex here. The empty list therefore shows more
            // than that no new export was written: the previous export has been cleared away as
            // well.
            EXPECT_EQ(filesIn(dir("backups/export")), QStringList());
            EXPECT_EQ(filesIn(dir("backups/tmp")), QStringList()) << "no snapshot";
        }
        EXPECT_EQ(readBytes(earlier), earlierBytes) << "the earlier backup is whole";
    }
}

TEST_F(BackupFilesTest, AResetDuringAnAutomaticBackupDiscardsItsFile)
{
    builder->hold = true;
    QString message;
    files->writeAutoBackup(*database, nullptr, clock.now(),
        [&message](DeviceBackup, std::exception_ptr error) { message = errorOf(error); });
    untilJobs(1);
    // The reset comes while the order is held. Finishing it afterwards writes the file again,
    // folder included, so the build itself has to notice the reset, drop the file and answer with
    // an error.
    files->deleteAll();
    builder->finish(builder->held[0].first, builder->held[0].second);
    ASSERT_TRUE(test::processEventsUntil([&] { return !message.isEmpty(); }));
    EXPECT_EQ(message, QStringLiteral("Sicherung verworfen: Gerät zurückgesetzt"));
    EXPECT_EQ(filesIn(dir("backups/auto")), QStringList());
}

TEST_F(BackupFilesTest, DeleteAllWipesTheFourFoldersAndKeepsGoingPastOneItCannotRemove)
{
    files->deleteAll(); // nothing there yet

    // Three of the folders get a file, and backups/other is one that deleteAll must leave alone.
    // The fourth, export, becomes a plain file below, so that wiping it is what goes wrong.
    for (const char* file :
        { "backups/auto/a.tarlex", "backups/restore/b.sqlite", "backups/tmp/c.sqlite", "backups/other/d.txt" })
        writeBytes(dir(file), "x");
    // A plain file where a folder belongs is not a folder to wipe; the others still go.
    writeBytes(dir("backups/export"), "not a folder");
    files->deleteAll();
    EXPECT_FALSE(QFileInfo::exists(dir("backups/auto")));
    EXPECT_FALSE(QFileInfo::exists(dir("backups/restore")));
    EXPECT_FALSE(QFileInfo::exists(dir("backups/tmp")));
    EXPECT_TRUE(QFileInfo::exists(dir("backups/other/d.txt")));
    EXPECT_TRUE(QFileInfo(dir("backups")).isDir());
    EXPECT_TRUE(QFileInfo::exists(dir("tarlex.sqlite")));
}

TEST_F(BackupFilesTest, TheFourthSafetyCopyKeepsTheThreeNewest)
{
    QStringList made;
    for (int i = 0; i < 4; ++i) {
        // safetyCopy answers directly with the path, without the event loop. The copies carry the
        // hours 10 to 13, and the one of 10:00 has to go; as names sort by time, the rest can be
        // compared with made.mid(1).
        made.append(QFileInfo(files->safetyCopy(*database)).fileName());
        clock.advance(1h);
    }
    EXPECT_EQ(made.first(), QStringLiteral("tarlex-vor-restore-20260301-100000.sqlite"));
    EXPECT_EQ(filesIn(dir("backups/restore")), made.mid(1));
    // The copy is a database of its own.
    auto copy = Database::openReadOnly(QDir(dir("backups/restore")).filePath(made.last()));
    EXPECT_EQ(copy->userVersion(), AppDatabase::schemaVersion);
}

// The snapshot of a build is taken off the caller's thread, over a connection of its own, and
// holds the versioned tables alone: the derived data a restore builds again (search index,
// page indexes and movement sums, order search index, report summary, counted currencies,
// the repositories' indexes) stays out of it. The build's progress is told meanwhile.
TEST_F(BackupFilesTest, TheSnapshotIsTakenOnAWorkerWithTheVersionedTablesOnly)
{
    Database& db = database->db();
    db.execute(QStringLiteral("INSERT INTO stores (id, organization_id, name, primary_currency_code, updated_at) "
                              "VALUES ('s1', 'o1', 'Laden', 'IQD', 0)"));
    for (int i = 0; i < 50; ++i)
        db.execute(QStringLiteral("INSERT INTO products (id, store_id, name_search, created_at, updated_at) "
                                  "VALUES (?, 's1', ?, 0, 0)"),
            { QStringLiteral("p%1").arg(i), QStringLiteral("tea %1").arg(i) });
    // The derived data is built in the live database first. Without it the snapshot would lack
    // these tables and indexes anyway, and the check further down would prove nothing.
    ensureRepositoryIndexes(*database);
    ensureProductSearchIndex(*database);
    ensureProductPageIndexes(db);
    ensureOrderSearchIndex(db);
    ensureReportSummary(db);
    ensureCurrencyUsageCounter(db);

    std::vector<std::optional<double>> told;
    Subscription progress = files->watchBuildProgress([&told](std::optional<double> share) { told.push_back(share); });
    builder->hold = true;
    QString answer = QStringLiteral("<no answer>");
    files->writeAutoBackup(*database, nullptr, clock.now(),
        [&answer](DeviceBackup, std::exception_ptr error) { answer = errorOf(error); });
    EXPECT_TRUE(builder->snapshots.empty()) << "the snapshot is not taken on the caller's thread";
    // Progress has a value as soon as the call returns, before the worker's snapshot has reached
    // the job.
    EXPECT_TRUE(files->buildProgress().has_value());
    untilJobs(1);
    ASSERT_EQ(builder->snapshotPresent, std::vector<bool>({ true }));

    // The order is still held, which keeps the snapshot on disk; once the build ends the file is
    // removed.
    std::unique_ptr<Database> snapshot = Database::openReadOnly(builder->snapshots[0]);
    EXPECT_EQ(snapshot->userVersion(), AppDatabase::schemaVersion);
    const auto count
        = [](Database& in, const QString& sql) { return std::get<int64_t>(in.select(sql).at(0).values().at(0)); };
    // The two loops check opposite directions: this one that no versioned table is missing or
    // short of rows, the next one that nothing else came along.
    for (const TableSchema* table : allTableSchemas()) {
        const QString rows = QStringLiteral("SELECT COUNT(*) FROM \"%1\"").arg(QString::fromLatin1(table->name));
        EXPECT_EQ(count(*snapshot, rows), count(db, rows)) << table->name;
    }
    for (const ResultRow& row : snapshot->select(QStringLiteral("SELECT type, name FROM sqlite_schema"))) {
        const QString type = std::get<QString>(row.values().at(0));
        const QString name = std::get<QString>(row.values().at(1));
        const bool versionedTable = std::any_of(allTableSchemas().begin(), allTableSchemas().end(),
            [&name](const TableSchema* table) { return name == QLatin1String(table->name); });
        const bool versionedIndex = std::any_of(allIndexSchemas().begin(), allIndexSchemas().end(),
            [&name](const IndexSchema& index) { return name == QLatin1String(index.name); });
        // Beside the versioned names, just the objects SQLite makes itself may appear:
        // sqlite_sequence and the automatic indexes behind keys and unique columns. A trigger or a
        // view fails the check by its type.
        EXPECT_TRUE((type == QLatin1String("table") && (versionedTable || name == QLatin1String("sqlite_sequence")))
            || (type == QLatin1String("index")
                && (versionedIndex || name.startsWith(QLatin1String("sqlite_autoindex_")))))
            << type.toStdString() << " " << name.toStdString();
    }
    // Closes the test's own connection before the build goes on and deletes the file.
    snapshot.reset();
    // The snapshot is the first part of the build; the job's own steps take it to its end.
    ASSERT_TRUE(files->buildProgress().has_value());
    EXPECT_GT(*files->buildProgress(), 0.0);
    EXPECT_LT(*files->buildProgress(), 1.0);
    builder->held[0].first.progress(0.5);
    test::drainEvents();
    // The job's 0.5 is half of its own part, not of the whole build, so the check takes a range.
    // If there is no progress, -1 fails the first comparison instead of reading an empty optional.
    const double halfway = files->buildProgress().value_or(-1);
    EXPECT_GT(halfway, 0.4);
    EXPECT_LT(halfway, 1.0);
    builder->finish(builder->held[0].first, builder->held[0].second);
    ASSERT_TRUE(test::processEventsUntil([&] { return answer != QStringLiteral("<no answer>"); }));
    EXPECT_EQ(answer, QString());
    EXPECT_EQ(files->buildProgress(), std::nullopt);
    ASSERT_FALSE(told.empty());
    EXPECT_EQ(told.back(), std::nullopt);
    // The last entry is the nullopt that reports the end and is left out. Before it the shares may
    // not fall; an empty optional orders below every number, so one in between would break the
    // order too.
    EXPECT_TRUE(std::is_sorted(told.begin(), told.end() - 1));
}

// What jobs killed in an earlier run left, as they leave it (see the kill test of the
// restore): snapshots and staged databases with their companions, unfinished backup files.
const char* const kLeftovers[] = {
    "backups/tmp/snapshot-20260301-095900-0.sqlite",
    "backups/tmp/snapshot-20260301-095900-0.sqlite-wal",
    "backups/tmp/snapshot-20260301-095900-0.sqlite-shm",
    "backups/tmp/restore-20260301-095900-3.sqlite",
    "backups/tmp/restore-20260301-095900-3.sqlite-journal",
    "backups/tmp/safety-20260301-095900-2.sqlite",
    "backups/tmp/safety-20260301-095900-2.sqlite-journal",
    "backups/restore/tarlex-vor-restore-20260301-095900.sqlite",
    "backups/restore/tarlex-vor-restore-20260301-095900.sqlite-journal",
    "backups/auto/tarlex-auto-20260301-095900.tarlex.part",
    "backups/auto/tarlex-auto-20260301-095800.tarlex.part.k3v9Qa",
    "backups/auto/tarlex-auto-20260301-095800.tarlex.part.catalog.json",
    "backups/export/tarlex-Laden-20260301.tarlex.part.sales.json",
    "backups/export/tarlex-Laden-20260301.tarlex.part",
};
// Files that are no job's leftovers.
const char* const kStrangers[] = {
    "backups/tmp/notes.txt",
    "backups/auto/tarlex-auto-20260228-100000.tarlex",
    "backups/auto/notes.part",
    "backups/restore/tarlex-vor-restore-20260228-100000.sqlite",
};

TEST_F(BackupFilesTest, WhatKilledJobsLeftGoesAtStartAndAfterAFailedJobButARunningJobKeepsItsFiles)
{
    for (const char* leftover : kLeftovers)
        writeBytes(dir(leftover), "left behind");
    // Some come close to the leftovers: notes.part has the ending of an unfinished file but not
    // the name of a backup, and the two files of 28 February are finished copies.
    for (const char* stranger : kStrangers)
        writeBytes(dir(stranger), "someone's");

    // A job is running when another one fails: its snapshot and unfinished file stay.
    builder->hold = true;
    QString running = QStringLiteral("<no answer>");
    files->writeAutoBackup(*database, nullptr, clock.now(),
        [&running](DeviceBackup, std::exception_ptr error) { running = errorOf(error); });
    untilJobs(1);
    ASSERT_EQ(builder->snapshots.size(), 1u);
    // Stands for the unfinished file of a real job; the fake writes straight to outputPath. Its
    // name looks like a leftover, so it can survive the cleanup only because its build is still
    // running.
    writeBytes(builder->held[0].first.outputPath + QStringLiteral(".part"), "being written");
    // Affects the next build alone, since the first order is already held. The failure of that
    // build is what sets off the cleanup checked below.
    builder->hold = false;
    builder->fail = true;
    EXPECT_EQ(autoBackup(clock.now()), QStringLiteral("Auftrag fehlgeschlagen"));
    for (const char* leftover : kLeftovers)
        EXPECT_FALSE(QFileInfo::exists(dir(leftover))) << leftover;
    for (const char* stranger : kStrangers)
        EXPECT_TRUE(QFileInfo::exists(dir(stranger))) << stranger;
    EXPECT_TRUE(QFileInfo::exists(builder->snapshots[0]));
    EXPECT_TRUE(QFileInfo::exists(builder->held[0].first.outputPath + QStringLiteral(".part")));
    builder->fail = false;
    // The fake does not take the .part file away when it finishes, so the test does.
    QFile::remove(builder->held[0].first.outputPath + QStringLiteral(".part"));
    builder->finish(builder->held[0].first, builder->held[0].second);
    ASSERT_TRUE(test::processEventsUntil([&] { return running != QStringLiteral("<no answer>"); }));
    EXPECT_EQ(running, QString());

    // The next start: the program makes its backup files over the folder of its database.
    for (const char* leftover : kLeftovers)
        writeBytes(dir(leftover), "left behind");
    // The test's own objects are closed first, because the container opens the same database file.
    files.reset();
    database.reset();
    state::ProviderContainer program(
        { databasePathProvider.overrideWithValue(support.filePath(QStringLiteral("tarlex.sqlite"))) });
    // Reading the provider is enough to start the cleanup, and it is done when the call returns:
    // no events are processed before the checks.
    program.read(backupFilesProvider);
    for (const char* leftover : kLeftovers)
        EXPECT_FALSE(QFileInfo::exists(dir(leftover))) << leftover;
    for (const char* stranger : kStrangers)
        EXPECT_TRUE(QFileInfo::exists(dir(stranger))) << stranger;
}

TEST_F(BackupFilesTest, WithoutABackupJobABuildFailsAndLeavesNoSnapshot)
{
    FileBackupFiles bare(FileBackupFilesOptions { [this] { return support.path(); }, &clock, nullptr });
    QString message;
    bare.writeAutoBackup(*database, nullptr, clock.now(),
        [&message](DeviceBackup, std::exception_ptr error) { message = errorOf(error); });
    // There is no wait before this check: without a builder the error must arrive before
    // writeAutoBackup returns.
    EXPECT_FALSE(message.isEmpty());
    EXPECT_EQ(filesIn(dir("backups/tmp")), QStringList());
}

} // namespace

} // namespace backup_files_test
