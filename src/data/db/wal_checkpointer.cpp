#include "data/db/wal_checkpointer.h"

#include "data/db/database.h"

#include <QLoggingCategory>

#include <sqlite3.h>

#include <chrono>
#include <set>
#include <string>

namespace tarlex {

namespace {

Q_LOGGING_CATEGORY(lcCheckpoint, "tarlex.data.checkpoint")

// Files named by the connections of this program, each as often as it was named.
struct NamedFiles {
    std::mutex mutex;
    std::multiset<std::string, std::less<>> files;
};

// The files whose last checkpoint copied the whole log.
NamedFiles& wholeCheckpoints()
{
    static NamedFiles checkpoints;
    return checkpoints;
}

// The files whose checkpoints a batch writer holds, once for each holder.
NamedFiles& heldCheckpoints()
{
    static NamedFiles held;
    return held;
}

// The file as SQLite names it, the same for every connection to it however it was opened.
std::string fileOf(sqlite3* db)
{
    const char* name = sqlite3_db_filename(db, "main");
    return name ? std::string(name) : std::string();
}

bool checkpointsHeld(const std::string& file)
{
    NamedFiles& held = heldCheckpoints();
    const std::lock_guard lock(held.mutex);
    return held.files.count(file) > 0;
}

} // namespace

LogCheckpointsHeld::LogCheckpointsHeld(sqlite3* db)
    : m_file(fileOf(db))
{
    NamedFiles& held = heldCheckpoints();
    const std::lock_guard lock(held.mutex);
    held.files.insert(m_file);
}

LogCheckpointsHeld::~LogCheckpointsHeld()
{
    NamedFiles& held = heldCheckpoints();
    const std::lock_guard lock(held.mutex);
    if (const auto found = held.files.find(m_file); found != held.files.end())
        held.files.erase(found);
}

void noteLogCheckpointedWhole(sqlite3* db)
{
    std::string file = fileOf(db);
    if (file.empty())
        return;
    NamedFiles& checkpoints = wholeCheckpoints();
    const std::lock_guard lock(checkpoints.mutex);
    // Noted once, however often it is copied whole before the note is taken.
    if (!checkpoints.files.count(file))
        checkpoints.files.insert(std::move(file));
}

bool takeLogCheckpointedWhole(sqlite3* db)
{
    const std::string file = fileOf(db);
    NamedFiles& checkpoints = wholeCheckpoints();
    const std::lock_guard lock(checkpoints.mutex);
    return checkpoints.files.erase(file) > 0;
}

PassiveCheckpoint checkpointPassively(sqlite3* db, const char* schema)
{
    int inLog = 0;
    int copied = 0;
    const int rc = sqlite3_wal_checkpoint_v2(db, schema, SQLITE_CHECKPOINT_PASSIVE, &inLog, &copied);
    if ((rc & 0xff) == SQLITE_BUSY)
        return { PassiveCheckpoint::Outcome::busy, rc };
    if (rc != SQLITE_OK)
        return { PassiveCheckpoint::Outcome::failed, rc };
    if (copied < inLog)
        return { PassiveCheckpoint::Outcome::partial, rc };
    if (inLog > 0)
        noteLogCheckpointedWhole(db);
    return { PassiveCheckpoint::Outcome::whole, rc };
}

std::unique_ptr<WalCheckpointer> WalCheckpointer::takeOver(Database& db, Options options)
{
    const QString& path = db.path();
    if (path.isEmpty() || path == QLatin1String(":memory:") || path.startsWith(QLatin1String("file:")))
        return nullptr;
    {
        Statement mode = db.prepare(QStringLiteral("PRAGMA journal_mode"));
        if (!mode.step() || mode.text(0).compare(QLatin1String("wal"), Qt::CaseInsensitive) != 0)
            return nullptr;
    }
    return std::make_unique<WalCheckpointer>(db, options);
}

WalCheckpointer::WalCheckpointer(Database& db, Options options)
    : m_db(db)
    , m_path(db.path())
    , m_options(options)
{
    {
        Statement own = m_db.prepare(QStringLiteral("PRAGMA wal_autocheckpoint"));
        m_ownPages = own.step() ? static_cast<int>(own.integer(0)) : 1000;
    }
    m_file = fileOf(m_db.handle());
    // The pragma clears SQLite's own hook; ours takes its place.
    m_db.execute(QStringLiteral("PRAGMA wal_autocheckpoint = 0"));
    sqlite3_wal_hook(m_db.handle(), &WalCheckpointer::committed, this);
    m_thread = std::thread([this] { loop(); });
}

WalCheckpointer::~WalCheckpointer()
{
    sqlite3_wal_hook(m_db.handle(), nullptr, nullptr);
    {
        const std::lock_guard lock(m_mutex);
        m_stopping = true;
    }
    m_wake.notify_all();
    m_thread.join();
    sqlite3_wal_autocheckpoint(m_db.handle(), m_ownPages);
}

int WalCheckpointer::committed(void* self, sqlite3*, const char*, int pages)
{
    auto* checkpointer = static_cast<WalCheckpointer*>(self);
    if (pages < checkpointer->m_options.pages)
        return SQLITE_OK;
    {
        const std::lock_guard lock(checkpointer->m_mutex);
        if (checkpointer->m_due)
            return SQLITE_OK;
        checkpointer->m_due = true;
    }
    checkpointer->m_wake.notify_one();
    return SQLITE_OK;
}

void WalCheckpointer::count(std::atomic<int>& runs)
{
    {
        const std::lock_guard lock(m_mutex);
        runs.fetch_add(1);
    }
    m_ran.notify_all();
}

bool WalCheckpointer::waitForRuns(int runs, std::chrono::milliseconds bound)
{
    std::unique_lock lock(m_mutex);
    return m_ran.wait_for(lock, bound, [&] { return m_checkpoints.load() + m_left.load() >= runs; });
}

void WalCheckpointer::loop()
{
    std::unique_ptr<Database> db;
    for (;;) {
        {
            std::unique_lock lock(m_mutex);
            m_wake.wait(lock, [this] { return m_stopping || m_due; });
            if (m_stopping)
                break;
            // The commits of the next moment join this checkpoint.
            m_wake.wait_for(lock, std::chrono::milliseconds(m_options.coalesceMs), [this] { return m_stopping; });
            if (m_stopping)
                break;
            m_due = false;
        }
        if (checkpointsHeld(m_file)) {
            // The batch writer that holds them copies the log in its own commits.
            count(m_left);
            continue;
        }
        try {
            if (!db)
                db = Database::open(m_path);
            // A passive checkpoint copies what no reader still needs and never waits; what it
            // leaves is taken by the next one.
            // Busy: another connection's checkpoint (the builder's) runs; the log is taken by it
            // or by the next one here.
            const PassiveCheckpoint done = checkpointPassively(db->handle(), nullptr);
            if (done.outcome == PassiveCheckpoint::Outcome::failed)
                db->throwError(done.code);
            count(m_checkpoints);
        } catch (const std::exception& error) {
            // The log only grows until a later checkpoint (or the connection's close) takes it.
            qCWarning(lcCheckpoint, "checkpoint: %s", error.what());
            db.reset();
        }
    }
}

} // namespace tarlex
