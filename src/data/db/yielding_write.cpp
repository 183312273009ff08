#include "data/db/yielding_write.h"

#include "data/db/db_errors.h"

#include <sqlite3.h>

#include <mutex>
#include <utility>
#include <vector>

namespace tarlex {

namespace {

struct YieldingWrites {
    std::mutex mutex;
    std::vector<std::pair<QString, sqlite3*>> running;
};

YieldingWrites& yieldingWrites()
{
    static YieldingWrites writes;
    return writes;
}

} // namespace

void beginYieldingWrite(const QString& path, sqlite3* db)
{
    YieldingWrites& writes = yieldingWrites();
    const std::lock_guard lock(writes.mutex);
    writes.running.emplace_back(path, db);
}

void endYieldingWrite(sqlite3* db)
{
    YieldingWrites& writes = yieldingWrites();
    const std::lock_guard lock(writes.mutex);
    std::erase_if(writes.running, [db](const auto& write) { return write.second == db; });
}

void stopYieldingWrites(const QString& path, sqlite3* except)
{
    YieldingWrites& writes = yieldingWrites();
    const std::lock_guard lock(writes.mutex);
    for (const auto& [file, db] : writes.running) {
        if (db != except && file == path)
            sqlite3_interrupt(db);
    }
}

bool stoppedByAnotherWriter(const DatabaseError& error)
{
    return (error.sqliteCode() & 0xff) == SQLITE_INTERRUPT;
}

} // namespace tarlex
