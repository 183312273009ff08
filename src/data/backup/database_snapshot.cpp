#include "data/backup/database_snapshot.h"

#include "core/errors.h"
#include "data/db/database.h"
#include "data/db/db_errors.h"
#include "data/db/generated/schema_catalog.g.h"

#include <QFileInfo>

#include <vector>

namespace tarlex::backup {

namespace {

QString quotedName(const char* name)
{
    QString inner = QString::fromLatin1(name);
    inner.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + inner + QLatin1Char('"');
}

// The statement that made `name` in the live file, as sqlite_schema keeps it; none when the
// file has no such object.
std::optional<QString> liveSql(Database& db, const char* type, const char* name)
{
    Statement sql = db.prepare(QStringLiteral("SELECT sql FROM live.sqlite_schema WHERE type = ? AND name = ?"));
    sql.bind(1, QString::fromLatin1(type));
    sql.bind(2, QString::fromLatin1(name));
    if (!sql.step() || sql.isNull(0))
        return std::nullopt;
    return sql.text(0);
}

// How many rows a table holds, about: its largest row id, read from the end of its tree.
int64_t rowsAbout(Database& db, const QString& table)
{
    Statement rows = db.prepare(QStringLiteral("SELECT MAX(rowid) FROM live.") + table);
    return rows.step() && !rows.isNull(0) ? std::max<int64_t>(rows.integer(0), 1) : 1;
}

} // namespace

void writeDatabaseSnapshot(
    const QString& livePath, const QString& snapshotPath, const std::function<void(double)>& progress)
{
    // Opening would create a missing file: a live file that is not there is a failure.
    if (!QFileInfo(livePath).isFile())
        throw StateError(QStringLiteral("Datenbank fehlt: ") + livePath);
    std::unique_ptr<Database> db = Database::open(snapshotPath);
    // A file of this job alone, deleted after it: nothing to journal or sync on the way, and no
    // reference checked while the tables are filled in schema order.
    db->execute(QStringLiteral("PRAGMA journal_mode = OFF"));
    db->execute(QStringLiteral("PRAGMA synchronous = OFF"));
    db->execute(QStringLiteral("PRAGMA foreign_keys = OFF"));
    db->execute(QStringLiteral("ATTACH DATABASE ? AS live"), { livePath });
    try {
        // One transaction: every table is read as of the same moment, whatever the program
        // writes meanwhile through its own connection.
        db->execute(QStringLiteral("BEGIN"));
        int64_t userVersion = 0;
        {
            Statement version = db->prepare(QStringLiteral("PRAGMA live.user_version"));
            userVersion = version.step() ? version.integer(0) : 0;
        }
        std::vector<std::pair<QString, int64_t>> tables;
        int64_t total = 0;
        for (const TableSchema* table : allTableSchemas()) {
            const std::optional<QString> sql = liveSql(*db, "table", table->name);
            if (!sql)
                throw StateError(QStringLiteral("Tabelle fehlt: ") + QString::fromLatin1(table->name));
            // The table as the live file has it (its columns in the order its upgrades left them), so
            // that its rows and its indexes' entries are copied page by page.
            db->execute(*sql);
            const QString name = quotedName(table->name);
            tables.emplace_back(name, rowsAbout(*db, name));
            total += tables.back().second;
        }
        for (const IndexSchema& index : allIndexSchemas()) {
            if (const std::optional<QString> sql = liveSql(*db, "index", index.name))
                db->execute(*sql);
        }
        int64_t done = 0;
        for (const auto& [name, rows] : tables) {
            db->execute(QStringLiteral("INSERT INTO main.") + name + QStringLiteral(" SELECT * FROM live.") + name);
            done += rows;
            if (progress)
                progress(double(done) / double(total));
        }
        // The numbers AUTOINCREMENT keys have handed out go with their tables, as the live file
        // counts them (a copy counts only up to the rows it holds).
        bool sequences = false;
        {
            Statement both = db->prepare(QStringLiteral(
                "SELECT (SELECT COUNT(*) FROM live.sqlite_schema WHERE name = 'sqlite_sequence') > 0 AND (SELECT "
                "COUNT(*) FROM main.sqlite_schema WHERE name = 'sqlite_sequence') > 0"));
            sequences = both.step() && both.integer(0) == 1;
        }
        if (sequences) {
            db->execute(QStringLiteral("DELETE FROM main.sqlite_sequence"));
            db->execute(QStringLiteral("INSERT INTO main.sqlite_sequence SELECT * FROM live.sqlite_sequence WHERE "
                                       "name IN (SELECT name FROM main.sqlite_schema WHERE type = 'table')"));
        }
        db->execute(QStringLiteral("PRAGMA main.user_version = %1").arg(userVersion));
        db->execute(QStringLiteral("COMMIT"));
    } catch (...) {
        try {
            db->execute(QStringLiteral("ROLLBACK"));
        } catch (const DatabaseError&) {
            // Nothing open: the failure came before the transaction or ended it.
        }
        db->execute(QStringLiteral("DETACH DATABASE live"));
        throw;
    }
    db->execute(QStringLiteral("DETACH DATABASE live"));
}

} // namespace tarlex::backup
