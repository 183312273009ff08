/*
 * Builds database files and rows for tests from the schema description, and reads a file's schema
 * back in a form that can be compared or printed. The description says which columns a version
 * had, so one insert helper serves old and new files alike. The shape read back comes from
 * SQLite's own catalog, not from the description, so comparing two shapes compares what the files
 * really hold.
 */
#include "db_fixtures.h"

#include "data/db/generated/schema_catalog.g.h"

#include <QStringList>

namespace tarlex::testing {

void writeSchemaFixture(const QString& path, int version)
{
    auto db = Database::open(path);
    // The tables and the version number are written in one transaction, so the stored version
    // belongs to the statements committed with it.
    db->transaction([&] {
        for (const QString& sql : historicSchemaSql(version))
            db->execute(sql);
        db->setUserVersion(version);
    });
}

void insertMinimal(Database& db, const QString& table, const std::map<QString, SqlValue>& values, int version)
{
    const TableSchema* schema = nullptr;
    for (const auto* t : allTableSchemas()) {
        if (table == QLatin1String(t->name))
            schema = t;
    }
    if (!schema)
        throw std::runtime_error("unknown table");
    // The caller's entries go in first and are not replaced, even one given as null, because the
    // test below asks only whether the key is there.
    std::map<QString, SqlValue> all = values;
    for (const auto& c : schema->columns) {
        // A column with since 5 is left out for version 4, whose table does not have it. Text
        // columns get "x", every other type the integer 0.
        if (c.since <= version && c.requiredOnInsert && !all.count(c.sqlName()))
            all[c.sqlName()] = c.type == SqlType::text ? SqlValue(QStringLiteral("x")) : SqlValue(int64_t { 0 });
    }
    QStringList names;
    QStringList marks;
    std::vector<SqlValue> args;
    // One pass fills all three lists, so the n-th mark stands for the n-th name and its value.
    for (const auto& [name, value] : all) {
        names << QLatin1Char('"') + name + QLatin1Char('"');
        marks << QStringLiteral("?");
        args.push_back(value);
    }
    db.execute(QStringLiteral("INSERT INTO \"%1\" (%2) VALUES (%3)")
                   .arg(table, names.join(QStringLiteral(", ")), marks.join(QStringLiteral(", "))),
        args);
}

void insertMinimal(Database& db, const QString& table, const std::map<QString, SqlValue>& values)
{
    insertMinimal(db, table, values, kSchemaVersion);
}

SchemaShape schemaShape(Database& db)
{
    SchemaShape shape;
    for (const auto& row : db.select(QStringLiteral(
             "SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite_%' ORDER BY name"))) {
        const QString table = std::get<QString>(row.values()[0]);
        // Taking the reference creates the table's entry.
        auto& columns = shape.tables[table];
        for (const auto& c : db.select(QStringLiteral("SELECT name, type, \"notnull\", dflt_value, pk FROM "
                                                      "pragma_table_info(?)"),
                 { table })) {
            const auto& v = c.values();
            columns.insert(
                { std::get<QString>(v[0]), std::get<QString>(v[1]), static_cast<int>(std::get<int64_t>(v[2])),
                    isNull(v[3]) ? QStringLiteral("<none>") : std::get<QString>(v[3]),
                    static_cast<int>(std::get<int64_t>(v[4])) });
        }
    }
    // Indexes whose names start with perf_ stay out of the shape. The underscore is escaped
    // because LIKE would otherwise match any character there.
    for (const auto& row : db.select(QStringLiteral(
             "SELECT name, tbl_name FROM sqlite_master WHERE type = 'index' AND name NOT LIKE 'sqlite_%' "
             "AND name NOT LIKE 'perf\\_%' ESCAPE '\\'"))) {
        const QString name = std::get<QString>(row.values()[0]);
        // Column order is part of an index, so it is kept in a list, unlike the set used for a
        // table's columns.
        std::vector<QString> columns;
        for (const auto& c :
            db.select(QStringLiteral("SELECT name FROM pragma_index_info(?) ORDER BY seqno"), { name }))
            columns.push_back(std::get<QString>(c.values()[0]));
        shape.indexes[name] = { std::get<QString>(row.values()[1]), columns };
    }
    return shape;
}

QString describe(const SchemaShape& shape)
{
    QString out;
    for (const auto& [table, columns] : shape.tables) {
        out += table + QStringLiteral(":");
        // The first call fills %1 and %2 together; each later one fills the lowest marker left.
        for (const auto& [name, type, notNull, dflt, pk] : columns)
            out += QStringLiteral(" %1 %2 %3 %4 %5;").arg(name, type).arg(notNull).arg(dflt).arg(pk);
        out += QLatin1Char('\n');
    }
    for (const auto& [name, index] : shape.indexes) {
        QStringList cols;
        for (const auto& c : index.second)
            cols << c;
        out += name + QStringLiteral(" on ") + index.first + QStringLiteral(" (") + cols.join(QStringLiteral(", "))
            + QStringLiteral(")\n");
    }
    return out;
}

QString kvValue(Database& db, const QString& key)
{
    const auto rows = db.select(QStringLiteral("SELECT value FROM kv WHERE key = ?"), { key });
    return rows.empty() ? QStringLiteral("<absent>") : std::get<QString>(rows[0].values()[0]);
}

} // namespace tarlex::testing
