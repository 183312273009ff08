#include "data/db/table_access.h"

#include "data/db/db_errors.h"
#include "data/db/generated/schema_catalog.g.h"

#include <QStringList>

namespace tarlex::table_access {

namespace {

QString quoted(const QString& name)
{
    return QLatin1Char('"') + name + QLatin1Char('"');
}

std::vector<SqlValue> valuesOf(const SqlColumns& columns)
{
    std::vector<SqlValue> out;
    out.reserve(columns.size());
    for (const auto& c : columns)
        out.push_back(c.value);
    return out;
}

// Only declared columns (and rowid) may be named in SQL.
void checkDeclared(const TableInfo& table, const SqlColumns& values)
{
    for (const auto& v : values) {
        if (v.name != QLatin1String("rowid") && !table.tableSchema().find(v.name))
            throw DatabaseError(QStringLiteral("Unbekannte Spalte ") + v.name);
    }
}

// The tables whose rows a delete in `table` can remove through cascading references.
TableSet withCascades(const QString& table)
{
    TableSet out { table };
    for (bool grown = true; grown;) {
        grown = false;
        for (const auto* t : allTableSchemas()) {
            for (const auto& c : t->columns) {
                if (c.references && out.count(QString::fromLatin1(c.references))
                    && out.insert(QString::fromLatin1(t->name)).second)
                    grown = true;
            }
        }
    }
    return out;
}

} // namespace

int64_t insertColumns(Database& db, const TableInfo& table, const SqlColumns& values, InsertMode mode)
{
    checkDeclared(table, values);
    QString verb = QStringLiteral("INSERT");
    if (mode == InsertMode::insertOrReplace)
        verb = QStringLiteral("INSERT OR REPLACE");
    else if (mode == InsertMode::insertOrIgnore)
        verb = QStringLiteral("INSERT OR IGNORE");
    QString sql = verb + QStringLiteral(" INTO ") + quoted(table.tableName());
    if (values.empty()) {
        sql += QStringLiteral(" DEFAULT VALUES");
    } else {
        QStringList names;
        QStringList marks;
        for (const auto& v : values) {
            names << quoted(v.name);
            marks << QStringLiteral("?");
        }
        sql += QStringLiteral(" (") + names.join(QStringLiteral(", ")) + QStringLiteral(") VALUES (")
            + marks.join(QStringLiteral(", ")) + QLatin1Char(')');
        if (mode == InsertMode::insertOrUpdate) {
            QStringList key;
            for (const auto* c : table.primaryKey())
                key << quoted(c->sqlName());
            QStringList sets;
            for (const auto& v : values) {
                bool isKey = false;
                for (const auto* c : table.primaryKey())
                    isKey = isKey || v.name == c->sqlName();
                if (!isKey && v.name != QLatin1String("rowid"))
                    sets << quoted(v.name) + QStringLiteral(" = \"excluded\".") + quoted(v.name);
            }
            sql += QStringLiteral(" ON CONFLICT (") + key.join(QStringLiteral(", ")) + QStringLiteral(") DO ")
                + (sets.isEmpty() ? QStringLiteral("NOTHING")
                                  : QStringLiteral("UPDATE SET ") + sets.join(QStringLiteral(", ")));
        }
    }
    db.execute(sql, valuesOf(values));
    // A replace deletes the old row first, and with it the rows that cascade from it.
    db.markWritten(
        mode == InsertMode::insertOrReplace ? withCascades(table.tableName()) : TableSet { table.tableName() });
    return db.lastInsertRowId();
}

int64_t updateColumns(Database& db, const TableInfo& table, const SqlColumns& values, const QString& where,
    const std::vector<SqlValue>& args)
{
    if (values.empty())
        return 0;
    checkDeclared(table, values);
    QStringList sets;
    for (const auto& v : values)
        sets << quoted(v.name) + QStringLiteral(" = ?");
    QString sql = QStringLiteral("UPDATE ") + quoted(table.tableName()) + QStringLiteral(" SET ")
        + sets.join(QStringLiteral(", "));
    if (!where.isEmpty())
        sql += QStringLiteral(" WHERE ") + where;
    std::vector<SqlValue> all = valuesOf(values);
    all.insert(all.end(), args.begin(), args.end());
    db.execute(sql, all);
    const int64_t changed = db.changes();
    if (changed > 0)
        db.markWritten(table.tableName());
    return changed;
}

int64_t deleteWhere(Database& db, const TableInfo& table, const QString& where, const std::vector<SqlValue>& args)
{
    QString sql = QStringLiteral("DELETE FROM ") + quoted(table.tableName());
    if (!where.isEmpty())
        sql += QStringLiteral(" WHERE ") + where;
    db.execute(sql, args);
    const int64_t removed = db.changes();
    db.markWritten(withCascades(table.tableName()));
    return removed;
}

QString selectAllSql(const TableInfo& table)
{
    QStringList names;
    for (const auto& c : table.columns())
        names << quoted(c.sqlName());
    return QStringLiteral("SELECT ") + names.join(QStringLiteral(", ")) + QStringLiteral(" FROM ")
        + quoted(table.tableName());
}

} // namespace tarlex::table_access
