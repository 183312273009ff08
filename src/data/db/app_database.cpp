/*
 * Opens the local SQLite file, migrates it, and lists the schema or empties the tables. The
 * constructor runs the migration, so a migration that throws leaves no AppDatabase behind.
 */
#include "data/db/app_database.h"

#include "data/db/converters.h"
#include "data/db/schema_migration.h"
#include "data/db/table_access.h"

#include <QDir>
#include <QStandardPaths>

namespace tarlex {

QString AppDatabase::defaultPath()
{
    const QString dir = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    // SQLite can create a missing file but not a missing directory, so the whole path is made
    // first.
    QDir().mkpath(dir);
    return QDir(dir).filePath(QStringLiteral("tarlex.sqlite"));
}

std::unique_ptr<AppDatabase> AppDatabase::open(const QString& path, Options options)
{
    return std::make_unique<AppDatabase>(Database::open(path), std::move(options));
}

AppDatabase::AppDatabase(std::unique_ptr<Database> connection, Options options)
    : m_db(std::move(connection))
{
    // The clock is dereferenced here, so a caller that sets its own must not pass null.
    migrateOnOpen(*m_db, *options.clock);
}

const std::vector<SchemaEntity>& AppDatabase::allSchemaEntities()
{
    // Built once, on the first call. Tables come before indexes because an index can only be
    // created on an existing table.
    static const std::vector<SchemaEntity> all = [] {
        std::vector<SchemaEntity> out;
        for (const auto* t : allTableSchemas())
            out.push_back(
                { SchemaEntity::Kind::table, QString::fromLatin1(t->name), QString::fromLatin1(t->createSql) });
        for (const auto& ix : allIndexSchemas())
            out.push_back(
                { SchemaEntity::Kind::index, QString::fromLatin1(ix.name), QString::fromLatin1(ix.createSql) });
        return out;
    }();
    return all;
}

void AppDatabase::wipeAll()
{
    m_db->transaction([this] {
        for (const TableInfo* table : allTables()) {
            if (table->tableName() != QLatin1String("kv"))
                table_access::deleteWhere(*m_db, *table, {}, {});
        }
    });
}

int64_t AppDatabase::msOf(const QDateTime& time)
{
    return tarlex::msOf(time);
}

} // namespace tarlex
