#pragma once

#include "core/subscription.h"
#include "data/db/result_row.h"
#include "data/db/sql_value.h"
#include "data/db/statement.h"

#include <QString>

#include <QHash>
#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>

#include <unordered_map>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace tarlex {

class WatchHub;

using TableSet = std::set<QString>;

// The name a write of one row gives to the tables it marks, for readers that watch that row
// alone (a setting's key in `kv`): it wakes them and every reader of the whole table, but no
// reader of another row. A write marked with the table's own name wakes every reader of any of
// its rows. A table's name holds no '#'.
QString rowMark(const QString& table, const QString& key);
// Whether writes that marked `written` touch what a reader of `watched` reads.
bool touches(const TableSet& watched, const TableSet& written);

// One SQLite connection: prepared-statement cache, nested transactions and the
// table-change notifier. Writers record the tables they write (markWritten); the
// notifier fires once after the outermost commit with all of them, and never after a
// rollback. Not thread-safe: one connection per thread.
class Database {
public:
    // Opens (creating when missing) the file; ":memory:" gives a private in-memory database.
    static std::unique_ptr<Database> open(const QString& path);
    // Opens an existing file for reading only (the worker connections of heavy watched reads).
    static std::unique_ptr<Database> openReadOnly(const QString& path);
    ~Database();
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;

    sqlite3* handle() const { return m_db; }
    const QString& path() const { return m_path; }

    // A statement from the cache; the text must be constant, values go through bind.
    Statement prepare(const QString& sql);
    void execute(const QString& sql, const std::vector<SqlValue>& args = {});
    std::vector<ResultRow> select(const QString& sql, const std::vector<SqlValue>& args = {});
    // Rows changed by the last write statement.
    int64_t changes() const;
    int64_t lastInsertRowId() const;

    int userVersion();
    void setUserVersion(int version);

    // Whether `holds` is true of the file, asked again only once its schema has changed: a true
    // answer stands on this connection while the schema version stays (any connection's
    // CREATE, DROP or ALTER, a copy over the file, changes it), a false one is asked again at
    // the next call, and inside a write it is always asked. For facts that only a change
    // of the schema can end, such as whether a piece of derived data is laid out as ours and
    // complete; `fact` names one of them.
    bool holdsUntilSchemaChanges(const char* fact, const std::function<bool()>& holds);

    // Foreign keys on, write-ahead journal, a wait of up to kBusyTimeoutMs for the write lock
    // (every connection has it from its open on); outside any transaction, where these pragmas
    // have an effect.
    void applyConnectionPragmas();
    static constexpr int kBusyTimeoutMs = 5000;

    // From now on this connection's transactions give way to the other connections of this
    // program that want to write the file (yielding_write.h): one that finds the lock taken
    // stops this connection's transaction, which fails with SQLITE_INTERRUPT and is rolled
    // back whole. For the builder of derived data alone.
    void yieldToOtherWriters();
    // While `hold` is set, the transactions begun on a yielding connection are held: another
    // writer waits for them up to kHeldWaitMs (yielding_write.h) before it stops them. For a
    // step of the builder that has given way often enough, or one that no batch can split. Their
    // commits are synced meanwhile (a held transaction is a large one): the next synced commit
    // of another connection, a sale's, then syncs only its own pages.
    void holdAgainstOtherWriters(bool hold);

    // This connection is the interface thread's: a write of it that waits for the lock in place
    // holds the window still, so it stops a held transaction of derived data at once instead of
    // after kHeldWaitMs, and waits only for its rollback; the builder does that step again
    // later. Its tries of writeIfLockFree (the till's sales, which come every few hundred
    // milliseconds while the window goes on) wait for a held one as any writer does, so that
    // such a step still gets to its end.
    void waitInPlaceHoldsTheInterface();

    // Runs `work` in a transaction (a savepoint inside an open one): committed when it
    // returns, rolled back when it throws.
    template <class F> auto transaction(F&& work) -> decltype(work());

    // Runs `write`, whose outermost transaction takes the file's write lock, only if this
    // connection can have the lock now: while another connection holds it, nothing of `write`
    // is written and the answer is false at once, so that the calling thread (the interface's,
    // booking a sale) goes on with its events and tries again a moment later. The tries of one
    // write count their wait from `waitingSince`, the first of them, as one wait in place
    // would: a yielding transaction is stopped at each of them (a held one once the wait is
    // long) and waited for briefly, as long as its rollback takes; once the wait reaches the
    // busy timeout a try fails with the lock's error. Other failures of `write` are thrown.
    bool writeIfLockFree(std::chrono::steady_clock::time_point waitingSince, const std::function<void()>& write);
    // The most a try waits for a yielding transaction it stopped to let go of the lock.
    static constexpr int kBriefLockWaitMs = 8;

    bool inTransaction() const { return !m_written.empty(); }
    // While on, a transaction begun inside another takes no savepoint: its commit is left to
    // the outermost one, and its rollback, which then undoes nothing of its own, is only
    // recorded (nestedRolledBack) until it is set again. For a writer of many rows that undoes
    // the outermost transaction whole and writes it again with savepoints once an inner one
    // rolled back: at each savepoint the search index writes out a segment of its own. Set only
    // outside a nested transaction.
    void nestWithoutSavepoints(bool on);
    bool nestedRolledBack() const { return m_nestedRolledBack; }
    // Records that the running statement wrote `table`.
    void markWritten(const QString& table);
    void markWritten(const TableSet& tables);

    // Listeners get the set of tables written by each committed write or transaction, at
    // once inside the commit, until the subscription ends (harmless after the connection is
    // gone). Readers that re-run on changes use `watches()`, which waits for the end of the
    // event-loop turn, so that the writer does not wait for them.
    using ChangeListener = std::function<void(const TableSet&)>;
    [[nodiscard]] Subscription addChangeListener(ChangeListener listener);

    // The watched reads of this connection: coalesced change notices, reads on worker
    // threads. Made on first use, on the connection's thread.
    WatchHub& watches();

    // Refuses every write on this connection from now on, with `reason` as the error of each
    // refused write; reads go on. For a file found damaged: nothing more is written into it
    // until someone has decided what happens to it. Outside any transaction.
    void holdWrites(const QString& reason);
    void releaseWrites();
    const std::optional<QString>& writeHold() const { return m_writeHold; }

    [[noreturn]] void throwError(int code) const;

private:
    friend class Statement;
    friend class Transaction;
    Database(sqlite3* db, QString path);
    static std::unique_ptr<Database> openWith(const QString& path, int flags);
    void begin();
    TableSet commit(); // the tables to announce, after the outermost commit
    void rollback();
    void notify(TableSet tables);
    static int onBusy(void* self, int attempt);

    struct CachedStatement {
        sqlite3_stmt* stmt = nullptr;
        bool leased = false;
    };

    sqlite3* m_db;
    QString m_path;
    struct KeyHash {
        size_t operator()(const QString& s) const noexcept { return qHash(s); }
    };
    std::unordered_map<QString, CachedStatement, KeyHash> m_cache;
    std::vector<TableSet> m_written; // one set per open transaction level
    bool m_nestedFlat = false;
    bool m_nestedRolledBack = false;
    // Shared so that a subscription can tell whether the connection is still there.
    struct ChangeListeners {
        std::map<int, ChangeListener> byId;
        int nextId = 1;
    };
    std::shared_ptr<ChangeListeners> m_listeners = std::make_shared<ChangeListeners>();
    bool m_notifying = false;
    TableSet m_pendingNotification;
    std::unique_ptr<WatchHub> m_watches;
    std::optional<QString> m_writeHold;
    bool m_yields = false;
    bool m_holds = false;
    bool m_holdsTheInterface = false;
    // The commits' sync level of this connection before its transactions were held.
    std::optional<int> m_syncBeforeHold;
    std::chrono::steady_clock::time_point m_busySince {};
    // While writeIfLockFree runs: when its write first asked for the lock; the present try's
    // own start, whether it stopped a yielding transaction, and whether it found the lock held.
    std::optional<std::chrono::steady_clock::time_point> m_lockTrySince;
    std::chrono::steady_clock::time_point m_tryBegan {};
    bool m_tryStopped = false;
    bool m_lockRefused = false;
    // The facts of holdsUntilSchemaChanges found true, with the schema version they were
    // found at.
    std::map<std::string, int64_t, std::less<>> m_schemaFacts;
};

// A LIKE pattern that matches `text` literally, for use with ESCAPE '\\'.
QString escapeLike(const QString& text);

// A transaction scope: the outermost one is BEGIN IMMEDIATE/COMMIT, inner ones are
// savepoints, so nested writes join the outer transaction. Rolled back unless committed.
class Transaction {
public:
    explicit Transaction(Database& db);
    ~Transaction();
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;
    void commit();

private:
    Database& m_db;
    bool m_done = false;
};

template <class F> auto Database::transaction(F&& work) -> decltype(work())
{
    Transaction tx(*this);
    if constexpr (std::is_void_v<decltype(work())>) {
        work();
        tx.commit();
    } else {
        auto result = work();
        tx.commit();
        return result;
    }
}

} // namespace tarlex
