/*
 * Exercises the copy of the live SQLite database that is made before an update, using real files
 * in a temporary folder. The fixture opens an application database with a probe row of 42, and
 * DatabaseBackup receives its SQL runner, folder and clock as callbacks. That lets a test fix the
 * time or swap the copy step for one that throws or writes nothing. The tests go from name rules
 * through pruning and deletion on disk to the worker call, whose result arrives through the event
 * loop, and end with failed copies.
 */
#include "data/backup/database_backup.h"

#include "core/errors.h"
#include "data/db/app_database.h"
#include "data/db/database.h"
#include "support/event_loop.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimeZone>

namespace tarlex::backup {
namespace database_backup_test {
namespace {

QString s(const char* text)
{
    return QString::fromUtf8(text);
}

QStringList namesIn(const QString& directory)
{
    // QDir::Files leaves subfolders out, so the auto folder never shows up in a listing, and
    // sorting by name keeps the list comparisons stable.
    QStringList names = QDir(directory).entryList(QDir::Files, QDir::Name);
    return names;
}

void touch(const QString& path)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    // A failed ASSERT returns from this helper alone; the calling test carries on without the
    // file.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("x");
}

class PreUpdateBackup : public ::testing::Test {
protected:
    void SetUp() override
    {
        database = AppDatabase::open(dir.filePath(s("tarlex.sqlite")));
        database->db().execute(s("CREATE TABLE IF NOT EXISTS probe (n INTEGER)"));
        database->db().execute(s("INSERT INTO probe (n) VALUES (42)"));
    }
    // The fixture names this folder without creating it, so the worker test also needs the backup
    // to make it.
    QString backups() const { return dir.filePath(s("backups")); }

    DatabaseBackup backupAt(const QDateTime& time)
    {
        Database& live = database->db();
        // The callbacks hold a reference to the live database and the fixture pointer, so the
        // returned object must not outlive the fixture. The time is copied.
        return DatabaseBackup(
            { .runSql = [&live](const QString& sql, const std::vector<SqlValue>& args) { live.execute(sql, args); },
                .directory = [this] { return backups(); },
                .now = [time] { return time; } });
    }

    // Declared before the database because members are destroyed in reverse order: the database
    // goes first, then its folder is removed.
    QTemporaryDir dir;
    std::unique_ptr<AppDatabase> database;
};

TEST_F(PreUpdateBackup, NamesAndPruning)
{
    const QDateTime t(QDate(2025, 3, 1), QTime(14, 30, 5), QTimeZone::utc());
    EXPECT_EQ(backupFileName(t, s("2.4.0 beta")), s("tarlex-20250301-143005-vor-2.4.0_beta.sqlite"));
    // 23:30 in a zone three hours east of UTC is 20:30 UTC of the same day.
    const QDateTime east(QDate(2025, 3, 1), QTime(23, 30), QTimeZone(3 * 3600));
    EXPECT_EQ(backupFileName(east, s("2")), s("tarlex-20250301-203000-vor-2.sqlite"));

    EXPECT_TRUE(isUpdateBackupName(s("tarlex-20250301-143005-vor-2.4.0.sqlite")));
    // Near misses, in order: another extension, words where the date belongs, an empty version,
    // and a date of seven digits.
    for (const char* other : { "tarlex-auto-20250301-143005.tarlex", "tarlex-vor-restore-20250301-143005.sqlite",
             "tarlex-20250301-143005-vor-.sqlite", "tarlex-2025031-143005-vor-1.sqlite" }) {
        SCOPED_TRACE(other);
        EXPECT_FALSE(isUpdateBackupName(s(other)));
    }
    EXPECT_FALSE(preRestoreSeries().isMember(s("tarlex-20250301-143005-vor-2.4.0.sqlite")));
    // The input is unsorted on purpose. Four names match and three are kept, so January goes;
    // x.sqlite is neither counted towards the three nor returned.
    EXPECT_EQ(backupsToPrune({ s("tarlex-20250101-000000-vor-1.sqlite"), s("tarlex-20250301-000000-vor-3.sqlite"),
                  s("x.sqlite"), s("tarlex-20250201-000000-vor-2.sqlite"), s("tarlex-20250401-000000-vor-4.sqlite") }),
        QStringList { s("tarlex-20250101-000000-vor-1.sqlite") });
    EXPECT_TRUE(backupsToPrune({ s("tarlex-20250101-000000-vor-1.sqlite") }).isEmpty());
}

TEST_F(PreUpdateBackup, AFifthCopyLeavesTheThreeNewestAndOtherFilesAlone)
{
    for (const char* old : { "tarlex-20250101-000000-vor-1.sqlite", "tarlex-20250201-000000-vor-2.sqlite",
             "tarlex-20250301-000000-vor-3.sqlite", "tarlex-20250401-000000-vor-4.sqlite",
             "tarlex-auto-20240101-000000.tarlex", "tarlex-vor-restore-20240101-000000.sqlite" })
        touch(QDir(backups()).filePath(s(old)));
    // By its name this would be the oldest copy of all, so it would be pruned first if the search
    // went into subfolders.
    touch(QDir(backups()).filePath(s("auto/tarlex-20200101-000000-vor-0.sqlite")));

    // The new copy counts towards the three: with four old ones there are five, so January and
    // February are removed.
    const QString written = backupAt(QDateTime(QDate(2025, 5, 1), QTime(8, 0), QTimeZone::utc())).run(s("2.5.0"));
    EXPECT_EQ(QFileInfo(written).fileName(), s("tarlex-20250501-080000-vor-2.5.0.sqlite"));
    EXPECT_EQ(namesIn(backups()),
        (QStringList { s("tarlex-20250301-000000-vor-3.sqlite"), s("tarlex-20250401-000000-vor-4.sqlite"),
            s("tarlex-20250501-080000-vor-2.5.0.sqlite"), s("tarlex-auto-20240101-000000.tarlex"),
            s("tarlex-vor-restore-20240101-000000.sqlite") }));
    EXPECT_TRUE(QFileInfo::exists(QDir(backups()).filePath(s("auto/tarlex-20200101-000000-vor-0.sqlite"))));
    // Without a version the name ends in unbekannt. This run prunes too, dropping March.
    EXPECT_EQ(backupAt(QDateTime(QDate(2025, 5, 2), QTime(8, 0), QTimeZone::utc())).run(std::nullopt),
        QDir(backups()).filePath(s("tarlex-20250502-080000-vor-unbekannt.sqlite")));

    // April, 1 May and 2 May are left by now, hence three deletions.
    EXPECT_EQ(deleteUpdateBackups(backups()), 3);
    EXPECT_EQ(namesIn(backups()),
        (QStringList { s("tarlex-auto-20240101-000000.tarlex"), s("tarlex-vor-restore-20240101-000000.sqlite") }));
    EXPECT_EQ(deleteUpdateBackups(dir.filePath(s("missing"))), 0);
}

TEST_F(PreUpdateBackup, TheWorkerCopyIsASoundDatabase)
{
    std::optional<QString> written;
    std::exception_ptr failure;
    bool done = false;
    backUpBeforeUpdate(database->db().path(), backups(), QDateTime(QDate(2025, 5, 1), QTime(8, 0), QTimeZone::utc()),
        s("2.5.0"), [&](std::optional<QString> path, std::exception_ptr error) {
            written = path;
            failure = error;
            done = true;
        });
    // The callback writes to locals of this test by reference, so they must stay alive until it
    // has run.
    ASSERT_TRUE(test::processEventsUntil([&done] { return done; }));
    ASSERT_TRUE(written);
    EXPECT_FALSE(failure);

    // The file passes sqlite3's own check and holds the live rows.
    QProcess sqlite;
    sqlite.start(s("sqlite3"), { *written, s("pragma integrity_check; select n from probe;") });
    // The earlier checks have already run here; a missing shell skips just the content check.
    if (!sqlite.waitForStarted())
        GTEST_SKIP() << "the sqlite3 shell is not installed";
    ASSERT_TRUE(sqlite.waitForFinished());
    EXPECT_EQ(QString::fromUtf8(sqlite.readAllStandardOutput()), s("ok\n42\n"));
}

TEST_F(PreUpdateBackup, FailuresLeaveNoFile)
{
    DatabaseBackup failing(
        { .runSql = [](const QString&, const std::vector<SqlValue>&) { throw StateError(s("disk full")); },
            .directory = [this] { return backups(); },
            .now = [] { return QDateTime(QDate(2025, 5, 1), QTime(8, 0), QTimeZone::utc()); } });
    EXPECT_THROW(failing.run(s("1")), StateError);
    DatabaseBackup empty({ .runSql =
                               [](const QString&, const std::vector<SqlValue>& args) {
                                   // The target path is the first bound argument. Opening it for
                                   // writing leaves a file of zero bytes, which run has to reject.
                                   QFile file(std::get<QString>(args.at(0)));
                                   (void)file.open(QIODevice::WriteOnly);
                               },
        .directory = [this] { return backups(); },
        .now = [] { return QDateTime(QDate(2025, 5, 1), QTime(8, 0), QTimeZone::utc()); } });
    try {
        empty.run(s("1"));
        // Without this line a run that throws nothing would pass unnoticed.
        ADD_FAILURE() << "an empty copy passed";
    } catch (const StateError& error) {
        EXPECT_TRUE(error.message().startsWith(s("Sicherung leer: ")));
    }
    // Covers both failures above, so the zero-byte file must have been removed again by run.
    EXPECT_TRUE(namesIn(backups()).isEmpty());
    // A folder that cannot be made.
    touch(dir.filePath(s("blocked")));
    // A plain file stands where the parent folder is needed, so creating blocked/backups fails.
    // The SQL callback does nothing, which means the error has to come from run itself.
    DatabaseBackup blocked({ .runSql = [](const QString&, const std::vector<SqlValue>&) {},
        .directory = [this] { return dir.filePath(s("blocked/backups")); },
        .now = [] { return QDateTime::currentDateTimeUtc(); } });
    EXPECT_THROW(blocked.run(s("1")), StateError);
}

} // namespace
} // namespace database_backup_test
} // namespace tarlex::backup
