#include "data/db/watched_query.h"

#include "core/state/state.h"
#include "data/db/db_errors.h"
#include "data/providers/watch_stream.h"
#include "support/event_loop.h"

#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <thread>

namespace watched_query_test {

using namespace tarlex;
using tarlex::test::drainEvents;
using tarlex::test::processEventsUntil;

namespace {

// Holds a worker's read until the test lets it go.
class Gate {
public:
    void wait()
    {
        std::unique_lock lock(m_mutex);
        ++m_waiting;
        m_changed.notify_all();
        m_changed.wait(lock, [this] { return m_open; });
    }
    void open()
    {
        const std::lock_guard lock(m_mutex);
        m_open = true;
        m_changed.notify_all();
    }
    bool someoneWaits() { return waiting() > 0; }
    int waiting()
    {
        const std::lock_guard lock(m_mutex);
        return m_waiting;
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_open = false;
    int m_waiting = 0;
};

int64_t countRows(Database& db, const char* table)
{
    Statement s = db.prepare(QStringLiteral("SELECT COUNT(*) FROM %1").arg(QLatin1String(table)));
    return s.step() ? s.integer(0) : -1;
}

// A file in write-ahead mode, as the application opens its own, with three tables.
class WatchedReads : public ::testing::Test {
protected:
    WatchedReads()
    {
        m_db = Database::open(m_dir.filePath(QStringLiteral("watch.sqlite")));
        m_db->applyConnectionPragmas();
        for (const char* table : { "a", "b", "c" })
            m_db->execute(QStringLiteral("CREATE TABLE %1 (x INTEGER)").arg(QLatin1String(table)));
    }
    void write(const char* table, int64_t value = 1)
    {
        m_db->execute(QStringLiteral("INSERT INTO %1 VALUES (?)").arg(QLatin1String(table)), { value });
        m_db->markWritten(QString::fromLatin1(table));
    }

    QTemporaryDir m_dir;
    std::unique_ptr<Database> m_db;
};

TEST_F(WatchedReads, TheCommitsOfOneTurnWakeEachWatcherOnceWithAllTablesWritten)
{
    std::vector<TableSet> heardAb;
    std::vector<TableSet> heardC;
    int heardOther = 0;
    const Subscription ab = m_db->watches().listen(
        { QStringLiteral("a"), QStringLiteral("b") }, [&](const TableSet& t) { heardAb.push_back(t); });
    const Subscription c
        = m_db->watches().listen({ QStringLiteral("c") }, [&](const TableSet& t) { heardC.push_back(t); });
    const Subscription other = m_db->watches().listen({ QStringLiteral("d") }, [&](const TableSet&) { ++heardOther; });
    int runs = 0;
    std::vector<int64_t> counts;
    WatchedQuery<int64_t> watch(
        *m_db, { QStringLiteral("a") },
        [&](Database& db) {
            ++runs;
            return countRows(db, "a");
        },
        [&](const int64_t& n) { counts.push_back(n); });

    for (int i = 0; i < 5; ++i)
        write("a");
    m_db->transaction([&] {
        for (int i = 0; i < 4; ++i)
            write("b");
    });
    write("c");
    EXPECT_THROW(m_db->transaction([&] {
        write("a");
        throw std::runtime_error("abgebrochen");
    }),
        std::runtime_error);
    EXPECT_TRUE(heardAb.empty()) << "the writer does not wait for the watchers";
    EXPECT_EQ(runs, 1);

    drainEvents();
    const TableSet all { QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c") };
    EXPECT_EQ(heardAb, std::vector<TableSet> { all });
    EXPECT_EQ(heardC, std::vector<TableSet> { all });
    EXPECT_EQ(heardOther, 0);
    EXPECT_EQ(runs, 2);
    EXPECT_EQ(counts, (std::vector<int64_t> { 0, 5 }));

    write("b"); // the next turn is a turn of its own
    drainEvents();
    EXPECT_EQ(heardAb.size(), 2u);
    EXPECT_EQ(heardAb.back(), TableSet { QStringLiteral("b") });
    EXPECT_EQ(heardC.size(), 1u);
    EXPECT_EQ(runs, 2) << "b is not a table of the query";
}

TEST_F(WatchedReads, AHeavyReadRunsOnItsOwnConnectionAndSeesCommittedDataOnly)
{
    ASSERT_TRUE(m_db->watches().readsOffThread());
    write("a");
    drainEvents();
    std::atomic<bool> onOwnConnection { true };
    std::atomic<bool> onOwnThread { true };
    const Qt::HANDLE owner = QThread::currentThreadId();
    std::vector<int64_t> counts;
    WatchedQuery<int64_t> watch(
        *m_db, { QStringLiteral("a") },
        [&](Database& db) {
            if (&db == m_db.get())
                onOwnConnection = false;
            if (QThread::currentThreadId() == owner)
                onOwnThread = false;
            return countRows(db, "a");
        },
        [&](const int64_t& n) { counts.push_back(n); }, { .weight = ReadWeight::heavy });
    EXPECT_TRUE(counts.empty()) << "the first result comes through the event loop";
    ASSERT_TRUE(processEventsUntil([&] { return counts.size() == 1; }));
    EXPECT_EQ(counts.back(), 1);

    {
        Transaction open(*m_db);
        write("a");
        write("a");
        watch.refresh();
        ASSERT_TRUE(processEventsUntil([&] { return counts.size() == 2; }));
        EXPECT_EQ(counts.back(), 1) << "rows of a transaction still open are not seen";
        open.commit();
    }
    ASSERT_TRUE(processEventsUntil([&] { return counts.size() == 3; }));
    EXPECT_EQ(counts.back(), 3);
    EXPECT_TRUE(onOwnConnection);
    EXPECT_TRUE(onOwnThread);
}

// A heavy read that asks for its first run in place has its first result when it is made,
// read on the owner's connection; the re-runs that writes wake read on a worker's, and their
// results come through the event loop.
TEST_F(WatchedReads, AHeavyReadWithItsFirstRunInPlaceReadsAgainOnAWorker)
{
    ASSERT_TRUE(m_db->watches().readsOffThread());
    const Qt::HANDLE owner = QThread::currentThreadId();
    std::atomic<int> ownerRuns { 0 };
    std::atomic<int> workerRuns { 0 };
    std::vector<int64_t> counts;
    WatchedQuery<int64_t> watch(
        *m_db, { QStringLiteral("a") },
        [&](Database& db) {
            const bool here = QThread::currentThreadId() == owner;
            EXPECT_EQ(here, &db == m_db.get());
            ++(here ? ownerRuns : workerRuns);
            return countRows(db, "a");
        },
        [&](const int64_t& n) { counts.push_back(n); }, { .weight = ReadWeight::heavy, .firstRunInPlace = true });
    EXPECT_EQ(counts, (std::vector<int64_t> { 0 })) << "the first result is there at once";
    EXPECT_EQ(ownerRuns, 1);

    write("a");
    drainEvents();
    ASSERT_TRUE(processEventsUntil([&] { return counts.size() == 2; }));
    EXPECT_EQ(counts.back(), 1);
    EXPECT_EQ(ownerRuns, 1) << "the re-run was a worker's";
    EXPECT_EQ(workerRuns, 1);
}

// While a slow run is under way, newer changes wait for it and then cause exactly one more
// run; results arrive in the order of the runs, so the last one shown is the newest.
TEST_F(WatchedReads, AHeavyReadNeverRunsBesideItselfAndEndsWithTheNewestResult)
{
    Gate firstRun;
    std::atomic<int> runs { 0 };
    std::atomic<int> inFlight { 0 };
    std::atomic<int> mostInFlight { 0 };
    std::vector<int64_t> counts;
    int pending = 0;
    WatchedQuery<int64_t> watch(
        *m_db, { QStringLiteral("a") },
        [&](Database& db) {
            mostInFlight = std::max(mostInFlight.load(), ++inFlight);
            const int64_t n = countRows(db, "a"); // read before waiting: this result is the old one
            if (runs++ == 0)
                firstRun.wait();
            --inFlight;
            return n;
        },
        [&](const int64_t& n) { counts.push_back(n); },
        { .weight = ReadWeight::heavy, .onPending = [&] { ++pending; } });
    ASSERT_TRUE(processEventsUntil([&] { return firstRun.someoneWaits(); }));

    write("a");
    drainEvents();
    write("a");
    drainEvents();
    EXPECT_EQ(pending, 1) << "one pending notice until the re-run";
    EXPECT_EQ(runs, 1);

    firstRun.open();
    ASSERT_TRUE(processEventsUntil([&] { return counts.size() == 2; }));
    drainEvents();
    EXPECT_EQ(counts, (std::vector<int64_t> { 0, 2 }));
    EXPECT_EQ(runs, 2);
    EXPECT_EQ(mostInFlight, 1);
}

TEST_F(WatchedReads, ClosingAWatchWhileItsReadRunsDeliversNothing)
{
    Gate gate;
    std::atomic<bool> returned { false };
    bool heard = false;
    auto watch = std::make_unique<WatchedQuery<int64_t>>(
        *m_db, TableSet { QStringLiteral("a") },
        [&](Database& db) {
            gate.wait();
            const int64_t n = countRows(db, "a");
            returned = true;
            return n;
        },
        [&](const int64_t&) { heard = true; },
        WatchOptions { .weight = ReadWeight::heavy, .onError = [&](std::exception_ptr) { heard = true; } });
    ASSERT_TRUE(processEventsUntil([&] { return gate.someoneWaits(); }));
    watch.reset();
    gate.open();
    ASSERT_TRUE(processEventsUntil([&] { return returned.load(); }));
    drainEvents();
    write("a");
    drainEvents();
    EXPECT_FALSE(heard);
}

// Both workers held by long reads (a scan beside a build of derived data), re-runs that a
// sale woke waiting behind them, and the reads of a search's earlier letters given up: the
// search typed last is the first read a free worker takes, and the given-up reads never run.
// Otherwise the search waited for every one of them, and sales every few hundred milliseconds
// woke the re-runs again faster than they were read.
TEST_F(WatchedReads, ANewReadGoesBeforeReRunsAndGivenUpReadsNeverRun)
{
    ASSERT_TRUE(m_db->watches().readsOffThread());
    // After the sale each re-run holds its worker until the test lets it go: had the re-runs
    // gone first, both workers would hold one and the search would never run.
    Gate rerunsHeld;
    std::atomic<bool> holding { false };
    std::atomic<int> rerunsStarted { 0 };
    std::vector<std::unique_ptr<WatchedQuery<int64_t>>> rerun;
    std::vector<int> results(3, 0);
    for (int i = 0; i < 3; ++i) {
        rerun.push_back(std::make_unique<WatchedQuery<int64_t>>(
            *m_db, TableSet { QStringLiteral("a") },
            [&](Database& db) {
                if (holding.load()) {
                    ++rerunsStarted;
                    rerunsHeld.wait();
                }
                return countRows(db, "a");
            },
            [&results, i](const int64_t&) { ++results[size_t(i)]; }, WatchOptions { .weight = ReadWeight::heavy }));
    }
    ASSERT_TRUE(processEventsUntil([&] { return results == std::vector<int> { 1, 1, 1 }; }));

    Gate gate;
    std::vector<std::unique_ptr<WatchedQuery<int64_t>>> longReads;
    for (int i = 0; i < 2; ++i) {
        longReads.push_back(std::make_unique<WatchedQuery<int64_t>>(
            *m_db, TableSet { QStringLiteral("b") },
            [&gate](Database& db) {
                gate.wait();
                return countRows(db, "b");
            },
            [](const int64_t&) {}, WatchOptions { .weight = ReadWeight::heavy }));
    }
    ASSERT_TRUE(processEventsUntil([&] { return gate.waiting() == 2; }));
    holding = true;
    write("a"); // a sale: every re-run is due
    drainEvents();

    std::atomic<int> givenUpRuns { 0 };
    for (int i = 0; i < 3; ++i) {
        auto letters = std::make_unique<WatchedQuery<int64_t>>(
            *m_db, TableSet { QStringLiteral("a") },
            [&givenUpRuns](Database& db) {
                ++givenUpRuns;
                return countRows(db, "a");
            },
            [](const int64_t&) {}, WatchOptions { .weight = ReadWeight::heavy });
        letters.reset();
    }
    bool searched = false;
    std::atomic<int> rerunsBeforeSearch { -1 };
    WatchedQuery<int64_t> search(
        *m_db, { QStringLiteral("a") },
        [&](Database& db) {
            rerunsBeforeSearch = rerunsStarted.load();
            return countRows(db, "a");
        },
        [&](const int64_t&) { searched = true; }, { .weight = ReadWeight::heavy });

    gate.open();
    ASSERT_TRUE(processEventsUntil([&] { return searched; })) << "the search waited for the re-runs";
    // Two workers: the other one may have taken the first re-run as the search began.
    EXPECT_LE(rerunsBeforeSearch.load(), 1);
    EXPECT_EQ(results, (std::vector<int> { 1, 1, 1 }));
    rerunsHeld.open();
    ASSERT_TRUE(processEventsUntil([&] { return results == std::vector<int> { 2, 2, 2 }; }));
    drainEvents();
    EXPECT_EQ(givenUpRuns, 0);
}

// A read whose watch has ended stops under way: a scan that nobody waits for any more (the
// search of the letters typed before) gives its worker up for the reads behind it.
TEST_F(WatchedReads, AnEndedWatchsLongReadStopsAndTheNextReadRuns)
{
    ASSERT_TRUE(m_db->watches().readsOffThread());
    std::atomic<int> started { 0 };
    std::vector<std::unique_ptr<WatchedQuery<int64_t>>> endless;
    for (int i = 0; i < 2; ++i) {
        endless.push_back(std::make_unique<WatchedQuery<int64_t>>(
            *m_db, TableSet { QStringLiteral("a") },
            [&started](Database& db) {
                ++started;
                Statement s = db.prepare(QStringLiteral(
                    "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n) SELECT COUNT(*) FROM n"));
                return s.step() ? s.integer(0) : -1;
            },
            [](const int64_t&) {}, WatchOptions { .weight = ReadWeight::heavy, .onError = [](std::exception_ptr) {} }));
    }
    ASSERT_TRUE(processEventsUntil([&] { return started.load() == 2; }));
    endless.clear();
    std::optional<int64_t> count;
    write("a");
    WatchedQuery<int64_t> next(
        *m_db, { QStringLiteral("a") }, [](Database& db) { return countRows(db, "a"); },
        [&](const int64_t& n) { count = n; }, { .weight = ReadWeight::heavy });
    ASSERT_TRUE(processEventsUntil([&] { return count.has_value(); }));
    EXPECT_EQ(count, 1);
}

// Both workers held by re-runs that a sale woke, each a long scan (a search's LIKE over the
// products of a large shop before its search index is built): a search typed then waits for
// neither scan. A scan gives its worker up and runs again after the search, and both still end
// with their result, not an error. Otherwise the search waited for the scans, as long as they
// took.
TEST_F(WatchedReads, ASearchWaitsForNoReRunUnderWay)
{
    ASSERT_TRUE(m_db->watches().readsOffThread());
    std::atomic<bool> scanning { false };
    std::atomic<int> scans { 0 };
    std::vector<int> results(2, 0);
    int errors = 0;
    std::vector<std::unique_ptr<WatchedQuery<int64_t>>> pages;
    for (int i = 0; i < 2; ++i) {
        pages.push_back(std::make_unique<WatchedQuery<int64_t>>(
            *m_db, TableSet { QStringLiteral("a") },
            [&](Database& db) {
                if (scanning.load()) {
                    ++scans;
                    // Statements of a few milliseconds each, for as long as the test wants.
                    while (scanning.load()) {
                        Statement scan
                            = db.prepare(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT "
                                                        "i + 1 FROM n WHERE i < 100000) SELECT COUNT(*) FROM n"));
                        scan.step();
                    }
                }
                return countRows(db, "a");
            },
            [&results, i](const int64_t&) { ++results[size_t(i)]; },
            WatchOptions { .weight = ReadWeight::heavy, .onError = [&errors](std::exception_ptr) { ++errors; } }));
    }
    ASSERT_TRUE(processEventsUntil([&] { return results == std::vector<int> { 1, 1 }; }));
    scanning = true;
    write("a");
    ASSERT_TRUE(processEventsUntil([&] { return scans.load() == 2; }));

    std::optional<int64_t> found;
    WatchedQuery<int64_t> search(
        *m_db, { QStringLiteral("a") }, [](Database& db) { return countRows(db, "a"); },
        [&](const int64_t& n) { found = n; }, { .weight = ReadWeight::heavy });
    ASSERT_TRUE(processEventsUntil([&] { return found.has_value(); })) << "the search waited for the scans";
    EXPECT_EQ(found, 1);
    EXPECT_EQ(results, (std::vector<int> { 1, 1 })) << "the scans are still under way";
    scanning = false;
    ASSERT_TRUE(processEventsUntil([&] { return results == std::vector<int> { 2, 2 }; }));
    drainEvents();
    EXPECT_EQ(errors, 0);
}

// Searches typed one after another while both workers hold re-runs (each a scan of about a
// tenth of a second): a re-run gives its worker up once, then runs to its end, so the pages
// still get their new result while the searches go on. Otherwise each new search stopped a scan
// again and the pages never heard of the sale.
TEST_F(WatchedReads, AReRunGivesWayOnceAndThenEndsWhileSearchesGoOn)
{
    ASSERT_TRUE(m_db->watches().readsOffThread());
    std::atomic<bool> scanning { false };
    std::vector<int> results(2, 0);
    std::vector<std::unique_ptr<WatchedQuery<int64_t>>> pages;
    for (int i = 0; i < 2; ++i) {
        pages.push_back(std::make_unique<WatchedQuery<int64_t>>(
            *m_db, TableSet { QStringLiteral("a") },
            [&](Database& db) {
                if (scanning.load()) {
                    QElapsedTimer took;
                    took.start();
                    while (took.elapsed() < 100) {
                        Statement scan
                            = db.prepare(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT "
                                                        "i + 1 FROM n WHERE i < 20000) SELECT COUNT(*) FROM n"));
                        scan.step();
                    }
                }
                return countRows(db, "a");
            },
            [&results, i](const int64_t&) { ++results[size_t(i)]; },
            WatchOptions { .weight = ReadWeight::heavy, .onError = [](std::exception_ptr) {} }));
    }
    ASSERT_TRUE(processEventsUntil([&] { return results == std::vector<int> { 1, 1 }; }));
    scanning = true;
    write("a");
    drainEvents();

    int searches = 0;
    bool answered = true;
    std::unique_ptr<WatchedQuery<int64_t>> search;
    ASSERT_TRUE(processEventsUntil([&] {
        if (answered) {
            answered = false;
            ++searches;
            search = std::make_unique<WatchedQuery<int64_t>>(
                *m_db, TableSet { QStringLiteral("a") }, [](Database& db) { return countRows(db, "a"); },
                [&answered](const int64_t&) { answered = true; }, WatchOptions { .weight = ReadWeight::heavy });
        }
        return results == std::vector<int> { 2, 2 };
    })) << searches
        << " searches meanwhile, results " << results[0] << ", " << results[1];
}

TEST_F(WatchedReads, ClosingTheConnectionStopsAReadUnderWay)
{
    std::atomic<bool> started { false };
    bool heard = false;
    WatchedQuery<int64_t> watch(
        *m_db, { QStringLiteral("a") },
        [&](Database& db) {
            started = true;
            // Long enough that only the interrupt ends it in time.
            Statement s = db.prepare(QStringLiteral("WITH RECURSIVE r(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM r "
                                                    "WHERE i < 10000000000) SELECT COUNT(*) FROM r"));
            return s.step() ? s.integer(0) : int64_t(-1);
        },
        [&](const int64_t&) { heard = true; },
        { .weight = ReadWeight::heavy, .onError = [&](std::exception_ptr) { heard = true; } });
    ASSERT_TRUE(processEventsUntil([&] { return started.load(); }));
    m_db.reset();
    drainEvents();
    EXPECT_FALSE(heard);
    watch.refresh(); // the connection is gone: nothing happens
}

TEST_F(WatchedReads, AFailedRunReachesOnErrorAndTheWatchGoesOn)
{
    std::vector<int64_t> counts;
    std::vector<QString> errors;
    WatchedQuery<int64_t> watch(
        *m_db, { QStringLiteral("a") },
        [&](Database& db) {
            const int64_t n = countRows(db, "a");
            if (n == 1)
                db.execute(QStringLiteral("SELECT * FROM missing_table"));
            return n;
        },
        [&](const int64_t& n) { counts.push_back(n); },
        { .weight = ReadWeight::heavy, .onError = [&](std::exception_ptr error) {
             try {
                 std::rethrow_exception(error);
             } catch (const DatabaseError& e) {
                 errors.push_back(e.message());
             }
         } });
    ASSERT_TRUE(processEventsUntil([&] { return counts.size() == 1; }));
    write("a");
    drainEvents();
    ASSERT_TRUE(processEventsUntil([&] { return errors.size() == 1; }));
    EXPECT_TRUE(errors[0].contains(QStringLiteral("missing_table")));
    write("a");
    drainEvents();
    ASSERT_TRUE(processEventsUntil([&] { return counts.size() == 2; }));
    EXPECT_EQ(counts, (std::vector<int64_t> { 0, 2 }));
}

// An in-memory database has no file for a second connection: its heavy reads stay on the
// owner's thread and still follow the commits.
TEST(WatchedReadsInMemory, AHeavyReadRunsOnTheOwnersConnection)
{
    auto db = Database::open(QStringLiteral(":memory:"));
    db->execute(QStringLiteral("CREATE TABLE a (x INTEGER)"));
    EXPECT_FALSE(db->watches().readsOffThread());
    std::vector<int64_t> counts;
    bool ownConnection = true;
    WatchedQuery<int64_t> watch(
        *db, { QStringLiteral("a") },
        [&](Database& reading) {
            ownConnection = ownConnection && &reading == db.get();
            return countRows(reading, "a");
        },
        [&](const int64_t& n) { counts.push_back(n); }, { .weight = ReadWeight::heavy });
    db->execute(QStringLiteral("INSERT INTO a VALUES (1)"));
    db->markWritten(QStringLiteral("a"));
    drainEvents();
    EXPECT_EQ(counts, (std::vector<int64_t> { 0, 1 }));
    EXPECT_TRUE(ownConnection);
}

TEST_F(WatchedReads, AStreamProviderKeepsItsValueWhileARerunIsPending)
{
    using namespace tarlex::state;
    Gate secondRun;
    std::atomic<int> runs { 0 };
    const auto countA = StreamProvider<int64_t>([&](Ref& ref, StreamSink<int64_t> sink) {
        keepWatch(ref,
            std::make_unique<WatchedQuery<int64_t>>(
                *m_db, TableSet { QStringLiteral("a") },
                [&](Database& db) {
                    if (runs++ == 1)
                        secondRun.wait();
                    return countRows(db, "a");
                },
                streamListener(std::move(sink)), WatchOptions { .weight = ReadWeight::heavy }));
    });
    ProviderContainer container({}, ContainerOptions { .scheduler = [](std::function<void()>) {} });
    const Subscription listening
        = container.listen(countA, [](const AsyncValue<int64_t>*, const AsyncValue<int64_t>&) {});
    EXPECT_TRUE(container.read(countA).isLoading());
    ASSERT_TRUE(processEventsUntil([&] { return container.read(countA).hasValue(); }));
    EXPECT_EQ(container.read(countA).value(), 0);

    write("a");
    drainEvents();
    ASSERT_TRUE(processEventsUntil([&] { return secondRun.someoneWaits(); }));
    const AsyncValue<int64_t> during = container.read(countA);
    EXPECT_TRUE(during.isRefreshing());
    EXPECT_EQ(during.value(), 0);

    secondRun.open();
    ASSERT_TRUE(processEventsUntil([&] { return !container.read(countA).isLoading(); }));
    EXPECT_EQ(container.read(countA).value(), 1);
}

// A read that fails, first or later, light or heavy, is the provider's error (keeping the last
// value), and the next good run replaces it: a screen shows its error view, then its data.
TEST_F(WatchedReads, AFailedReadIsTheStreamsErrorUntilAGoodRunReplacesIt)
{
    using namespace tarlex::state;
    for (const ReadWeight weight : { ReadWeight::light, ReadWeight::heavy }) {
        SCOPED_TRACE(weight == ReadWeight::light ? "light" : "heavy");
        m_db->execute(QStringLiteral("DROP TABLE IF EXISTS b"));
        const auto countB = StreamProvider<int64_t>([&](Ref& ref, StreamSink<int64_t> sink) {
            keepWatch(ref,
                std::make_unique<WatchedQuery<int64_t>>(
                    *m_db, TableSet { QStringLiteral("b") }, [](Database& db) { return countRows(db, "b"); },
                    streamListener(std::move(sink)), WatchOptions { .weight = weight }));
        });
        ProviderContainer container({}, ContainerOptions { .scheduler = [](std::function<void()>) {} });
        const Subscription listening
            = container.listen(countB, [](const AsyncValue<int64_t>*, const AsyncValue<int64_t>&) {});
        ASSERT_TRUE(processEventsUntil([&] { return !container.read(countB).isLoading(); }));
        EXPECT_TRUE(container.read(countB).hasError()) << "the first run fails";

        m_db->execute(QStringLiteral("CREATE TABLE b (x INTEGER)"));
        write("b");
        ASSERT_TRUE(processEventsUntil([&] { return container.read(countB).hasValue(); }));
        EXPECT_FALSE(container.read(countB).hasError());
        EXPECT_EQ(container.read(countB).value(), 1);

        m_db->execute(QStringLiteral("DROP TABLE b"));
        m_db->markWritten(QStringLiteral("b"));
        ASSERT_TRUE(processEventsUntil([&] { return container.read(countB).hasError(); }));
        EXPECT_EQ(container.read(countB).value(), 1) << "the last value stays beside the error";
        container.dispose();
    }
}

} // namespace

} // namespace watched_query_test
