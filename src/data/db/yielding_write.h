#pragma once

// A long write of derived data on a worker (an index made over a large table, a count over
// every row, a batch that outgrew its aim) holds the file's one write lock for as long as it
// takes, and SQLite cannot cut such a statement short itself. The connection that builds
// derived data therefore yields (Database::yieldToOtherWriters): while one of its
// transactions runs, a write of another connection of this program to the same file that
// finds the lock taken stops it at once (it is rolled back, as if it had never begun, and
// fails with SQLITE_INTERRUPT), so that a sale never waits for derived data. The builder tries
// it again once the file has been quiet for a moment. A step that cannot be cut (an index
// made over a million rows) would then be stopped again and again by a till that sells every
// few hundred milliseconds, so after a few give-ways the builder holds its next transaction:
// a writer then waits for it, and stops it only when its own wait nears the busy timeout, so
// that the writer never fails on the lock.

#include <QString>

#include <cstdint>

struct sqlite3;

namespace tarlex {

class DatabaseError;

// The yielding transactions under way, by file: a connection is listed from the start of its
// transaction to just before its end, so that a stop never reaches a connection that moved on.
// A `held` one is stopped only by a writer that has waited kHeldWaitMs.
void beginYieldingWrite(const QString& path, sqlite3* db, bool held);
void endYieldingWrite(sqlite3* db);

// The longest a writer waits for a held transaction before it stops it as well: well inside
// the busy timeout, so that the writer still takes the lock once it is rolled back.
inline constexpr int kHeldWaitMs = 3500;

// Stops every yielding transaction on the file at `path` but one of `except`, the held ones
// too when `waitedMs` reached `heldWaitMs`: a writer that finds the lock taken asks for it at
// each of its waits (the busy handler of every connection does), since a stop that comes
// between two statements of the transaction is lost. Whether it asked one to stop.
bool stopYieldingWrites(const QString& path, sqlite3* except, int64_t waitedMs, int64_t heldWaitMs = kHeldWaitMs);

// Whether `error` is the failure of a yielding transaction that another writer stopped.
bool stoppedByAnotherWriter(const DatabaseError& error);

} // namespace tarlex
