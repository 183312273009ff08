#pragma once

// Whether the pages of a database file are sound: SQLite's quick check over the whole file,
// on a connection of its own, so that it can run on a worker while the program works on the
// file through its own connection.

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <optional>

namespace tarlex {

// What the check found, in short: damaged pages (the first one named when a finding names it),
// a file that ends before the pages its header counts, or a file that is no database at all.
enum class DamageKind { pages, cutShort, notDatabase };

// What the check found wrong: SQLite's own findings, the first few of them (the damage itself
// before the pages it left unused), and what they come to.
struct DatabaseDamage {
    QStringList findings;
    DamageKind kind = DamageKind::pages;
    // pages: the first damaged page a finding names. cutShort: the whole pages the file holds.
    std::optional<int64_t> page;
    // cutShort: the pages its header counts.
    int64_t expectedPages = 0;

    bool operator==(const DatabaseDamage&) const = default;
};

// At most this many findings are kept; a damaged file can report thousands.
inline constexpr int kMaxDamageFindings = 10;

// Runs PRAGMA quick_check over the file at `path`, opened for reading only. None when the
// file is sound; a file that cannot be opened or read at all counts as damaged, with SQLite's
// error as its finding when the check found nothing more telling. Never changes the file.
std::optional<DatabaseDamage> quickCheckFile(const QString& path);

class DatabaseError;

// Whether SQLite refused the statement because the file is damaged (or no database at all).
bool isDamageError(const DatabaseError& error);

// Copies the file at `path`, with its write-ahead journal when there is one, beside it as
// "<name>-beschaedigt-<yyyyMMdd-HHmmss>.sqlite" (UTC), so that the file as it was found stays
// whatever is done with the live one afterwards. Call it while nothing writes to the file.
// Returns the copy's path; throws DatabaseError when a copy cannot be written, leaving no
// partial copy behind.
QString keepDamagedCopy(const QString& path, const QDateTime& at);

} // namespace tarlex
