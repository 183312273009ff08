// The sync engine's worker: jobs run on a connection of their own, in order; their commits
// reach the owner connection's listeners and watched reads before their answers; a stopped
// worker still answers every job; a database no second connection can see runs them in place.

#include "data/sync/sync_worker.h"

#include "core/errors.h"
#include "core/time/app_clock.h"
#include "data/db/watched_query.h"
#include "support/event_loop.h"
#include "support/fake_clock.h"
#include "support/fake_monotonic_clock.h"

#include <QTemporaryDir>
#include <QTimeZone>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

namespace sync_worker_test {

using namespace tarlex;

namespace {

constexpr int64_t kPostedAt = 1709285400000;

struct Owner {
    explicit Owner(const QString& path)
        : app(AppDatabase::open(path))
    {
        actor.set(QStringLiteral("m1"));
        outbox = std::make_unique<OutboxDao>(*app, actor, clock);
        store = std::make_unique<SyncStore>(*app, *outbox, clock);
        worker = std::make_unique<SyncWorker>(*app, *outbox, *store, &actor, clock);
        heard = app->db().addChangeListener([this](const TableSet& tables) { notices.push_back(tables); });
    }
    int64_t count(const QString& sql) { return std::get<int64_t>(app->db().select(sql).at(0).values().at(0)); }

    FakeClock wall { QDateTime::fromMSecsSinceEpoch(kPostedAt, QTimeZone::utc()) };
    FakeMonotonicClock stopwatch;
    AppClock clock { wall, stopwatch };
    SessionActor actor;
    std::unique_ptr<AppDatabase> app;
    std::unique_ptr<OutboxDao> outbox;
    std::unique_ptr<SyncStore> store;
    std::unique_ptr<SyncWorker> worker;
    std::vector<TableSet> notices;
    Subscription heard;
};

void markCustomer(SyncSide& side, const QString& id)
{
    side.app.db().transaction([&] { side.outbox.markDirty(QStringLiteral("customers"), id); });
}

TEST(SyncWorker, JobsWriteOnTheirOwnThreadAndTheOwnerHearsTheTablesBeforeTheAnswer)
{
    QTemporaryDir dir;
    Owner owner(dir.filePath(QStringLiteral("worker.sqlite")));
    ASSERT_TRUE(owner.worker->offThread());
    std::vector<int64_t> pending;
    Watch<int64_t> watched = owner.outbox->watchPending([&](const int64_t& value) { pending.push_back(value); });
    test::drainEvents();
    ASSERT_EQ(pending, std::vector<int64_t> { 0 });

    std::vector<QString> answers;
    size_t noticesAtAnswer = 0;
    owner.worker->run(
        [](SyncSide& side) {
            markCustomer(side, QStringLiteral("c1"));
            markCustomer(side, QStringLiteral("c2"));
            return std::this_thread::get_id();
        },
        [&](SyncJobResult<std::thread::id> ran) {
            ASSERT_TRUE(ran.ok());
            EXPECT_NE(*ran.value, std::this_thread::get_id()) << "not on the owner's thread";
            noticesAtAnswer = owner.notices.size();
            answers.push_back(QStringLiteral("first"));
        });
    // The owner's clock and member move on meanwhile: the job keeps those of its posting.
    owner.wall.advance(std::chrono::hours(1));
    owner.actor.set(QStringLiteral("m2"));
    owner.worker->run([](SyncSide&) { throw StateError(QStringLiteral("kaputt")); },
        [&](SyncJobResult<bool> failed) {
            EXPECT_FALSE(failed.ok());
            answers.push_back(QStringLiteral("second"));
        });
    owner.worker->run([](SyncSide& side) { return side.outbox.countPending(); },
        [&](SyncJobResult<int64_t> counted) {
            EXPECT_EQ(counted.value, 2);
            answers.push_back(QStringLiteral("third"));
        });
    EXPECT_TRUE(answers.empty()) << "answers come through the event loop";
    ASSERT_TRUE(test::processEventsUntil([&] { return answers.size() == 3; }, 10000));
    test::drainEvents();

    EXPECT_EQ(
        answers, (std::vector<QString> { QStringLiteral("first"), QStringLiteral("second"), QStringLiteral("third") }));
    ASSERT_GE(noticesAtAnswer, 1u) << "the tables were announced before the answer";
    EXPECT_TRUE(owner.notices.front().count(QStringLiteral("outbox")));
    EXPECT_EQ(owner.notices.size(), 1u) << "two commits of one job, one announcement";
    EXPECT_EQ(pending.back(), 2) << "the owner's watched read re-ran";
    EXPECT_EQ(owner.count(QStringLiteral("SELECT COUNT(*) FROM outbox WHERE actor_user_id = 'm1'")), 2);
    EXPECT_EQ(owner.count(QStringLiteral("SELECT MIN(created_at) FROM outbox")), kPostedAt);
}

TEST(SyncWorker, AStoppedWorkerStillAnswersEveryJobAndAnnouncesWhatItWrote)
{
    QTemporaryDir dir;
    Owner owner(dir.filePath(QStringLiteral("worker.sqlite")));
    std::atomic<bool> started { false };
    std::vector<bool> answered;
    owner.worker->run(
        [&started](SyncSide& side) {
            started = true;
            // Long enough for the next jobs to be still waiting when the worker stops.
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
            markCustomer(side, QStringLiteral("c1"));
        },
        [&](SyncJobResult<bool> ran) { answered.push_back(ran.ok()); });
    for (int n = 0; n < 2; ++n)
        owner.worker->run([](SyncSide& side) { markCustomer(side, QStringLiteral("never")); },
            [&](SyncJobResult<bool> ran) { answered.push_back(ran.ok()); });
    while (!started)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    owner.worker.reset();
    EXPECT_EQ(owner.notices.size(), 1u) << "what the job under way wrote is announced at once";
    ASSERT_TRUE(test::processEventsUntil([&] { return answered.size() == 3; }, 10000));
    EXPECT_EQ(answered, (std::vector<bool> { true, false, false }));
    EXPECT_EQ(owner.count(QStringLiteral("SELECT COUNT(*) FROM outbox WHERE entity_id = 'never'")), 0);
}

TEST(SyncWorker, AnInMemoryDatabaseRunsTheJobsInPlaceAndAWriteHoldPassesOn)
{
    Owner memory(QStringLiteral(":memory:"));
    EXPECT_FALSE(memory.worker->offThread());
    std::optional<std::thread::id> ranOn;
    memory.worker->run([](SyncSide&) { return std::this_thread::get_id(); },
        [&](SyncJobResult<std::thread::id> ran) { ranOn = ran.value; });
    EXPECT_EQ(ranOn, std::this_thread::get_id()) << "answered at once, on this thread";

    QTemporaryDir dir;
    Owner held(dir.filePath(QStringLiteral("worker.sqlite")));
    held.app->db().holdWrites(QStringLiteral("damaged"));
    std::optional<SyncJobResult<bool>> refused;
    held.worker->run([](SyncSide& side) { markCustomer(side, QStringLiteral("c1")); },
        [&](SyncJobResult<bool> ran) { refused = std::move(ran); });
    ASSERT_TRUE(test::processEventsUntil([&] { return refused.has_value(); }, 10000));
    EXPECT_FALSE(refused->ok()) << "the worker's connection refuses what the owner's refuses";
    EXPECT_EQ(held.count(QStringLiteral("SELECT COUNT(*) FROM outbox")), 0);
}

} // namespace

} // namespace sync_worker_test
