#pragma once

// The database snapshot a backup is built from: a consistent copy of the live database's
// versioned tables, taken over a connection of its own so that it runs on a worker while the
// program goes on writing through its own connection.

#include <QString>

#include <functional>

namespace tarlex::backup {

// Writes the versioned tables of the live file at `livePath` (their rows as of one moment, read
// in one transaction), with their own indexes, into a new file at `snapshotPath`. What the
// program derives from them (the search index, page indexes and movement sums, the order search
// index, the report summary, the products counted per currency, the repositories' indexes) is
// left out: a restore builds them again. `progress` hears the share of the rows copied (0 to
// 1) after each table, on the calling thread. Throws on any failure; the caller deletes the
// file then.
void writeDatabaseSnapshot(
    const QString& livePath, const QString& snapshotPath, const std::function<void(double)>& progress = {});

} // namespace tarlex::backup
