#include "data/db/database.h"

#include "data/db/db_errors.h"
#include "data/db/sql_functions.h"
#include "data/db/watch_hub.h"
#include "data/db/yielding_write.h"

#include <sqlite3.h>

#include <QScopeGuard>

#include <mutex>
#include <thread>

namespace tarlex {

namespace {

// SQLite's memory statistics are switched off before its first connection. With them on,
// every allocation and release of every connection in the process takes one process-wide
// mutex, held across the system allocator's own call; the SQLite we link is built without
// lookaside memory, so that is every statement prepared, every row and every value read.
// The interface thread's statements then queued behind the allocations of the workers' reads
// and of the builder of derived data (a read by key beside a worker's scan of a restored file
// took up to 2.3 ms instead of 0.1 ms). Nothing of ours reads those statistics.
void configureSqlite()
{
    static std::once_flag once;
    // Refused (and the statistics kept) only when SQLite was started before; nothing fails then.
    std::call_once(once, [] { sqlite3_config(SQLITE_CONFIG_MEMSTATUS, 0); });
}

} // namespace

std::unique_ptr<Database> Database::open(const QString& path)
{
    return openWith(path, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
}

std::unique_ptr<Database> Database::openReadOnly(const QString& path)
{
    return openWith(path, SQLITE_OPEN_READONLY);
}

std::unique_ptr<Database> Database::openWith(const QString& path, int flags)
{
    configureSqlite();
    sqlite3* db = nullptr;
    const QByteArray file = path.toUtf8();
    const int rc = sqlite3_open_v2(file.constData(), &db, flags, nullptr);
    if (rc != SQLITE_OK) {
        const QString message = QString::fromUtf8(db ? sqlite3_errmsg(db) : sqlite3_errstr(rc));
        sqlite3_close(db);
        throw DatabaseError(QStringLiteral("Datenbank kann nicht geöffnet werden: ") + message, rc);
    }
    sqlite3_extended_result_codes(db, 1);
    // A page cache of 8 MiB instead of SQLite's 2: a catalogue search reads a few thousand
    // pages of the search index and its list, which then stay in memory for the next key typed
    // and the next run of a watched read instead of coming from the file again. Memory is taken
    // only as pages are read. A connection without it works the same, only slower.
    sqlite3_exec(db, "PRAGMA cache_size = -8192", nullptr, nullptr, nullptr);
    registerSqlFunctions(db);
    return std::unique_ptr<Database>(new Database(db, path));
}

Database::Database(sqlite3* db, QString path)
    : m_db(db)
    , m_path(std::move(path))
{
    sqlite3_busy_handler(m_db, &Database::onBusy, this);
}

int Database::onBusy(void* self, int attempt)
{
    auto* database = static_cast<Database*>(self);
    const auto now = std::chrono::steady_clock::now();
    if (attempt == 0) {
        // A try of writeIfLockFree goes on with the wait its earlier tries began.
        database->m_busySince = database->m_lockTrySince.value_or(now);
        database->m_tryBegan = now;
        database->m_tryStopped = false;
    }
    const int64_t waited = std::chrono::duration_cast<std::chrono::milliseconds>(now - database->m_busySince).count();
    // Derived data keeps a write waiting a bounded time at most: its builder's transaction gives
    // way (a held one once the wait is long, or at once for a wait that holds the window still).
    const bool inPlaceOnTheInterface = database->m_holdsTheInterface && !database->m_lockTrySince;
    const bool stopping
        = stopYieldingWrites(database->m_path, database->m_db, waited, inPlaceOnTheInterface ? 0 : kHeldWaitMs);
    if (waited >= kBusyTimeoutMs)
        return 0;
    if (database->m_lockTrySince) {
        // A try waits only for a transaction it stopped, which lets go as soon as it has rolled
        // back; any other holder is asked again at the next try.
        database->m_tryStopped = database->m_tryStopped || stopping;
        if (!database->m_tryStopped || now - database->m_tryBegan >= std::chrono::milliseconds(kBriefLockWaitMs))
            return 0;
    }
    // Short steps, so that the lock is taken within a fraction of a millisecond of its release
    // (SQLite's own waits grow to 100 ms, long enough to miss many short turns of a builder).
    std::this_thread::sleep_for(std::chrono::microseconds(250));
    return 1;
}

void Database::yieldToOtherWriters()
{
    m_yields = true;
}

void Database::waitInPlaceHoldsTheInterface()
{
    m_holdsTheInterface = true;
}

void Database::holdAgainstOtherWriters(bool hold)
{
    if (hold == m_holds)
        return;
    m_holds = hold;
    // A held transaction is a large one (an index over a large table): its own commit syncs what
    // it wrote, on this connection's thread while the lock is still its own. Otherwise the next
    // synced commit of another connection (a sale, on the interface thread) would sync it all.
    // Without throwing: the hold also ends while a stopped transaction unwinds. A level that
    // cannot be set leaves the commits as they were, only slower for the next writer.
    if (hold) {
        sqlite3_stmt* level = nullptr;
        if (sqlite3_prepare_v2(m_db, "PRAGMA synchronous", -1, &level, nullptr) == SQLITE_OK
            && sqlite3_step(level) == SQLITE_ROW)
            m_syncBeforeHold = sqlite3_column_int(level, 0);
        sqlite3_finalize(level);
        sqlite3_exec(m_db, "PRAGMA synchronous = FULL", nullptr, nullptr, nullptr);
    } else if (m_syncBeforeHold) {
        // The number is SQLite's own, read above; PRAGMA takes no bound parameter.
        const QByteArray restore = "PRAGMA synchronous = " + QByteArray::number(*m_syncBeforeHold);
        m_syncBeforeHold.reset();
        sqlite3_exec(m_db, restore.constData(), nullptr, nullptr, nullptr);
    }
}

Database::~Database()
{
    m_watches.reset(); // its workers read this file and its listener is ours
    for (auto& [sql, cached] : m_cache)
        sqlite3_finalize(cached.stmt);
    sqlite3_close(m_db);
}

void Database::holdWrites(const QString& reason)
{
    // query_only makes SQLite itself refuse every statement that would change the file,
    // BEGIN IMMEDIATE included, whichever repository runs it.
    execute(QStringLiteral("PRAGMA query_only = 1"));
    m_writeHold = reason;
}

void Database::releaseWrites()
{
    execute(QStringLiteral("PRAGMA query_only = 0"));
    m_writeHold.reset();
}

void Database::throwError(int code) const
{
    if (m_writeHold && (code & 0xff) == SQLITE_READONLY)
        throw DatabaseError(*m_writeHold, code);
    throw DatabaseError(QString::fromUtf8(sqlite3_errmsg(m_db)), code);
}

namespace {

// How long a statement is prepared again while another connection keeps changing the schema.
constexpr auto kSchemaRetryTime = std::chrono::milliseconds(250);

} // namespace

Statement Database::prepare(const QString& sql)
{
    auto it = m_cache.find(sql);
    if (it != m_cache.end() && !it->second.leased) {
        it->second.leased = true;
        return Statement(*this, it->second.stmt, &it->second.leased);
    }
    const QByteArray text = sql.toUtf8();
    sqlite3_stmt* stmt = nullptr;
    const char* tail = nullptr;
    // SQLite prepares again once when the schema changed meanwhile; the worker that builds the
    // derived data changes it many times in a row (an index a transaction), so a statement
    // prepared beside it is tried again for a while (giving the thread up in between, which a
    // busy machine needs for the builder to get on) before the change counts as a failure.
    int rc = sqlite3_prepare_v3(
        m_db, text.constData(), static_cast<int>(text.size()), SQLITE_PREPARE_PERSISTENT, &stmt, &tail);
    const auto retryUntil = std::chrono::steady_clock::now() + kSchemaRetryTime;
    while (rc == SQLITE_SCHEMA && std::chrono::steady_clock::now() < retryUntil) {
        std::this_thread::yield();
        rc = sqlite3_prepare_v3(
            m_db, text.constData(), static_cast<int>(text.size()), SQLITE_PREPARE_PERSISTENT, &stmt, &tail);
    }
    if (rc != SQLITE_OK)
        throwError(rc);
    // One text is one statement: SQLite would run the first and silently skip the rest.
    while (tail && *tail && (*tail == ';' || QChar::isSpace(static_cast<unsigned char>(*tail))))
        ++tail;
    if (tail && *tail) {
        sqlite3_finalize(stmt);
        throw DatabaseError(QStringLiteral("Mehr als eine Anweisung in einem SQL-Text: ") + sql);
    }
    if (it != m_cache.end())
        return Statement(*this, stmt, nullptr); // the cached copy is in use further up
    auto& cached = m_cache[sql];
    cached = CachedStatement { stmt, true };
    return Statement(*this, stmt, &cached.leased);
}

void Database::execute(const QString& sql, const std::vector<SqlValue>& args)
{
    prepare(sql).bindAll(args).run();
}

std::vector<ResultRow> Database::select(const QString& sql, const std::vector<SqlValue>& args)
{
    Statement s = prepare(sql);
    s.bindAll(args);
    std::vector<ResultRow> rows;
    while (s.step())
        rows.push_back(ResultRow::fromStatement(s));
    return rows;
}

int64_t Database::changes() const
{
    return sqlite3_changes64(m_db);
}

int64_t Database::lastInsertRowId() const
{
    return sqlite3_last_insert_rowid(m_db);
}

int Database::userVersion()
{
    Statement s = prepare(QStringLiteral("PRAGMA user_version"));
    return s.step() ? static_cast<int>(s.integer(0)) : 0;
}

void Database::setUserVersion(int version)
{
    // PRAGMA takes no bound parameter; the number is ours, never outside text.
    execute(QStringLiteral("PRAGMA user_version = %1").arg(version));
}

bool Database::holdsUntilSchemaChanges(const char* fact, const std::function<bool()>& holds)
{
    // Inside a write the schema may be one that a rollback takes back, and its version one that
    // a later change numbers again: asked afresh there, and never kept. A read sees a schema
    // that was committed.
    if (sqlite3_txn_state(m_db, "main") == SQLITE_TXN_WRITE)
        return holds();
    int64_t version = 0;
    {
        Statement s = prepare(QStringLiteral("PRAGMA schema_version"));
        version = s.step() ? s.integer(0) : 0;
    }
    const auto known = m_schemaFacts.find(std::string_view(fact));
    if (known != m_schemaFacts.end() && known->second == version)
        return true;
    if (!holds()) {
        if (known != m_schemaFacts.end())
            m_schemaFacts.erase(known);
        return false;
    }
    m_schemaFacts[fact] = version;
    return true;
}

void Database::applyConnectionPragmas()
{
    if (inTransaction())
        throw StateError(QStringLiteral("Verbindungseinstellungen nur außerhalb einer Transaktion"));
    execute(QStringLiteral("PRAGMA foreign_keys = ON"));
    execute(QStringLiteral("PRAGMA journal_mode = WAL"));
    // Every commit synced, a sale above all: the default, stated so that no build changes it.
    execute(QStringLiteral("PRAGMA synchronous = FULL"));
    // A connection's own waits for the lock (a PRAGMA busy_timeout replaces them with SQLite's).
    sqlite3_busy_handler(m_db, &Database::onBusy, this);
}

namespace {

// The lock found held by another connection at a try of writeIfLockFree, before anything was
// written.
class LockHeldElsewhere final : public DatabaseError {
public:
    using DatabaseError::DatabaseError;
};

} // namespace

bool Database::writeIfLockFree(std::chrono::steady_clock::time_point waitingSince, const std::function<void()>& write)
{
    if (inTransaction() || m_lockTrySince) {
        // The lock is this connection's already, or asked for by the try around this one.
        write();
        return true;
    }
    m_lockTrySince = waitingSince;
    m_lockRefused = false;
    const auto endTry = qScopeGuard([this] { m_lockTrySince.reset(); });
    try {
        write();
    } catch (...) {
        // Also when `write` let the refusal through as an error of its own.
        if (m_lockRefused)
            return false;
        throw;
    }
    return true;
}

void Database::begin()
{
    if (m_written.empty()) {
        try {
            execute(QStringLiteral("BEGIN IMMEDIATE"));
        } catch (const DatabaseError& error) {
            // A try that found the lock held ends here, unless the wait as a whole has run out:
            // then it fails as a wait in place does.
            const bool busy = (error.sqliteCode() & 0xff) == SQLITE_BUSY;
            if (!m_lockTrySince || !busy
                || std::chrono::steady_clock::now() - *m_lockTrySince >= std::chrono::milliseconds(kBusyTimeoutMs))
                throw;
            m_lockRefused = true;
            throw LockHeldElsewhere(error.message(), error.sqliteCode());
        }
        if (m_yields)
            beginYieldingWrite(m_path, m_db, m_holds);
    } else if (!m_nestedFlat)
        execute(QStringLiteral("SAVEPOINT tarlex_sp_%1").arg(m_written.size()));
    m_written.emplace_back();
}

void Database::nestWithoutSavepoints(bool on)
{
    if (m_written.size() > 1)
        throw StateError(QStringLiteral("Savepoints nur außerhalb einer inneren Transaktion umschalten"));
    m_nestedFlat = on;
    m_nestedRolledBack = false;
}

TableSet Database::commit()
{
    const size_t depth = m_written.size();
    if (depth == 1) {
        // From here on nothing stops the transaction: the commit is as good as done.
        if (m_yields)
            endYieldingWrite(m_db);
        execute(QStringLiteral("COMMIT"));
        TableSet written = std::move(m_written.back());
        m_written.pop_back();
        return written;
    } else {
        if (!m_nestedFlat)
            execute(QStringLiteral("RELEASE tarlex_sp_%1").arg(depth - 1));
        TableSet written = std::move(m_written.back());
        m_written.pop_back();
        m_written.back().insert(written.begin(), written.end());
        return {};
    }
}

void Database::rollback()
{
    const size_t depth = m_written.size();
    m_written.pop_back();
    // A failed rollback leaves nothing better to do; the statement error already reached
    // the caller, so these run without throwing.
    if (depth == 1) {
        if (m_yields)
            endYieldingWrite(m_db);
        sqlite3_exec(m_db, "ROLLBACK", nullptr, nullptr, nullptr);
    } else if (m_nestedFlat) {
        // Nothing of this level alone can be undone: the outermost transaction is to be.
        m_nestedRolledBack = true;
    } else {
        const QByteArray name = QStringLiteral("tarlex_sp_%1").arg(depth - 1).toUtf8();
        sqlite3_exec(m_db, ("ROLLBACK TO " + name + "; RELEASE " + name).constData(), nullptr, nullptr, nullptr);
    }
}

void Database::markWritten(const QString& table)
{
    if (m_written.empty())
        notify({ table });
    else
        m_written.back().insert(table);
}

void Database::markWritten(const TableSet& tables)
{
    if (m_written.empty())
        notify(tables);
    else
        m_written.back().insert(tables.begin(), tables.end());
}

Subscription Database::addChangeListener(ChangeListener listener)
{
    const int id = m_listeners->nextId++;
    m_listeners->byId.emplace(id, std::move(listener));
    return Subscription([listeners = std::weak_ptr<ChangeListeners>(m_listeners), id] {
        if (const std::shared_ptr<ChangeListeners> alive = listeners.lock()) {
            alive->byId.erase(id);
        }
    });
}

WatchHub& Database::watches()
{
    if (!m_watches)
        m_watches = std::make_unique<WatchHub>(*this);
    return *m_watches;
}

void Database::notify(TableSet tables)
{
    if (tables.empty())
        return;
    m_pendingNotification.insert(tables.begin(), tables.end());
    if (m_notifying)
        return; // a listener wrote; its tables go out in the next round
    m_notifying = true;
    try {
        while (!m_pendingNotification.empty()) {
            const TableSet round = std::move(m_pendingNotification);
            m_pendingNotification.clear();
            std::vector<int> ids;
            for (const auto& [id, listener] : m_listeners->byId)
                ids.push_back(id);
            for (int id : ids) {
                const auto it = m_listeners->byId.find(id); // a listener may remove another one
                if (it != m_listeners->byId.end())
                    it->second(round);
            }
        }
    } catch (...) {
        m_notifying = false;
        m_pendingNotification.clear();
        throw;
    }
    m_notifying = false;
}

QString rowMark(const QString& table, const QString& key)
{
    return table + QLatin1Char('#') + key;
}

bool touches(const TableSet& watched, const TableSet& written)
{
    for (const QString& name : watched) {
        if (written.count(name))
            return true;
        const qsizetype mark = name.indexOf(QLatin1Char('#'));
        if (mark >= 0) {
            // One row watched: a write of the whole table reaches it.
            if (written.count(name.left(mark)))
                return true;
            continue;
        }
        // The whole table watched: a write of any of its rows reaches it. The set is sorted, so
        // its row marks stand together right after the prefix.
        const QString rows = name + QLatin1Char('#');
        const auto first = written.lower_bound(rows);
        if (first != written.end() && first->startsWith(rows))
            return true;
    }
    return false;
}

QString escapeLike(const QString& text)
{
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        if (c == QLatin1Char('\\') || c == QLatin1Char('%') || c == QLatin1Char('_'))
            out += QLatin1Char('\\');
        out += c;
    }
    return out;
}

Transaction::Transaction(Database& db)
    : m_db(db)
{
    m_db.begin();
}

Transaction::~Transaction()
{
    if (!m_done)
        m_db.rollback();
}

void Transaction::commit()
{
    if (m_done)
        return;
    m_done = true;
    TableSet written;
    try {
        written = m_db.commit();
    } catch (...) {
        // COMMIT failed (e.g. a deferred constraint): undo this level.
        m_db.rollback();
        throw;
    }
    m_db.notify(std::move(written));
}

} // namespace tarlex
