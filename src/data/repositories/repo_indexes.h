#pragma once

// Indexes the repositories' queries need beyond the versioned schema. They are ours alone:
// named "perf_", created if missing after the schema is current, never part of a schema
// version, so a file without them is still a file of that version.

#include "data/db/app_database.h"

#include <QString>

#include <vector>

namespace tarlex {

// The CREATE INDEX IF NOT EXISTS statements, in creation order.
const std::vector<QString>& repositoryIndexSql();
// Creates the missing ones in one transaction.
void ensureRepositoryIndexes(AppDatabase& database);

} // namespace tarlex
