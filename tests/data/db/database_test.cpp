#include "data/db/database.h"

#include "core/state/provider_container.h"
#include "data/db/db_errors.h"
#include "data/db/watched_query.h"
#include "data/db/yielding_write.h"
#include "data/providers/data_providers.h"
#include "support/event_loop.h"

#include <QElapsedTimer>
#include <QTemporaryDir>

#include <sqlite3.h>

#include <atomic>
#include <chrono>
#include <future>
#include <optional>
#include <thread>

#include <gtest/gtest.h>

namespace database_test {

using namespace tarlex;
using tarlex::test::drainEvents;

namespace {

class DatabaseLayer : public ::testing::Test {
protected:
    DatabaseLayer()
        : m_db(Database::open(QStringLiteral(":memory:")))
    {
        m_db->execute(QStringLiteral("CREATE TABLE a (x INTEGER)"));
        m_db->execute(QStringLiteral("CREATE TABLE b (x INTEGER)"));
        m_listening = m_db->addChangeListener([this](const TableSet& tables) { m_notified.push_back(tables); });
    }
    void write(const char* table, int64_t value)
    {
        m_db->execute(QStringLiteral("INSERT INTO %1 VALUES (?)").arg(QLatin1String(table)), { value });
        m_db->markWritten(QString::fromLatin1(table));
    }
    int64_t count(const char* table)
    {
        return std::get<int64_t>(
            m_db->select(QStringLiteral("SELECT COUNT(*) FROM %1").arg(QLatin1String(table))).at(0).values()[0]);
    }

    std::unique_ptr<Database> m_db;
    std::vector<TableSet> m_notified;
    Subscription m_listening;
};

TEST_F(DatabaseLayer, NestedWritesJoinTheOuterTransactionAndNotifyOnceAfterCommit)
{
    m_db->transaction([&] {
        write("a", 1);
        m_db->transaction([&] { write("b", 2); });
        EXPECT_TRUE(m_notified.empty());
    });
    ASSERT_EQ(m_notified.size(), 1u);
    EXPECT_EQ(m_notified[0], (TableSet { QStringLiteral("a"), QStringLiteral("b") }));
    EXPECT_EQ(count("a"), 1);
    EXPECT_EQ(count("b"), 1);
}

TEST_F(DatabaseLayer, RollbackWritesNothingAndNotifiesNothing)
{
    EXPECT_THROW(m_db->transaction([&] {
        write("a", 1);
        throw std::runtime_error("fails");
    }),
        std::runtime_error);
    EXPECT_EQ(count("a"), 0);
    EXPECT_TRUE(m_notified.empty());
    EXPECT_FALSE(m_db->inTransaction());
}

TEST_F(DatabaseLayer, FailedInnerSavepointIsUndoneAloneAndItsTablesAreNotAnnounced)
{
    m_db->transaction([&] {
        write("a", 1);
        try {
            m_db->transaction([&] {
                write("b", 2);
                throw std::runtime_error("inner");
            });
        } catch (const std::runtime_error&) {
        }
    });
    EXPECT_EQ(count("a"), 1);
    EXPECT_EQ(count("b"), 0);
    ASSERT_EQ(m_notified.size(), 1u);
    EXPECT_EQ(m_notified[0], TableSet { QStringLiteral("a") });
}

// Without savepoints an inner transaction's rollback undoes nothing of its own and is only
// recorded, for the outermost one to be undone whole; its commit joins the outermost one's.
// The record starts over when the mode is set, and the mode is set only at the outermost level.
TEST_F(DatabaseLayer, WithoutSavepointsAnInnerRollbackIsRecordedForTheOuterTransaction)
{
    m_db->nestWithoutSavepoints(true);
    m_db->transaction([&] {
        write("a", 1);
        m_db->transaction([&] { write("a", 2); });
        EXPECT_FALSE(m_db->nestedRolledBack());
        try {
            m_db->transaction([&] {
                write("b", 3);
                throw std::runtime_error("inner");
            });
        } catch (const std::runtime_error&) {
        }
        EXPECT_TRUE(m_db->nestedRolledBack());
        EXPECT_EQ(count("b"), 1) << "no savepoint to undo it alone";
        EXPECT_THROW(m_db->transaction([&] { m_db->nestWithoutSavepoints(false); }), StateError);
    });
    EXPECT_EQ(count("a"), 2);
    ASSERT_EQ(m_notified.size(), 1u);
    EXPECT_EQ(m_notified[0], TableSet { QStringLiteral("a") }) << "the rolled back level's tables are not told";
    EXPECT_TRUE(m_db->nestedRolledBack()) << "kept until the mode is set again";
    m_db->nestWithoutSavepoints(false);
    EXPECT_FALSE(m_db->nestedRolledBack());
    m_db->transaction([&] {
        try {
            m_db->transaction([&] {
                write("a", 4);
                throw std::runtime_error("inner");
            });
        } catch (const std::runtime_error&) {
        }
    });
    EXPECT_EQ(count("a"), 2) << "with savepoints again the inner level is undone alone";
    EXPECT_FALSE(m_db->nestedRolledBack());
}

TEST_F(DatabaseLayer, WritesOutsideATransactionNotifyAtOnce)
{
    write("a", 1);
    ASSERT_EQ(m_notified.size(), 1u);
    EXPECT_EQ(m_notified[0], TableSet { QStringLiteral("a") });
}

TEST_F(DatabaseLayer, WatchedQueryRerunsOnlyForItsTables)
{
    std::vector<int64_t> results;
    {
        WatchedQuery<int64_t> watch(
            *m_db, { QStringLiteral("a") }, [&] { return count("a"); },
            [&](const int64_t& n) { results.push_back(n); });
        write("a", 1);
        drainEvents();
        write("b", 1);
        drainEvents();
        m_db->transaction([&] {
            write("a", 2);
            write("a", 3);
        });
        drainEvents();
        EXPECT_THROW(m_db->transaction([&] {
            write("a", 4);
            throw std::runtime_error("x");
        }),
            std::runtime_error);
        drainEvents();
    }
    write("a", 5); // the watch has ended
    drainEvents();
    EXPECT_EQ(results, (std::vector<int64_t> { 0, 1, 3 }));
}

TEST_F(DatabaseLayer, ListenerThatWritesIsNotifiedInTheNextRound)
{
    int rounds = 0;
    const Subscription listening = m_db->addChangeListener([&](const TableSet& t) {
        ++rounds;
        if (t.count(QStringLiteral("a")))
            write("b", 9);
    });
    write("a", 1);
    EXPECT_EQ(rounds, 2);
    EXPECT_EQ(count("b"), 1);
}

TEST_F(DatabaseLayer, CancelledListenerHearsNothingAndOutlivingTheConnectionIsHarmless)
{
    m_listening.cancel();
    write("a", 1);
    EXPECT_TRUE(m_notified.empty());

    std::vector<int64_t> results;
    Subscription listening = m_db->addChangeListener([&](const TableSet&) { results.push_back(count("a")); });
    auto watch = std::make_unique<WatchedQuery<int64_t>>(
        *m_db, TableSet { QStringLiteral("a") }, [&] { return count("a"); }, [](const int64_t&) {});
    write("a", 2);
    EXPECT_EQ(results, std::vector<int64_t> { 2 });
    m_db.reset();
    drainEvents(); // the watch's pending re-run is gone with the connection
    listening.cancel();
    watch.reset();
}

TEST_F(DatabaseLayer, TypedReadsFollowSqlite)
{
    Statement s = m_db->prepare(QStringLiteral("SELECT 7, 0, 2.9, '12', NULL, 'x'"));
    ASSERT_TRUE(s.step());
    EXPECT_TRUE(s.boolean(0));
    EXPECT_FALSE(s.boolean(1));
    EXPECT_TRUE(s.boolean(2));
    EXPECT_EQ(s.integer(2), 2);
    EXPECT_EQ(s.integer(3), 12);
    EXPECT_TRUE(s.isNull(4));
    EXPECT_EQ(s.integer(4), 0);
    EXPECT_EQ(s.text(5), QStringLiteral("x"));
    EXPECT_EQ(s.value(2), SqlValue(2.9));
    EXPECT_FALSE(s.step());
}

TEST_F(DatabaseLayer, CachedStatementsCanBeNested)
{
    write("a", 1);
    write("a", 2);
    const QString sql = QStringLiteral("SELECT x FROM a ORDER BY x");
    Statement outer = m_db->prepare(sql);
    int pairs = 0;
    while (outer.step()) {
        Statement inner = m_db->prepare(sql);
        while (inner.step())
            ++pairs;
    }
    EXPECT_EQ(pairs, 4);
    EXPECT_THROW(m_db->prepare(QStringLiteral("SELEC nonsense")), DatabaseError);
}

// SQLite prepares only the first statement of a text; a second one must not be skipped
// without a word while the call reports success.
TEST_F(DatabaseLayer, TextWithASecondStatementIsRefusedBeforeAnythingRuns)
{
    EXPECT_THROW(m_db->execute(QStringLiteral("INSERT INTO a VALUES (1); INSERT INTO b VALUES (2)")), DatabaseError);
    EXPECT_EQ(count("a") + count("b"), 0);
    m_db->execute(QStringLiteral("INSERT INTO a VALUES (1);  \n"));
    EXPECT_EQ(count("a"), 1);
}

TEST_F(DatabaseLayer, LikePatternsMatchWildcardsLiterally)
{
    m_db->execute(QStringLiteral("CREATE TABLE t (s TEXT)"));
    for (const char* s : { "50% off", "50 off", "a_b", "axb", "back\\slash" })
        m_db->execute(QStringLiteral("INSERT INTO t VALUES (?)"), { QString::fromLatin1(s) });
    const auto matches = [&](const QString& word) {
        return m_db
            ->select(QStringLiteral("SELECT COUNT(*) FROM t WHERE s LIKE ? ESCAPE '\\'"),
                { QLatin1Char('%') + escapeLike(word) + QLatin1Char('%') })
            .at(0)
            .values()[0];
    };
    EXPECT_EQ(matches(QStringLiteral("50%")), SqlValue(int64_t { 1 }));
    EXPECT_EQ(matches(QStringLiteral("a_b")), SqlValue(int64_t { 1 }));
    EXPECT_EQ(matches(QStringLiteral("k\\s")), SqlValue(int64_t { 1 }));
}

// A row's write reaches the readers of that row and of its table; a write of the table reaches
// the readers of every row of it; rows of another table that shares the name's beginning do not.
TEST(WrittenTables, ARowMarkTouchesItsRowAndItsTableOnly)
{
    const QString kv = QStringLiteral("kv");
    const QString theme = rowMark(kv, QStringLiteral("themeMode"));
    const QString cart = rowMark(kv, QStringLiteral("cart"));
    struct Case {
        const char* what;
        TableSet watched;
        TableSet written;
        bool touched;
    };
    const std::vector<Case> cases {
        { "its row", { theme }, { cart, theme }, true },
        { "another row", { theme }, { cart }, false },
        { "the whole table", { theme }, { kv }, true },
        { "a table watched, one of its rows written", { kv }, { cart }, true },
        { "a table watched, a row of a longer-named table written", { kv },
            { rowMark(QStringLiteral("kvx"), QStringLiteral("a")) }, false },
        { "a row of a longer-named table watched, the table written",
            { rowMark(QStringLiteral("kvx"), QStringLiteral("a")) }, { kv }, false },
        { "another table", { theme, QStringLiteral("orders") }, { QStringLiteral("products") }, false },
        { "one of several", { theme, QStringLiteral("orders") }, { QStringLiteral("orders") }, true },
        { "nothing written", { kv }, {}, false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(touches(c.watched, c.written), c.touched);
    }
}

TEST(DatabaseFile, PragmasGiveWalAndABusyTimeoutAcrossConnections)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("busy.sqlite"));
    auto first = Database::open(path);
    first->applyConnectionPragmas();
    EXPECT_EQ(first->select(QStringLiteral("PRAGMA journal_mode")).at(0).values()[0], SqlValue(QStringLiteral("wal")));
    EXPECT_EQ(first->select(QStringLiteral("PRAGMA foreign_keys")).at(0).values()[0], SqlValue(int64_t { 1 }));
    first->execute(QStringLiteral("CREATE TABLE t (x)"));

    auto second = Database::open(path);
    second->applyConnectionPragmas();
    second->execute(QStringLiteral("PRAGMA busy_timeout = 50")); // keep the test short
    Transaction holding(*first);
    first->execute(QStringLiteral("INSERT INTO t VALUES (1)"));
    try {
        second->execute(QStringLiteral("BEGIN IMMEDIATE"));
        FAIL() << "the second writer got the lock";
    } catch (const DatabaseError& e) {
        EXPECT_EQ(e.sqliteCode() & 0xff, 5); // SQLITE_BUSY
    }
    // Readers are not blocked by the writer in WAL mode.
    EXPECT_EQ(second->select(QStringLiteral("SELECT COUNT(*) FROM t")).at(0).values()[0], SqlValue(int64_t { 0 }));
    holding.commit();
    EXPECT_THROW(first->transaction([&] { first->applyConnectionPragmas(); }), StateError);
}

// A connection waits for the write lock that another one holds, and gets it once that one
// commits.
TEST(DatabaseFile, AWriterWaitsForTheLockAndGetsItWhenTheHolderCommits)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("wait.sqlite"));
    auto holder = Database::open(path);
    holder->applyConnectionPragmas();
    holder->execute(QStringLiteral("CREATE TABLE t (x)"));
    auto waiter = Database::open(path);
    waiter->applyConnectionPragmas();
    std::optional<Transaction> holding;
    holding.emplace(*holder);
    holder->execute(QStringLiteral("INSERT INTO t VALUES (1)"));
    std::thread releasing([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        holding->commit();
    });
    EXPECT_NO_THROW(waiter->transaction([&] { waiter->execute(QStringLiteral("INSERT INTO t VALUES (2)")); }));
    releasing.join();
    EXPECT_EQ(waiter->select(QStringLiteral("SELECT COUNT(*) FROM t")).at(0).values()[0], SqlValue(int64_t { 2 }));
}

// The builder of derived data gives way: a writer that finds the lock taken by one of its
// transactions stops it, however long its statement would run, and the whole transaction is
// rolled back. Another connection's transaction is waited for as ever.
TEST(DatabaseFile, AYieldingTransactionGivesWayToAnotherWriter)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("yield.sqlite"));
    auto writer = Database::open(path);
    writer->applyConnectionPragmas();
    writer->execute(QStringLiteral("CREATE TABLE t (x)"));
    writer->execute(QStringLiteral("CREATE TABLE built (x)"));
    std::atomic<bool> started = false;
    bool stopped = false;
    std::thread building([&] {
        auto builder = Database::open(path);
        builder->applyConnectionPragmas();
        builder->yieldToOtherWriters();
        try {
            builder->transaction([&] {
                builder->execute(QStringLiteral("INSERT INTO built VALUES (0)"));
                started = true;
                // Minutes of work, unless it is stopped.
                builder->execute(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n "
                                                "WHERE i < 4000000000) SELECT COUNT(*) FROM n"));
            });
        } catch (const DatabaseError& error) {
            stopped = stoppedByAnotherWriter(error);
        }
    });
    while (!started)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    QElapsedTimer waited;
    waited.start();
    EXPECT_NO_THROW(writer->transaction([&] { writer->execute(QStringLiteral("INSERT INTO t VALUES (1)")); }));
    EXPECT_LT(waited.elapsed(), Database::kBusyTimeoutMs) << "the write did not wait for the builder to finish";
    building.join();
    EXPECT_TRUE(stopped);
    EXPECT_EQ(writer->select(QStringLiteral("SELECT COUNT(*) FROM built")).at(0).values()[0], SqlValue(int64_t { 0 }))
        << "nothing of the stopped transaction is kept";
}

// A write that must not keep its thread waiting (the till's sale on the interface thread) tries
// for the lock: it writes when it gets the lock in that try, a yielding transaction of the
// builder stopped for it (a held one once the write has waited long), and otherwise writes
// nothing and answers at once, until its wait as a whole reaches the busy timeout.
TEST(DatabaseFile, ATryForTheWriteLockWritesAtOnceOrNothing)
{
    enum class Holder { none, connection, yielding, held };
    enum class Outcome { written, refused, failed };
    struct Case {
        const char* name;
        Holder holder;
        int waitedMs; // how long the write has waited in its earlier tries
        Outcome outcome;
    };
    const Case cases[] = {
        { "a free lock", Holder::none, 0, Outcome::written },
        { "another connection's transaction", Holder::connection, 0, Outcome::refused },
        { "another connection's transaction, at the end of the wait", Holder::connection, Database::kBusyTimeoutMs,
            Outcome::failed },
        { "a yielding transaction", Holder::yielding, 0, Outcome::written },
        { "a held yielding transaction", Holder::held, 0, Outcome::refused },
        { "a held yielding transaction, after a long wait", Holder::held, kHeldWaitMs, Outcome::written },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("try.sqlite"));
        auto writer = Database::open(path);
        writer->applyConnectionPragmas();
        writer->execute(QStringLiteral("CREATE TABLE t (x)"));
        writer->execute(QStringLiteral("CREATE TABLE built (x)"));

        auto other = Database::open(path);
        other->applyConnectionPragmas();
        std::optional<Transaction> holding;
        if (c.holder == Holder::connection) {
            holding.emplace(*other);
            other->execute(QStringLiteral("INSERT INTO built VALUES (0)"));
        }
        std::atomic<bool> started = false;
        std::thread building;
        if (c.holder == Holder::yielding || c.holder == Holder::held) {
            building = std::thread([&] {
                other->yieldToOtherWriters();
                other->holdAgainstOtherWriters(c.holder == Holder::held);
                try {
                    other->transaction([&] {
                        other->execute(QStringLiteral("INSERT INTO built VALUES (0)"));
                        started = true;
                        // Minutes of work, unless it is stopped.
                        other->execute(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 "
                                                      "FROM n WHERE i < 4000000000) SELECT COUNT(*) FROM n"));
                    });
                } catch (const DatabaseError&) {
                }
            });
            while (!started)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }

        const auto since = std::chrono::steady_clock::now() - std::chrono::milliseconds(c.waitedMs);
        QElapsedTimer tried;
        tried.start();
        std::optional<bool> answer;
        std::optional<int> failure;
        int tries = 0;
        try {
            // A stopped transaction lets go of the lock as soon as it has rolled back: on a busy
            // machine that may be a try or two later, as the till tries again.
            do {
                if (tries++ > 0)
                    std::this_thread::sleep_for(std::chrono::milliseconds(5));
                answer = writer->writeIfLockFree(since,
                    [&] { writer->transaction([&] { writer->execute(QStringLiteral("INSERT INTO t VALUES (1)")); }); });
            } while (c.outcome == Outcome::written && !*answer && tried.elapsed() < 1000);
        } catch (const DatabaseError& error) {
            failure = error.sqliteCode() & 0xff;
        }
        const qint64 tookMs = tried.elapsed();
        if (building.joinable()) {
            // A held transaction still running is stopped as a long wait would.
            stopYieldingWrites(path, nullptr, kHeldWaitMs);
            building.join();
        }
        holding.reset();

        const SqlValue written = writer->select(QStringLiteral("SELECT COUNT(*) FROM t")).at(0).values()[0];
        switch (c.outcome) {
        case Outcome::written:
            EXPECT_EQ(answer, std::optional<bool>(true));
            if (c.holder == Holder::none) {
                EXPECT_EQ(tries, 1);
            }
            EXPECT_EQ(written, SqlValue(int64_t { 1 }));
            break;
        case Outcome::refused:
            EXPECT_EQ(answer, std::optional<bool>(false));
            EXPECT_EQ(tries, 1);
            EXPECT_EQ(written, SqlValue(int64_t { 0 })) << "nothing of a refused try is written";
            break;
        case Outcome::failed:
            EXPECT_EQ(failure, std::optional<int>(5)) << "the lock's error (SQLITE_BUSY), as a wait in place ends";
            EXPECT_EQ(written, SqlValue(int64_t { 0 }));
            break;
        }
        EXPECT_LT(tookMs, 1000) << "a try does not wait for the holder";
        EXPECT_EQ(
            writer->select(QStringLiteral("SELECT COUNT(*) FROM built")).at(0).values()[0], SqlValue(int64_t { 0 }))
            << "the holder's work is rolled back";
        // The next write waits in place again, as every write but a try does.
        EXPECT_NO_THROW(writer->transaction([&] { writer->execute(QStringLiteral("INSERT INTO t VALUES (2)")); }));
    }
}

// A held transaction of the builder (a step that no batch can split) is waited for by a write
// in place for kHeldWaitMs before it is stopped; the interface thread's connection holds the
// window still while it waits in place, so its write stops the held one at once and waits only
// for its rollback, while its tries (the till's sales) are refused by it as any writer's are.
TEST(DatabaseFile, AWriteInPlaceOfTheInterfaceStopsAHeldTransactionAtOnce)
{
    enum class Write { inPlace, aTry };
    struct Case {
        const char* name;
        bool interface;
        Write write;
        bool stopsTheHeldOne;
        int minMs;
        int maxMs;
    };
    const Case cases[] = {
        { "the interface's write in place", true, Write::inPlace, true, 0, kHeldWaitMs - 1000 },
        { "the interface's try", true, Write::aTry, false, 0, 1000 },
        { "a worker's write in place", false, Write::inPlace, true, kHeldWaitMs, Database::kBusyTimeoutMs },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("held.sqlite"));
        auto writer = Database::open(path);
        writer->applyConnectionPragmas();
        if (c.interface)
            writer->waitInPlaceHoldsTheInterface();
        writer->execute(QStringLiteral("CREATE TABLE t (x)"));
        writer->execute(QStringLiteral("CREATE TABLE built (x)"));

        auto builder = Database::open(path);
        builder->applyConnectionPragmas();
        std::atomic<bool> started = false;
        std::atomic<bool> stopped = false;
        std::thread building([&] {
            builder->yieldToOtherWriters();
            builder->holdAgainstOtherWriters(true);
            try {
                builder->transaction([&] {
                    builder->execute(QStringLiteral("INSERT INTO built VALUES (0)"));
                    started = true;
                    // Minutes of work, unless it is stopped.
                    builder->execute(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 "
                                                    "FROM n WHERE i < 4000000000) SELECT COUNT(*) FROM n"));
                });
            } catch (const DatabaseError& error) {
                stopped = stoppedByAnotherWriter(error);
            }
            builder->holdAgainstOtherWriters(false);
        });
        while (!started)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));

        QElapsedTimer waited;
        waited.start();
        const auto insert
            = [&] { writer->transaction([&] { writer->execute(QStringLiteral("INSERT INTO t VALUES (1)")); }); };
        std::optional<bool> tried;
        if (c.write == Write::inPlace)
            EXPECT_NO_THROW(insert());
        else
            tried = writer->writeIfLockFree(std::chrono::steady_clock::now(), insert);
        const qint64 tookMs = waited.elapsed();
        const bool stillRunning = !stopped;
        // A held transaction still running is stopped as a long wait would.
        stopYieldingWrites(path, nullptr, kHeldWaitMs);
        building.join();

        EXPECT_GE(tookMs, c.minMs);
        EXPECT_LT(tookMs, c.maxMs);
        if (c.write == Write::aTry) {
            EXPECT_EQ(tried, std::optional<bool>(false)) << "the try is refused, nothing written";
            EXPECT_TRUE(stillRunning) << "the held transaction goes on after the try";
        }
        EXPECT_TRUE(stopped);
        EXPECT_EQ(writer->select(QStringLiteral("SELECT COUNT(*) FROM t")).at(0).values()[0],
            SqlValue(int64_t { c.stopsTheHeldOne ? 1 : 0 }));
        EXPECT_EQ(
            writer->select(QStringLiteral("SELECT COUNT(*) FROM built")).at(0).values()[0], SqlValue(int64_t { 0 }))
            << "the held transaction's work is rolled back";
    }
}

// The worker that builds derived data changes the schema many times in a row (an index a
// transaction) while the screens' connection prepares its statements: none of them is refused
// for a schema that changed meanwhile.
TEST(DatabaseFile, StatementsPreparedBesideManySchemaChangesInARowAreNotRefused)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("schema.sqlite"));
    auto screens = Database::open(path);
    screens->applyConnectionPragmas();
    screens->execute(QStringLiteral("CREATE TABLE t (x)"));
    std::atomic<bool> done = false;
    std::thread building([&] {
        auto builder = Database::open(path);
        builder->applyConnectionPragmas();
        for (int i = 0; i < 400; ++i)
            builder->execute(QStringLiteral("CREATE INDEX \"i%1\" ON t (x)").arg(i));
        done = true;
    });
    int refused = 0;
    std::string why;
    for (int i = 0; !done; ++i) {
        try {
            // A text of its own each time: prepared afresh, never taken from the cache.
            screens->select(QStringLiteral("SELECT COUNT(*) + %1 FROM t").arg(i));
        } catch (const DatabaseError& error) {
            ++refused;
            why = error.what();
        }
    }
    building.join();
    EXPECT_EQ(refused, 0) << why;
}

// A fact found true stands on the connection until the file's schema changes, by its own or
// another connection's hand; a false one, and any asked inside a write, is asked every time.
TEST(DatabaseFile, AFactFoundTrueStandsUntilTheSchemaChanges)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("facts.sqlite"));
    auto db = Database::open(path);
    db->applyConnectionPragmas();
    db->execute(QStringLiteral("CREATE TABLE t (x)"));
    int asked = 0;
    bool answer = true;
    const auto ask = [&] {
        return db->holdsUntilSchemaChanges("fact", [&] {
            ++asked;
            return answer;
        });
    };
    EXPECT_TRUE(ask());
    EXPECT_TRUE(ask());
    EXPECT_EQ(asked, 1) << "a true answer stands";
    db->execute(QStringLiteral("INSERT INTO t VALUES (1)"));
    EXPECT_TRUE(ask());
    EXPECT_EQ(asked, 1) << "rows written change no schema";

    auto other = Database::open(path);
    other->applyConnectionPragmas();
    other->execute(QStringLiteral("CREATE TABLE u (y)"));
    answer = false;
    EXPECT_FALSE(ask());
    EXPECT_EQ(asked, 2) << "asked again after another connection's CREATE";
    EXPECT_FALSE(ask());
    EXPECT_EQ(asked, 3) << "a false answer is asked again";
    answer = true;
    EXPECT_TRUE(ask());
    EXPECT_EQ(asked, 4);

    db->transaction([&] {
        db->execute(QStringLiteral("CREATE TABLE v (z)"));
        EXPECT_TRUE(ask());
        EXPECT_TRUE(ask());
    });
    EXPECT_EQ(asked, 6) << "inside a write every call asks";
    EXPECT_TRUE(ask());
    EXPECT_EQ(asked, 7) << "the committed CREATE is a change";
    other->execute(QStringLiteral("DROP TABLE u"));
    EXPECT_TRUE(ask());
    EXPECT_EQ(asked, 8) << "so is another connection's DROP";
}

// SQLite can keep statistics of its memory under one mutex of the whole process, taken around
// every allocation of every connection; a worker that allocates (a read of a whole table, the
// builder of derived data) then holds up the interface thread's statements. The program's
// connections run without it: a statement goes on while another thread holds that mutex.
TEST(DatabaseMemory, AStatementDoesNotWaitForAnotherThreadsAllocations)
{
    QTemporaryDir dir;
    state::ProviderContainer container(
        { databasePathProvider.overrideWithValue(dir.filePath(QStringLiteral("shop.sqlite"))) });
    Database& db = container.read(appDatabaseProvider)->db();

    std::promise<void> held;
    std::promise<void> done;
    std::future<void> finished = done.get_future();
    std::thread holder([&] {
        sqlite3_mutex* allocations = sqlite3_mutex_alloc(SQLITE_MUTEX_STATIC_MEM);
        sqlite3_mutex_enter(allocations);
        held.set_value();
        // Let go after 3 s at the latest, so that a statement that waits for it ends too.
        finished.wait_for(std::chrono::seconds(3));
        sqlite3_mutex_leave(allocations);
    });
    held.get_future().wait();
    QElapsedTimer took;
    took.start();
    const std::vector<ResultRow> rows = db.select(
        QStringLiteral("SELECT name, sql FROM sqlite_master WHERE type = 'table' AND name LIKE ? ORDER BY name"),
        { QStringLiteral("p%") });
    const qint64 ms = took.elapsed();
    done.set_value();
    holder.join();
    EXPECT_FALSE(rows.empty());
    EXPECT_LT(ms, 1000);
}

} // namespace

} // namespace database_test
