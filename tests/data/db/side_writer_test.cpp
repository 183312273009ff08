// The writer beside the interface thread: its jobs write on a connection and a thread of their
// own; the owner's listeners hear their tables before the answer comes; the end of the program
// (finish) waits for a job held up by another connection's lock and hands its answer at once.

#include "data/db/side_writer.h"

#include "support/event_loop.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace side_writer_test {

using namespace tarlex;

namespace {

void insertKv(AppDatabase& app, const QString& key)
{
    app.db().transaction([&] {
        app.db().execute(QStringLiteral("INSERT INTO kv (key, value) VALUES (?, 'v')"), { key });
        app.db().markWritten(QStringLiteral("kv"));
    });
}

int64_t kvCount(AppDatabase& app)
{
    return std::get<int64_t>(app.db().select(QStringLiteral("SELECT COUNT(*) FROM kv")).at(0).values().at(0));
}

TEST(SideWriter, AJobWritesOffTheOwnersThreadAndTheOwnerHearsItsTablesBeforeTheAnswer)
{
    QTemporaryDir dir;
    std::unique_ptr<AppDatabase> owner = AppDatabase::open(dir.filePath(QStringLiteral("side.sqlite")));
    std::vector<TableSet> heard;
    const Subscription listening
        = owner->db().addChangeListener([&](const TableSet& tables) { heard.push_back(tables); });
    SideWriter writer(*owner);
    ASSERT_TRUE(writer.offThread());
    const int64_t before = kvCount(*owner);

    auto ranOn = std::make_shared<std::thread::id>();
    int answers = 0;
    size_t heardAtAnswer = 0;
    writer.post(
        [ranOn](AppDatabase& app) {
            *ranOn = std::this_thread::get_id();
            insertKv(app, QStringLiteral("side.one"));
        },
        [&] {
            ++answers;
            heardAtAnswer = heard.size();
            EXPECT_EQ(kvCount(*owner), before + 1) << "the answer sees the write";
        });
    ASSERT_TRUE(test::processEventsUntil([&] { return answers == 1; }, 5000));
    EXPECT_NE(*ranOn, std::this_thread::get_id());
    ASSERT_EQ(heardAtAnswer, 1u) << "the tables were announced before the answer";
    EXPECT_EQ(heard.front(), TableSet { QStringLiteral("kv") });
    test::drainEvents();
    EXPECT_EQ(answers, 1);
}

TEST(SideWriter, TheEndWaitsForAJobHeldByAnotherWriterAndHandsItsAnswerOver)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("side.sqlite"));
    std::unique_ptr<AppDatabase> owner = AppDatabase::open(path);
    const int64_t before = kvCount(*owner);
    // Another connection's write, holding the lock until it is let go.
    std::unique_ptr<Database> other = Database::open(path);
    other->execute(QStringLiteral("BEGIN IMMEDIATE"));

    int answers = 0;
    SideWriter writer(*owner);
    writer.post([](AppDatabase& app) { insertKv(app, QStringLiteral("side.held")); }, [&] { ++answers; });
    // Let go from another thread: this one waits in finish() meanwhile.
    std::thread letGo([&other] {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        other->execute(QStringLiteral("ROLLBACK"));
    });
    writer.finish();
    letGo.join();
    EXPECT_EQ(answers, 1) << "answered within the end, no event loop needed";
    EXPECT_EQ(kvCount(*owner), before + 1);
    test::drainEvents();
    EXPECT_EQ(answers, 1);
}

} // namespace

} // namespace side_writer_test
