#include "data/backup/restore_copy.h"

#include "core/errors.h"
#include "data/backup/backup_files.h"
#include "data/backup/tarlex_format.h"
#include "data/backup/value_bounds.h"
#include "data/db/app_database.h"
#include "data/db/db_errors.h"
#include "data/db/generated/schema_catalog.g.h"
#include "data/repositories/currency_usage_counter.h"
#include "data/repositories/order_search_index.h"
#include "data/repositories/own_schema_objects.h"
#include "data/repositories/product_derived_data.h"
#include "data/repositories/product_search_index.h"
#include "data/repositories/repo_indexes.h"
#include "data/repositories/report_summary.h"

#include <QFile>
#include <QStringList>

#include <sqlite3.h>

#include <algorithm>
#include <limits>
#include <map>
#include <variant>

namespace tarlex::backup {

namespace {

std::optional<QString> textAt(const ResultRow& row, size_t column)
{
    const SqlValue& value = row.values().at(column);
    if (const auto* text = std::get_if<QString>(&value))
        return *text;
    if (const auto* number = std::get_if<int64_t>(&value))
        return QString::number(*number);
    return std::nullopt;
}

int64_t integerAt(const ResultRow& row, size_t column)
{
    const SqlValue& value = row.values().at(column);
    if (const auto* number = std::get_if<int64_t>(&value))
        return *number;
    return 0;
}

QString quoted(const QString& name)
{
    QString inner = name;
    inner.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + inner + QLatin1Char('"');
}

QString columnList(const TableSchema& table)
{
    QStringList names;
    for (const ColumnInfo& column : table.columns)
        names.append(quoted(column.sqlName()));
    return names.join(QStringLiteral(", "));
}

int64_t seqNumber(const std::optional<QString>& text)
{
    if (!text)
        return 0;
    bool ok = false;
    const qlonglong value = text->trimmed().toLongLong(&ok);
    return ok ? value : 0;
}

std::optional<QString> firstId(Database& db, const QString& sql)
{
    const std::vector<ResultRow> rows = db.select(sql);
    return rows.empty() ? std::nullopt : textAt(rows.front(), 0);
}

void writeKey(Database& db, const QString& key, const std::optional<QString>& value)
{
    if (value)
        db.execute(QStringLiteral("INSERT INTO main.kv (key, value) VALUES (?, ?) "
                                  "ON CONFLICT(key) DO UPDATE SET value = excluded.value"),
            { key, *value });
    else
        db.execute(QStringLiteral("DELETE FROM main.kv WHERE key = ?"), { key });
}

// The settings a backup brings, read from its kv table (in `schema`, "bak" when attached).
struct BackupSettings {
    std::optional<QString> storeId;
    std::optional<QString> terminalId;
    int64_t invoiceSeq = 0;
};

BackupSettings backupSettingsOf(Database& db, const QString& schema)
{
    std::map<QString, QString> settings;
    for (const ResultRow& row :
        db.select(QStringLiteral("SELECT key, value FROM ") + schema + QStringLiteral(".kv WHERE key IN (?, ?, ?)"),
            { QStringLiteral("storeId"), QStringLiteral("terminalId"), QStringLiteral("invoiceSeq") })) {
        const std::optional<QString> key = textAt(row, 0);
        const std::optional<QString> value = textAt(row, 1);
        if (key && value)
            settings[*key] = *value;
    }
    auto setting = [&settings](const char* key) -> std::optional<QString> {
        const auto it = settings.find(QLatin1String(key));
        return it == settings.end() ? std::nullopt : std::optional<QString>(it->second);
    };
    BackupSettings out;
    out.storeId = setting("storeId");
    if (!out.storeId)
        out.storeId = firstId(db, QStringLiteral("SELECT id FROM ") + schema + QStringLiteral(".stores LIMIT 1"));
    out.terminalId = setting("terminalId");
    if (!out.terminalId)
        out.terminalId = firstId(db, QStringLiteral("SELECT id FROM ") + schema + QStringLiteral(".terminals LIMIT 1"));
    out.invoiceSeq = seqNumber(setting("invoiceSeq"));
    return out;
}

// Writes the keys of a restored device into main.kv, over the device's own, once main.orders
// holds the restored orders; answers the invoice sequence set.
int64_t writeRestoredKeys(Database& db, const BackupSettings& backup, int64_t deviceSeq)
{
    const int64_t seq = std::max({ deviceSeq, backup.invoiceSeq, maxInvoiceSeqOf(db) });
    writeKey(db, QStringLiteral("storeId"), backup.storeId);
    writeKey(db, QStringLiteral("terminalId"), backup.terminalId);
    writeKey(db, QStringLiteral("deviceCode"), QStringLiteral("A"));
    writeKey(db, QStringLiteral("deviceProfile"), QStringLiteral("owner"));
    writeKey(db, QStringLiteral("appMode"), QStringLiteral("offline"));
    writeKey(db, QStringLiteral("invoiceSeq"), seq >= 1 ? std::optional(QString::number(seq)) : std::nullopt);
    for (const char* key : { "lastPullSeq", "refHash", "demoSeeded", "pos.openCart" })
        writeKey(db, QLatin1String(key), std::nullopt);
    return seq;
}

[[noreturn]] void refuseFile(const QString& reason)
{
    throw StateError(QStringLiteral("Sicherung beschädigt: ") + reason);
}

// Every table and column that the schema of `version` has must be there: the copy and the
// checks after it read them by name, and a file that lacks one is no backup of this program.
void checkBackupTables(Database& db, int version)
{
    for (const TableSchema* table : allTableSchemas()) {
        if (table->since > version)
            continue;
        const QString name = QString::fromLatin1(table->name);
        QStringList present;
        for (const ResultRow& row : db.select(QStringLiteral("SELECT name FROM pragma_table_info(?)"), { name }))
            present.append(textAt(row, 0).value_or(QString()));
        if (present.isEmpty())
            refuseFile(QStringLiteral("Tabelle fehlt: ") + name);
        for (const ColumnInfo& column : table->columns) {
            if (column.since <= version && !present.contains(column.sqlName()))
                refuseFile(QStringLiteral("Spalte fehlt: ") + name + QLatin1Char('.') + column.sqlName());
        }
    }
    // A column that came after the version the file claims: the upgrade steps from that version
    // would add it a second time, so the file is not what its version says.
    for (const TableSchema* table : allTableSchemas()) {
        const QString name = QString::fromLatin1(table->name);
        QStringList present;
        for (const ResultRow& row : db.select(QStringLiteral("SELECT name FROM pragma_table_info(?)"), { name }))
            present.append(textAt(row, 0).value_or(QString()));
        for (const ColumnInfo& column : table->columns) {
            if (column.since > version && present.contains(column.sqlName()))
                refuseFile(QStringLiteral("Version %1 passt nicht zu ihren Tabellen: ").arg(version) + name
                    + QLatin1Char('.') + column.sqlName());
        }
    }
}

} // namespace

int64_t maxInvoiceSeqOf(Database& database)
{
    const std::vector<ResultRow> rows = database.select(QStringLiteral(
        "SELECT COALESCE(MAX(CAST(substr(invoice_number, length(rtrim(invoice_number, '0123456789')) + 1) "
        "AS INTEGER)), 0) FROM main.orders WHERE invoice_number GLOB '*[0-9]' "
        "AND rtrim(invoice_number, '0123456789') GLOB '*-A-'"));
    return rows.empty() ? 0 : integerAt(rows.front(), 0);
}

RestoredKv copyAllTablesFrom(AppDatabase& database, const QString& backupPath)
{
    Database& db = database.db();
    db.execute(QStringLiteral("PRAGMA foreign_keys = OFF"));
    RestoredKv restored;
    std::exception_ptr failure;
    bool attached = false;
    try {
        db.execute(QStringLiteral("ATTACH DATABASE ? AS bak"), { backupPath });
        attached = true;
        const BackupSettings backup = backupSettingsOf(db, QStringLiteral("bak"));
        db.transaction([&] {
            // The products counted per currency are counted once over the copied rows: kept row
            // by row through the copy, a catalogue of a million products would take seconds
            // longer to restore.
            dropCurrencyUsageCounter(db);
            TableSet written;
            for (const TableSchema* table : allTableSchemas()) {
                const QString name = QString::fromLatin1(table->name);
                written.insert(name);
                if (name == QLatin1String("kv") || name == QLatin1String("outbox"))
                    continue;
                const QString columns = columnList(*table);
                db.execute(QStringLiteral("DELETE FROM main.") + quoted(name));
                db.execute(QStringLiteral("INSERT INTO main.") + quoted(name) + QStringLiteral(" (") + columns
                    + QStringLiteral(") SELECT ") + columns + QStringLiteral(" FROM bak.") + quoted(name));
            }
            db.execute(QStringLiteral("DELETE FROM main.outbox"));
            // The indexes the live file lacks (a device whose builder has not made them yet)
            // are made here, over the copied rows, while the till is locked anyway: each is one
            // statement no batch can split, and the builder would make it beside the selling
            // till, a sale waiting for what is left of it (seconds at a million rows).
            ensureRepositoryIndexes(db);
            ensureCurrencyUsageCounter(db);

            const std::vector<ResultRow> own = db.select(
                QStringLiteral("SELECT value FROM main.kv WHERE key = ?"), { QStringLiteral("invoiceSeq") });
            const int64_t seq = writeRestoredKeys(db, backup, own.empty() ? 0 : seqNumber(textAt(own.front(), 0)));
            // Every table counts as written, so that every watched read reloads after the commit.
            db.markWritten(written);
            restored.storeId = backup.storeId;
            restored.invoiceSeq = seq;
        });
    } catch (...) {
        failure = std::current_exception();
    }
    if (attached) {
        try {
            db.execute(QStringLiteral("DETACH DATABASE bak"));
        } catch (...) {
            if (!failure)
                failure = std::current_exception();
        }
    }
    db.execute(QStringLiteral("PRAGMA foreign_keys = ON"));
    if (failure)
        std::rethrow_exception(failure);
    restored.foreignKeyIssues = static_cast<int64_t>(db.select(QStringLiteral("PRAGMA foreign_key_check")).size());
    return restored;
}

void announceRestoredTables(Database& database)
{
    TableSet tables;
    for (const TableSchema* table : allTableSchemas())
        tables.insert(QString::fromLatin1(table->name));
    database.markWritten(tables);
}

void checkBackupDatabase(const QString& path)
{
    try {
        std::unique_ptr<Database> db = Database::open(path);
        // A file from outside: its schema may not run functions, nor be written to in ways
        // that corrupt it.
        sqlite3_db_config(db->handle(), SQLITE_DBCONFIG_DEFENSIVE, 1, nullptr);
        db->execute(QStringLiteral("PRAGMA trusted_schema = OFF"));
        const std::vector<ResultRow> check = db->select(QStringLiteral("PRAGMA integrity_check"));
        if (check.size() != 1 || textAt(check.front(), 0) != QStringLiteral("ok"))
            refuseFile(QStringLiteral("Datenbank nicht intakt"));
        const int version = db->userVersion();
        // Version 0 is an empty or foreign file: restoring it would empty the device.
        if (version < 1)
            refuseFile(QStringLiteral("keine Tarlex-Datenbank"));
        if (version > AppDatabase::schemaVersion)
            refuseFile(QStringLiteral("Datenbank zu neu"));
        checkBackupTables(*db, version);
        // Tables and indexes only, apart from the derived data as this program makes them
        // (backups made before it was left out of them, and the safety copy of the live file,
        // hold it): no trigger or view of anyone else's runs on the live data, no foreign
        // virtual table is opened.
        if (!foreignSchemaObjects(*db).isEmpty())
            refuseFile(QStringLiteral("fremde Schemaobjekte"));
    } catch (const StateError&) {
        throw;
    } catch (const std::exception&) {
        refuseFile(QStringLiteral("keine Datenbank"));
    }
}

namespace {

// Every integer column of every table within the program's bounds, and the magnitudes of each
// amount column summing within 64 bits, so that no sum, balance or range the program makes over
// the restored rows overflows. Each table is read once.
void checkBackupBounds(Database& staged)
{
    for (const TableSchema* table : allTableSchemas()) {
        std::vector<const ColumnInfo*> columns;
        QStringList parts;
        for (const ColumnInfo& column : table->columns) {
            if (column.type != SqlType::integer || column.autoIncrement)
                continue;
            const QString name = quoted(column.sqlName());
            const bool time = column.converter == ConverterKind::utcMillis;
            const QString largest = QString::number(time ? kLargestTime : kLargestAmount);
            columns.push_back(&column);
            parts << QStringLiteral("MIN(%1), MAX(%1)").arg(name);
            // Magnitudes as a real sum, taken only of values within the bounds (ABS of the
            // lowest integer would itself overflow); what lies outside is refused anyway.
            parts << (time
                    ? QStringLiteral("0")
                    : QStringLiteral("TOTAL(CASE WHEN %1 BETWEEN -%2 AND %2 THEN ABS(%1) END)").arg(name, largest));
        }
        if (columns.empty())
            continue;
        const std::vector<ResultRow> rows = staged.select(QStringLiteral("SELECT ") + parts.join(QStringLiteral(", "))
            + QStringLiteral(" FROM ") + quoted(QString::fromLatin1(table->name)));
        if (rows.empty())
            continue;
        const std::vector<SqlValue>& values = rows.front().values();
        for (size_t i = 0; i < columns.size(); ++i) {
            const ColumnInfo& column = *columns[i];
            const int64_t largest = column.converter == ConverterKind::utcMillis ? kLargestTime : kLargestAmount;
            const QString where = QString::fromLatin1(table->name) + QLatin1Char('.') + column.sqlName();
            const auto* lowest = std::get_if<int64_t>(&values.at(3 * i));
            const auto* highest = std::get_if<int64_t>(&values.at(3 * i + 1));
            if ((lowest && *lowest < -largest) || (highest && *highest > largest))
                refuseFile(QStringLiteral("Wert außerhalb des Bereichs in ") + where);
            const auto* magnitudes = std::get_if<double>(&values.at(3 * i + 2));
            if (magnitudes && *magnitudes >= 9223372036854775808.0)
                refuseFile(QStringLiteral("Summe zu groß in ") + where);
        }
    }
}

} // namespace

void checkBackupContent(Database& staged)
{
    for (const TableSchema* table : allTableSchemas()) {
        const QString from = QStringLiteral("SELECT 1 FROM ") + quoted(QString::fromLatin1(table->name));
        QStringList wrongType;
        for (const ColumnInfo& column : table->columns) {
            const QString stored
                = column.type == SqlType::text ? QStringLiteral("'text'") : QStringLiteral("'integer'");
            wrongType.append(QStringLiteral("typeof(") + quoted(column.sqlName()) + QStringLiteral(") NOT IN (")
                + stored + (column.nullable ? QStringLiteral(", 'null')") : QStringLiteral(")")));
        }
        // One pass over the table; the column is looked for only when a row is wrong.
        if (staged
                .select(from + QStringLiteral(" WHERE ") + wrongType.join(QStringLiteral(" OR "))
                    + QStringLiteral(" LIMIT 1"))
                .empty())
            continue;
        for (qsizetype i = 0; i < wrongType.size(); ++i) {
            if (!staged.select(from + QStringLiteral(" WHERE ") + wrongType[i] + QStringLiteral(" LIMIT 1")).empty())
                refuseFile(QStringLiteral("falscher Typ in ") + QString::fromLatin1(table->name) + QLatin1Char('.')
                    + table->columns[static_cast<size_t>(i)].sqlName());
        }
    }
    checkBackupBounds(staged);
    const std::vector<ResultRow> orphans = staged.select(QStringLiteral("PRAGMA foreign_key_check"));
    if (!orphans.empty())
        refuseFile(QStringLiteral("Verweis ohne Ziel in ") + textAt(orphans.front(), 0).value_or(QString()));
    const std::vector<ResultRow> stores = staged.select(QStringLiteral("SELECT COUNT(*) FROM \"stores\""));
    if (stores.empty() || integerAt(stores.front(), 0) != 1)
        refuseFile(QStringLiteral("nicht genau ein Geschäft"));
    // A counter at the top of the 64-bit range (CAST saturates there for longer numbers)
    // leaves no next invoice number: every sale after the restore would fail.
    const std::vector<ResultRow> seq
        = staged.select(QStringLiteral("SELECT value FROM \"kv\" WHERE key = ?"), { QStringLiteral("invoiceSeq") });
    const int64_t counter = std::max(seq.empty() ? 0 : seqNumber(textAt(seq.front(), 0)), maxInvoiceSeqOf(staged));
    if (counter == std::numeric_limits<int64_t>::max())
        refuseFile(QStringLiteral("Rechnungsnummer nicht fortsetzbar"));
}

namespace {

// Writes the staged file with `write`, then checks and prepares it.
void stageWith(const QString& stagedPath, const std::function<void()>& write)
{
    try {
        deleteDatabaseFiles(stagedPath);
        write();
        checkBackupDatabase(stagedPath);
        std::unique_ptr<Database> connection = Database::open(stagedPath);
        sqlite3_db_config(connection->handle(), SQLITE_DBCONFIG_DEFENSIVE, 1, nullptr);
        connection->execute(QStringLiteral("PRAGMA trusted_schema = OFF"));
        // The staged copy's search index would only be dropped by the copy; the live file
        // keeps its own, rebuilt below when the copy left it out of step.
        dropProductDerivedData(*connection);
        dropOrderSearchIndex(*connection);
        dropReportSummary(*connection);
        AppDatabase staged(std::move(connection));
        checkBackupContent(staged.db());
        staged.db().select(QStringLiteral("PRAGMA journal_mode = DELETE"));
    } catch (...) {
        deleteDatabaseFiles(stagedPath);
        throw;
    }
}

} // namespace

void stageBackupDatabase(const QString& stagedPath, const QByteArray& bytes)
{
    stageWith(stagedPath, [&] {
        QFile file(stagedPath);
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.flush())
            throw StateError(QStringLiteral("Datei nicht geschrieben: ") + stagedPath);
    });
}

void stageBackupDatabase(const QString& stagedPath, const TarlexContent& content)
{
    stageWith(stagedPath, [&] { content.writeDatabase(stagedPath); });
}

RestoredKv copyStagedDatabase(AppDatabase& database, const QString& stagedPath)
{
    try {
        RestoredKv restored = copyAllTablesFrom(database, stagedPath);
        deleteDatabaseFiles(stagedPath);
        try {
            ensureProductSearchIndex(database);
        } catch (const std::exception&) {
            // The data is restored and the index's triggers kept it in step during the copy; a
            // check that fails here is made again when the database is next opened.
        }
        return restored;
    } catch (...) {
        deleteDatabaseFiles(stagedPath);
        throw;
    }
}

RestoredKv stageAndCopy(AppDatabase& database, const QString& stagedPath, const QByteArray& bytes)
{
    stageBackupDatabase(stagedPath, bytes);
    return copyStagedDatabase(database, stagedPath);
}

namespace {

// The device's own settings, as far as the live file still gives them: the settings' own pages
// may be damaged too, and then the restore brings the store's again.
std::vector<std::pair<SqlValue, SqlValue>> deviceSettingsOf(Database& live)
{
    std::vector<std::pair<SqlValue, SqlValue>> settings;
    try {
        Statement rows = live.prepare(QStringLiteral("SELECT key, value FROM kv"));
        while (rows.step())
            settings.emplace_back(rows.value(0), rows.value(1));
    } catch (const DatabaseError&) {
        settings.clear();
    }
    return settings;
}

int64_t pageSizeOf(Database& db)
{
    const std::vector<ResultRow> rows = db.select(QStringLiteral("PRAGMA page_size"));
    return rows.empty() ? 0 : integerAt(rows.front(), 0);
}

// Makes the staged file the whole database the device has after the restore: its tables as
// the backup holds them, the device's settings with the keys of a restored device, no outbox,
// and the indexes and derived data the live file would have, laid out in pages of the live
// file's size. Nothing of the live file is written.
RestoredKv prepareReplacement(Database& live, const QString& stagedPath)
{
    const std::vector<std::pair<SqlValue, SqlValue>> device = deviceSettingsOf(live);
    const int64_t pageSize = pageSizeOf(live);
    std::unique_ptr<Database> connection = Database::open(stagedPath);
    if (pageSize > 0 && pageSizeOf(*connection) != pageSize) {
        // A database in WAL mode takes a copy only of its own page size.
        connection->select(QStringLiteral("PRAGMA journal_mode = DELETE"));
        connection->execute(QStringLiteral("PRAGMA page_size = %1").arg(pageSize));
        connection->execute(QStringLiteral("VACUUM"));
    }
    AppDatabase staged(std::move(connection));
    Database& db = staged.db();
    RestoredKv restored;
    db.transaction([&] {
        const BackupSettings backup = backupSettingsOf(db, QStringLiteral("main"));
        int64_t deviceSeq = 0;
        db.execute(QStringLiteral("DELETE FROM main.kv"));
        for (const auto& [key, value] : device) {
            db.execute(QStringLiteral("INSERT OR REPLACE INTO main.kv (key, value) VALUES (?, ?)"), { key, value });
            if (const auto* text = std::get_if<QString>(&key); text && *text == QLatin1String("invoiceSeq"))
                deviceSeq
                    = seqNumber(std::get_if<QString>(&value) ? std::optional(std::get<QString>(value)) : std::nullopt);
        }
        db.execute(QStringLiteral("DELETE FROM main.outbox"));
        restored.storeId = backup.storeId;
        restored.invoiceSeq = writeRestoredKeys(db, backup, deviceSeq);
    });
    ensureRepositoryIndexes(staged);
    ensureCurrencyUsageCounter(db);
    ensureProductSearchIndex(staged);
    restored.foreignKeyIssues = static_cast<int64_t>(db.select(QStringLiteral("PRAGMA foreign_key_check")).size());
    // Folded into the main file, which is what the copy reads.
    db.select(QStringLiteral("PRAGMA journal_mode = DELETE"));
    return restored;
}

// Writes every page of the staged file over the live file in one transaction of the live
// connection (SQLite's backup API): other connections see the old database until it commits
// and the new one after, a crash before the commit leaves the old one, and the live file's
// write-ahead log and shared memory go on serving every connection of the program. The old
// pages are overwritten without being read as a database, so damaged ones do no harm.
void writeOver(Database& live, const QString& stagedPath)
{
    std::unique_ptr<Database> source = Database::openReadOnly(stagedPath);
    sqlite3_backup* copy = sqlite3_backup_init(live.handle(), "main", source->handle(), "main");
    if (!copy)
        live.throwError(sqlite3_errcode(live.handle()));
    int rc = SQLITE_OK;
    do {
        rc = sqlite3_backup_step(copy, -1);
        // Another connection of the program may be writing: the busy timeout waited already,
        // the copy tries again after a moment.
        if (rc == SQLITE_BUSY || rc == SQLITE_LOCKED)
            sqlite3_sleep(20);
    } while (rc == SQLITE_OK || rc == SQLITE_BUSY || rc == SQLITE_LOCKED);
    const int finished = sqlite3_backup_finish(copy);
    if (rc != SQLITE_DONE)
        live.throwError(rc);
    if (finished != SQLITE_OK)
        live.throwError(finished);
}

} // namespace

RestoredKv replaceWithStaged(AppDatabase& database, const QString& stagedPath)
{
    try {
        const RestoredKv restored = prepareReplacement(database.db(), stagedPath);
        writeOver(database.db(), stagedPath);
        deleteDatabaseFiles(stagedPath);
        announceRestoredTables(database.db());
        return restored;
    } catch (...) {
        deleteDatabaseFiles(stagedPath);
        throw;
    }
}

} // namespace tarlex::backup
