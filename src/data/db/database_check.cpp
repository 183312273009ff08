#include "data/db/database_check.h"

#include "data/db/app_database.h"
#include "data/db/database.h"
#include "data/db/db_errors.h"
#include "data/db/schema_migration.h"

#include <sqlite3.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTimeZone>

#include <exception>

namespace tarlex {

std::optional<DatabaseDamage> quickCheckFile(const QString& path)
{
    DatabaseDamage damage;
    try {
        std::unique_ptr<Database> db = Database::openReadOnly(path);
        // The pragma's argument caps its findings; "ok" alone is the one answer of a sound file.
        Statement check = db->prepare(QStringLiteral("PRAGMA quick_check(%1)").arg(kMaxDamageFindings));
        while (check.step()) {
            const QString finding = check.text(0);
            // "*** in database main ***" heads the findings of each attached file: not one itself.
            if (finding != QLatin1String("ok") && !finding.startsWith(QLatin1String("*** in database")))
                damage.findings.push_back(finding);
        }
    } catch (const std::exception& error) {
        damage.findings.push_back(QString::fromUtf8(error.what()));
    }
    if (damage.findings.isEmpty())
        return std::nullopt;
    return damage;
}

bool isDamageError(const DatabaseError& error)
{
    const int primary = error.sqliteCode() & 0xff;
    return primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB;
}

void emptyDamagedDatabase(AppDatabase& database, const Clock& clock)
{
    Database& db = database.db();
    std::vector<std::pair<SqlValue, SqlValue>> settings;
    try {
        Statement rows = db.prepare(QStringLiteral("SELECT key, value FROM kv"));
        while (rows.step())
            settings.emplace_back(rows.value(0), rows.value(1));
    } catch (const DatabaseError&) {
        // The settings' own pages are damaged: the restore brings the store's again.
        settings.clear();
    }
    // The reset asks VACUUM to start the file afresh instead of reading it: the one way
    // SQLite offers to empty a file whose pages cannot be read.
    sqlite3_db_config(db.handle(), SQLITE_DBCONFIG_RESET_DATABASE, 1, nullptr);
    int rc = sqlite3_exec(db.handle(), "VACUUM", nullptr, nullptr, nullptr);
    sqlite3_db_config(db.handle(), SQLITE_DBCONFIG_RESET_DATABASE, 0, nullptr);
    if (rc != SQLITE_OK)
        db.throwError(rc);
    migrateOnOpen(db, clock);
    db.transaction([&] {
        for (const auto& [key, value] : settings)
            db.execute(QStringLiteral("INSERT OR REPLACE INTO kv (key, value) VALUES (?, ?)"), { key, value });
    });
}

namespace {

// Copies `from` to `to` through a partial file that is renamed into place only when whole.
void copyWhole(const QString& from, const QString& to)
{
    const QString partial = to + QStringLiteral(".part");
    QFile::remove(partial);
    QFile source(from);
    if (!source.copy(partial)) {
        QFile::remove(partial);
        throw DatabaseError(QStringLiteral("Kopie der beschädigten Datenbank fehlgeschlagen: ") + source.errorString());
    }
    if (!QFile::rename(partial, to)) {
        QFile::remove(partial);
        throw DatabaseError(QStringLiteral("Kopie der beschädigten Datenbank fehlgeschlagen: ") + to);
    }
}

} // namespace

QString keepDamagedCopy(const QString& path, const QDateTime& at)
{
    const QFileInfo live(path);
    const QString stamp = at.toTimeZone(QTimeZone::utc()).toString(QStringLiteral("yyyyMMdd-HHmmss"));
    const QString copy = live.dir().filePath(
        live.completeBaseName() + QStringLiteral("-beschaedigt-") + stamp + QStringLiteral(".sqlite"));
    // The journal first: a copy whose main file exists is one that SQLite would open whole.
    const QString journal = path + QStringLiteral("-wal");
    if (QFileInfo::exists(journal))
        copyWhole(journal, copy + QStringLiteral("-wal"));
    copyWhole(path, copy);
    return copy;
}

} // namespace tarlex
