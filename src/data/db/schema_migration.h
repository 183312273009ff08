#pragma once

namespace tarlex {

class Clock;
class Database;

// Brings a file to the current schema version: creation for a file without a version,
// the numbered upgrade steps for an older one, refusal of a newer one. The whole upgrade,
// version write included, is one transaction, so a failing step leaves the file at its
// old version. The connection pragmas are applied afterwards, outside any transaction.
// The clock names the copy kept of an unversioned file before its tables are dropped and
// gives the times the upgrade steps write.
void migrateOnOpen(Database& db, const Clock& clock);

// Runs the upgrade steps from `from` to `to` (each step k turns version k into k + 1) and
// stores `to`, all in one transaction.
void upgradeSchema(Database& db, int from, int to, const Clock& clock);

} // namespace tarlex
