#pragma once

// A long write of derived data on a worker (an index made over a large table, a count over
// every row, a batch that outgrew its aim) holds the file's one write lock for as long as it
// takes, and SQLite cannot cut such a statement short itself. The connection that builds
// derived data therefore yields (Database::yieldToOtherWriters): while one of its
// transactions runs, a write of another connection of this program to the same file that
// finds the lock taken stops it at once (it is rolled back, as if it had never begun, and
// fails with SQLITE_INTERRUPT), so that a sale never waits for derived data. The builder tries
// it again once the file has been quiet for a moment.

#include <QString>

struct sqlite3;

namespace tarlex {

class DatabaseError;

// The yielding transactions under way, by file: a connection is listed from the start of its
// transaction to just before its end, so that a stop never reaches a connection that moved on.
void beginYieldingWrite(const QString& path, sqlite3* db);
void endYieldingWrite(sqlite3* db);

// Stops every yielding transaction on the file at `path` but one of `except`: a writer that
// found the lock taken asks for it (the busy handler of every connection does).
void stopYieldingWrites(const QString& path, sqlite3* except);

// Whether `error` is the failure of a yielding transaction that another writer stopped.
bool stoppedByAnotherWriter(const DatabaseError& error);

} // namespace tarlex
