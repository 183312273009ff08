#include "data/db/app_database.h"
#include "data/db/wal_checkpointer.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace wal_checkpointer_test {

using namespace tarlex;

namespace {

// How long a test waits for the worker before it fails.
constexpr std::chrono::milliseconds kBound { 5000 };

int64_t pragma(Database& db, const QString& sql)
{
    Statement s = db.prepare(sql);
    return s.step() ? s.integer(0) : -1;
}

void writeRows(Database& db, int from, int count)
{
    db.transaction([&] {
        for (int i = from; i < from + count; ++i)
            db.execute(QStringLiteral("INSERT INTO kv (key, value) VALUES (?, ?)"),
                { QStringLiteral("k%1").arg(i), QString(400, QLatin1Char('x')) });
    });
}

TEST(WalCheckpointer, TakesTheCheckpointsOffTheWritersCommitsAndGivesThemBack)
{
    QTemporaryDir dir;
    auto app = AppDatabase::open(dir.filePath(QStringLiteral("wal.sqlite")));
    Database& db = app->db();
    EXPECT_EQ(pragma(db, QStringLiteral("PRAGMA synchronous")), 2); // FULL: the sale itself is synced
    {
        WalCheckpointer checkpoints(db, { .pages = 20, .coalesceMs = 5 });
        EXPECT_EQ(pragma(db, QStringLiteral("PRAGMA wal_autocheckpoint")), 0);
        for (int round = 0; round < 5; ++round)
            writeRows(db, round * 100, 100);
        ASSERT_TRUE(checkpoints.waitForRuns(1, kBound)) << "no checkpoint within the bound";
        // Coalesced: far fewer checkpoints than commits over the threshold.
        EXPECT_LT(checkpoints.checkpoints(), 5);
        // Another connection sees every committed row beside the worker's checkpoints.
        std::unique_ptr<Database> reader = Database::openReadOnly(db.path());
        EXPECT_EQ(pragma(*reader, QStringLiteral("SELECT COUNT(*) FROM kv WHERE key LIKE 'k%'")), 500);
    }
    EXPECT_EQ(pragma(db, QStringLiteral("PRAGMA wal_autocheckpoint")), 1000);
    writeRows(db, 1000, 10);
}

// A checkpoint of the worker that copied the whole log is noted for the file (the next write starts
// the log over), once; one that left pages for a reader's older snapshot is not.
TEST(WalCheckpointer, NotesACheckpointThatCopiedTheWholeLog)
{
    for (const bool readerHoldsASnapshot : { false, true }) {
        SCOPED_TRACE(readerHoldsASnapshot ? "a reader holds a snapshot" : "no reader");
        QTemporaryDir dir;
        auto app = AppDatabase::open(dir.filePath(QStringLiteral("whole.sqlite")));
        Database& db = app->db();
        writeRows(db, 0, 10);
        std::unique_ptr<Database> reader = Database::openReadOnly(db.path());
        if (readerHoldsASnapshot) {
            reader->execute(QStringLiteral("BEGIN"));
            EXPECT_EQ(pragma(*reader, QStringLiteral("SELECT COUNT(*) FROM kv WHERE key LIKE 'k%'")), 10);
        }
        takeLogCheckpointedWhole(db.handle()); // a note of the file's first checkpoints
        {
            WalCheckpointer checkpoints(db, { .pages = 5, .coalesceMs = 5 });
            writeRows(db, 100, 100);
            ASSERT_TRUE(checkpoints.waitForRuns(1, kBound)) << "no checkpoint within the bound";
        }
        EXPECT_EQ(takeLogCheckpointedWhole(db.handle()), !readerHoldsASnapshot);
        EXPECT_FALSE(takeLogCheckpointedWhole(db.handle())) << "taken once";
        if (readerHoldsASnapshot)
            reader->execute(QStringLiteral("COMMIT"));
    }
}

// While a batch writer on another connection holds the file's checkpoints, the worker leaves
// the log to it however far the commits here take it, and checkpoints again once it is given back.
TEST(WalCheckpointer, LeavesTheLogToABatchWriterThatHoldsTheFilesCheckpoints)
{
    QTemporaryDir dir;
    auto app = AppDatabase::open(dir.filePath(QStringLiteral("held.sqlite")));
    Database& db = app->db();
    WalCheckpointer checkpoints(db, { .pages = 5, .coalesceMs = 5 });
    std::unique_ptr<Database> batches = Database::open(db.path());
    {
        const LogCheckpointsHeld held(batches->handle());
        for (int round = 0; round < 3; ++round)
            writeRows(db, round * 100, 100);
        ASSERT_TRUE(checkpoints.waitForRuns(1, kBound)) << "the worker did not wake within the bound";
        EXPECT_GE(checkpoints.leftToTheirHolder(), 1);
        EXPECT_EQ(checkpoints.checkpoints(), 0);
    }
    // A run of the worker that began while the log was held may still come in first, with the
    // next commit's wake: then the commit after it wakes the worker again.
    for (int round = 0; round < 3 && checkpoints.checkpoints() == 0; ++round) {
        const int runs = checkpoints.checkpoints() + checkpoints.leftToTheirHolder();
        writeRows(db, 1000 + round * 100, 100);
        ASSERT_TRUE(checkpoints.waitForRuns(runs + 1, kBound)) << "no run within the bound";
    }
    EXPECT_GE(checkpoints.checkpoints(), 1) << "given back";
}

TEST(WalCheckpointer, OnlyAFileInWriteAheadModeHandsItsCheckpointsToAWorker)
{
    auto memory = AppDatabase::open(QStringLiteral(":memory:"));
    EXPECT_FALSE(WalCheckpointer::takeOver(memory->db()));
    EXPECT_EQ(pragma(memory->db(), QStringLiteral("PRAGMA wal_autocheckpoint")), 1000);
    QTemporaryDir dir;
    auto file = AppDatabase::open(dir.filePath(QStringLiteral("file.sqlite")));
    {
        std::unique_ptr<WalCheckpointer> checkpoints = WalCheckpointer::takeOver(file->db());
        ASSERT_TRUE(checkpoints);
        EXPECT_EQ(pragma(file->db(), QStringLiteral("PRAGMA wal_autocheckpoint")), 0);
        writeRows(file->db(), 0, 50);
    }
    EXPECT_EQ(pragma(file->db(), QStringLiteral("PRAGMA wal_autocheckpoint")), 1000);
}

} // namespace

} // namespace wal_checkpointer_test
