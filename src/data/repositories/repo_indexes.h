#pragma once

// Indexes the repositories' queries need beyond the versioned schema. They are ours alone:
// named "perf_", made when missing after the first screen (on the worker that builds the
// derived data, before the rest of it), never part of a schema version, so a file without
// them is still a file of that version, and every query gives the same answers without them,
// only slower.

#include "data/db/app_database.h"

#include <QString>

#include <cstdint>
#include <functional>
#include <vector>

namespace tarlex {

// The CREATE INDEX IF NOT EXISTS statements, in creation order: those the till reads first.
const std::vector<QString>& repositoryIndexSql();

// Makes the missing ones, and those of another layout under the same name again, one
// transaction each, `betweenIndexes` heard after each one made (false stops; the next call
// resumes). Reads whole tables: for the worker, after the first screen.
void ensureRepositoryIndexes(Database& db, const std::function<bool()>& betweenIndexes = {});
// The same, with `beforeLongIndex` heard before each one over a table of more than
// kLongIndexRows rows is made (false stops): one statement that no batch can split, which
// holds the writer for as long as it reads the whole table.
void ensureRepositoryIndexes(
    Database& db, const std::function<bool()>& betweenIndexes, const std::function<bool()>& beforeLongIndex);
inline constexpr int64_t kLongIndexRows = 20'000;
// All of them at once, for tools and tests.
void ensureRepositoryIndexes(AppDatabase& database);
// Whether every one is there as this program makes it.
bool repositoryIndexesPresent(Database& db);
// Whether the one named `name` is (known per connection until the schema changes).
bool repositoryIndexPresent(Database& db, const QString& name);

// The text sqlite_schema keeps for an index made by `sql` (a CREATE INDEX IF NOT EXISTS).
QString storedIndexSql(const QString& sql);

} // namespace tarlex
