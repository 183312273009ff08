#include "data/db/schema_migration.h"

#include "core/time/clock.h"
#include "data/db/database.h"
#include "data/db/db_errors.h"
#include "data/db/generated/schema_catalog.g.h"
#include "data/db/upgrade_steps.h"

#include <QFile>
#include <QFileInfo>

#include <sqlite3.h>

#include <filesystem>

namespace tarlex {

namespace {

// SQLite's internal tables, such as sqlite_sequence, are left out, as they cannot be dropped.
std::vector<QString> leftoverTables(Database& db)
{
    std::vector<QString> names;
    Statement s = db.prepare(
        QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite_%'"));
    while (s.step())
        names.push_back(s.text(0));
    return names;
}

// Copies the whole file beside itself under a name with the time, through a temporary
// file moved into place, so that nothing is dropped without a copy.
void keepCopyOf(Database& db, const QDateTime& now)
{
    // SQLite's own name of the file: absolute, and empty only for a database that has no
    // file (in memory or temporary), which leaves nothing on disk to keep.
    const char* file = sqlite3_db_filename(db.handle(), "main");
    const QString path = file ? QString::fromUtf8(file) : QString();
    if (path.isEmpty())
        return;
    const QString stamp = now.toUTC().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    QString target = path + QStringLiteral(".unversioned-") + stamp;
    // If a copy with this second's stamp exists, the names go on with "-2", "-3" and so forth, so
    // no earlier copy is overwritten.
    for (int n = 2; QFileInfo::exists(target); ++n)
        target = path + QStringLiteral(".unversioned-") + stamp + QLatin1Char('-') + QString::number(n);
    const QString temporary = target + QStringLiteral(".part");
    QFile::remove(temporary);

    sqlite3* copy = nullptr;
    int rc
        = sqlite3_open_v2(temporary.toUtf8().constData(), &copy, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    if (rc == SQLITE_OK) {
        // The backup reads through the open connection, so it includes content still in the
        // write-ahead journal, which copying the main file alone would miss.
        sqlite3_backup* backup = sqlite3_backup_init(copy, "main", db.handle(), "main");
        if (backup) {
            // -1 copies all pages in one step; success is then SQLITE_DONE, not SQLITE_OK, hence
            // the translation below.
            rc = sqlite3_backup_step(backup, -1);
            sqlite3_backup_finish(backup);
            rc = rc == SQLITE_DONE ? SQLITE_OK : rc;
        } else {
            rc = sqlite3_errcode(copy);
        }
    }
    // Runs after a failed open too, since SQLite usually hands out a handle even then.
    sqlite3_close(copy);
    std::error_code error;
    if (rc == SQLITE_OK)
        std::filesystem::rename(temporary.toStdString(), target.toStdString(), error);
    if (rc != SQLITE_OK || error) {
        QFile::remove(temporary);
        throw DatabaseError(QStringLiteral("Sicherungskopie der Datenbank ohne Version fehlgeschlagen: ") + target, rc);
    }
}

void createSchema(Database& db, const Clock& clock)
{
    const std::vector<QString> leftovers = leftoverTables(db);
    if (!leftovers.empty()) {
        keepCopyOf(db, clock.now());
        db.execute(QStringLiteral("PRAGMA foreign_keys = OFF"));
    }
    db.transaction([&] {
        for (const QString& name : leftovers) {
            QString quoted = name;
            // A quote inside a name is doubled: a"b is dropped as "a""b".
            quoted.replace(QLatin1Char('"'), QStringLiteral("\"\""));
            db.execute(QStringLiteral("DROP TABLE IF EXISTS \"") + quoted + QLatin1Char('"'));
        }
        for (const auto* t : allTableSchemas())
            db.execute(QString::fromLatin1(t->createSql));
        // An index needs its table, so the tables come first.
        for (const auto& ix : allIndexSchemas())
            db.execute(QString::fromLatin1(ix.createSql));
        db.setUserVersion(kSchemaVersion);
    });
}

} // namespace

void upgradeSchema(Database& db, int from, int to, const Clock& clock)
{
    if (to < from)
        throw DatabaseTooNewError(from, to);
    db.transaction([&] {
        const auto& steps = upgradeSteps();
        // Step n leads from version n to n + 1: from 20 to 23 the steps 20, 21 and 22 run. A gap
        // throws before the version is set.
        for (int n = from; n < to; ++n) {
            const auto step = steps.find(n);
            if (step == steps.end())
                throw StateError(QStringLiteral("Migrationsschritt v%1 → v%2 fehlt.").arg(n).arg(n + 1));
            step->second(db, clock);
        }
        db.setUserVersion(to);
    });
}

void migrateOnOpen(Database& db, const Clock& clock)
{
    // SQLite reports 0 for a new file and for one whose version was never set, so 0 does not prove
    // the file is empty.
    const int stored = db.userVersion();
    if (stored == 0)
        createSchema(db, clock);
    else if (stored != kSchemaVersion)
        upgradeSchema(db, stored, kSchemaVersion, clock);
    db.applyConnectionPragmas();
}

} // namespace tarlex
