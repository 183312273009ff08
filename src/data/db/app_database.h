#pragma once

#include "core/time/clock.h"
#include "data/db/database.h"
#include "data/db/generated/schema_catalog.g.h"

#include <QDateTime>

#include <memory>

namespace tarlex {

// One entry of the schema in creation order: every table, then every index.
struct SchemaEntity {
    enum class Kind { table, index };
    Kind kind;
    QString name;
    QString createSql;
};

struct AppDatabaseOptions {
    // The clock whose time names the copy kept of an unversioned file before it is rebuilt
    // and dates the rows an upgrade step writes; read only while opening. Opening happens at the edge, so the device
    // clock stands in unless the caller hands in its own.
    const Clock* clock = &systemClock();
};

// The local database: its connection, one table object per table, creation, upgrade and
// the connection settings at every open, and the wipe of all business data.
class AppDatabase : public SchemaTables {
public:
    static constexpr int schemaVersion = kSchemaVersion;

    using Options = AppDatabaseOptions;

    // "tarlex.sqlite" in the application's data directory.
    static QString defaultPath();
    // Opens the file and brings it to the current schema (creation or upgrade, then the
    // connection pragmas). Throws StateError for a newer file, leaving it unchanged.
    static std::unique_ptr<AppDatabase> open(const QString& path, Options options);
    static std::unique_ptr<AppDatabase> open(const QString& path) { return open(path, Options()); }
    // The same over a connection that is already open (backup and restore of other files).
    explicit AppDatabase(std::unique_ptr<Database> connection, Options options = Options());

    Database& db() { return *m_db; }

    static const std::vector<SchemaEntity>& allSchemaEntities();

    // Deletes every row of every table but kv, in one transaction (joining the caller's).
    void wipeAll();

    static int64_t msOf(const QDateTime& time);

private:
    std::unique_ptr<Database> m_db;
};

} // namespace tarlex
