/*
 * Keeps one process-wide list of the yielding transactions under way, guarded by a mutex. A
 * transaction is entered with its file and handle, a writer walks the list and interrupts the
 * entries that match its file, and the entry is removed again by handle.
 */
#include "data/db/yielding_write.h"

#include "data/db/db_errors.h"

#include <sqlite3.h>

#include <mutex>
#include <vector>

namespace tarlex {

namespace {

struct YieldingWrite {
    QString path;
    sqlite3* db = nullptr;
    bool held = false;
};

struct YieldingWrites {
    std::mutex mutex;
    std::vector<YieldingWrite> running;
};

YieldingWrites& yieldingWrites()
{
    static YieldingWrites writes;
    return writes;
}

} // namespace

void beginYieldingWrite(const QString& path, sqlite3* db, bool held)
{
    YieldingWrites& writes = yieldingWrites();
    const std::lock_guard lock(writes.mutex);
    writes.running.push_back({ path, db, held });
}

void endYieldingWrite(sqlite3* db)
{
    YieldingWrites& writes = yieldingWrites();
    const std::lock_guard lock(writes.mutex);
    std::erase_if(writes.running, [db](const YieldingWrite& write) { return write.db == db; });
}

bool stopYieldingWrites(const QString& path, sqlite3* except, int64_t waitedMs, int64_t heldWaitMs)
{
    YieldingWrites& writes = yieldingWrites();
    const std::lock_guard lock(writes.mutex);
    bool stopping = false;
    for (const YieldingWrite& write : writes.running) {
        // With a limit of 3500, a held entry is passed over at 3499 ms waited and interrupted at
        // 3500.
        if (write.db != except && write.path == path && (!write.held || waitedMs >= heldWaitMs)) {
            // Interrupting under the mutex keeps endYieldingWrite waiting until the handle is no
            // longer in use here.
            sqlite3_interrupt(write.db);
            stopping = true;
        }
    }
    return stopping;
}

bool stoppedByAnotherWriter(const DatabaseError& error)
{
    // The low byte of an extended SQLite code is its primary code, so extended forms match too.
    return (error.sqliteCode() & 0xff) == SQLITE_INTERRUPT;
}

} // namespace tarlex
