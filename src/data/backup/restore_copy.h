#pragma once

// The database work of a restore: the staged backup database is checked, brought to the
// current schema, and every table of the live database is replaced from it in one
// transaction, keeping the device's own settings.

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <optional>

namespace tarlex {
class AppDatabase;
class Database;
} // namespace tarlex

namespace tarlex::backup {

struct TarlexContent;

// What the table copy set on the device.
struct RestoredKv {
    std::optional<QString> storeId;
    int64_t invoiceSeq = 0;
    int64_t foreignKeyIssues = 0; // informational
};

// The highest counter of a restored invoice number ending in "-A-" and digits; 0 for none.
int64_t maxInvoiceSeqOf(Database& database);

// Replaces every table but kv and outbox of the live database from the database file at
// `backupPath` (attached for the copy), empties the outbox, makes the repositories' indexes the
// live file lacks and writes the device keys of a restored device, all in one transaction. On
// failure nothing of the live data has changed.
RestoredKv copyAllTablesFrom(AppDatabase& database, const QString& backupPath);

// Announces every table as written on `database`'s connection, so that its watched reads load
// again after a copy made over another connection to the same file.
void announceRestoredTables(Database& database);

// Checks a database file that came from outside before anything else opens it: it must be
// an intact SQLite file (PRAGMA integrity_check) of this program's schema, version 1 up to the
// current one, holding every table and column of its version ("Tabelle fehlt: " and "Spalte
// fehlt: " name the first one missing), with nothing in its schema but tables and indexes.
// Throws StateError otherwise.
void checkBackupDatabase(const QString& path);

// Checks what a staged backup database holds, once it is open and upgraded to the current
// schema, before it replaces anything: every typed column of the versioned tables holds its
// type (or NULL where the column allows it), no row points at a missing parent, there is
// exactly one store, and the invoice counter leaves room for the next invoice number.
// Throws StateError naming the first fault.
void checkBackupContent(Database& staged);

// Writes `bytes` to `stagedPath`, checks it, opens it as this program's database (older
// schema versions are upgraded) and folds its journal back into the file. Touches no live
// data, so it may run on a worker. The staged file is gone again when a check fails.
void stageBackupDatabase(const QString& stagedPath, const QByteArray& bytes);
// The same for the database of a backup's content, streamed from its file (its SHA-256 checked
// against the manifest before anything opens the staged file) or written from memory.
void stageBackupDatabase(const QString& stagedPath, const TarlexContent& content);

// Copies all tables of the staged database at `stagedPath` into the live one. The staged file
// and its companions are gone afterwards, whatever happened.
RestoredKv copyStagedDatabase(AppDatabase& database, const QString& stagedPath);

// Writes `bytes` to `stagedPath`, checks it, opens it as this program's database (older
// schema versions are upgraded), folds its journal back into the file, and copies all tables
// into the live database. The staged file and its companions are gone afterwards, whatever
// happened.
RestoredKv stageAndCopy(AppDatabase& database, const QString& stagedPath, const QByteArray& bytes);

// Replaces the whole live file with the staged database, for a live file found damaged whose
// pages cannot be written through safely: the restored database is made whole beside the live
// one first (the backup's tables, the device's settings as far as they can be read with the
// keys of a restored device, no outbox, the indexes and the search index), then written over
// the live file in one transaction, so that a crash at any moment leaves the old file or the
// restored one. Every watched read on `database`'s connection loads again. The staged file and
// its companions are gone afterwards, whatever happened.
RestoredKv replaceWithStaged(AppDatabase& database, const QString& stagedPath);

} // namespace tarlex::backup
