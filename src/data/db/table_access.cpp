/*
 * Builds and runs the SQL behind the typed insert, update, remove and select templates. An insert
 * or update checks its column names against the schema, takes its text from a per-thread cache,
 * binds the values in the order the text names them and then marks the written tables on the
 * Database. A delete builds its text directly, and the full select only returns cached text for
 * the caller to prepare. Tables that lose rows through cascading references are marked along with
 * the table written.
 */
#include "data/db/table_access.h"

#include "data/db/db_errors.h"
#include "data/db/generated/schema_catalog.g.h"

#include <QHash>
#include <QStringList>

#include <unordered_map>
#include <vector>

namespace tarlex::table_access {

namespace {

// Adds the quotes without escaping, so the name must hold no double quote itself. Names from
// callers pass checkDeclared before they get here.
QString quoted(const QString& name)
{
    return QLatin1Char('"') + name + QLatin1Char('"');
}

// Keeps the order of the columns, which is also the order of the ? marks in the insert and update
// texts.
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
    // Repeats until a pass adds nothing, because a child table may be listed before its parent.
    // With C referencing B, B referencing A, and C listed first, a delete in A adds B in pass one
    // and C in pass two, and pass three ends the loop. Cyclic and self references end too, since a
    // table already in the set does not count as growth.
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

// The statement texts made for each table, kind of write and set of columns, kept per thread:
// a large import writes hundreds of thousands of rows through a few dozen of them, and each
// text made anew took more time than preparing its cached statement.
class StatementTexts {
public:
    // Gives the cached text, calling `make` only on a miss. The key is the schema's address, the
    // kind and the column names in order, so `make` must depend on nothing else: an alias or a
    // WHERE clause has no place in the text. The reference points into a bucket that a later call
    // may grow, so callers copy the text at once.
    template <class Make> const QString& get(const TableSchema& table, int kind, const SqlColumns& values, Make make)
    {
        size_t hash = qHashMulti(size_t(kind), reinterpret_cast<quintptr>(&table));
        for (const auto& v : values)
            hash = qHashMulti(hash, v.name);
        std::vector<Entry>& bucket = m_byHash[hash];
        for (const Entry& entry : bucket) {
            // The hash only picks the bucket; this full comparison keeps two keys with the same
            // hash apart.
            if (entry.table == &table && entry.kind == kind && sameNames(entry.names, values))
                return entry.text;
        }
        Entry entry { &table, kind, {}, make() };
        entry.names.reserve(values.size());
        for (const auto& v : values)
            entry.names.push_back(v.name);
        bucket.push_back(std::move(entry));
        return bucket.back().text;
    }

private:
    struct Entry {
        const TableSchema* table;
        int kind;
        std::vector<QString> names;
        QString text;
    };
    static bool sameNames(const std::vector<QString>& names, const SqlColumns& values)
    {
        if (names.size() != values.size())
            return false;
        for (size_t i = 0; i < names.size(); ++i) {
            if (names[i] != values[i].name)
                return false;
        }
        return true;
    }
    std::unordered_map<size_t, std::vector<Entry>> m_byHash;
};

StatementTexts& statementTexts()
{
    // One cache per thread needs no lock.
    thread_local StatementTexts texts;
    return texts;
}

// Negative, to stay clear of the InsertMode values that share the `kind` key. An insert without
// columns and the full select both have an empty name list, so only the kind separates them.
constexpr int kUpdateText = -1;
constexpr int kSelectAllText = -2;

// For columns id and name with key id, insertOrUpdate gives INSERT INTO "t" ("id", "name") VALUES
// (?, ?) ON CONFLICT ("id") DO UPDATE SET "name" = "excluded"."name". Without any columns the text
// is DEFAULT VALUES and has no conflict clause.
QString insertText(const TableInfo& table, const SqlColumns& values, InsertMode mode)
{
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
                // Key columns already match on a conflict, so they are not set again. If nothing
                // else was given, the empty list turns the clause into DO NOTHING.
                if (!isKey && v.name != QLatin1String("rowid"))
                    sets << quoted(v.name) + QStringLiteral(" = \"excluded\".") + quoted(v.name);
            }
            sql += QStringLiteral(" ON CONFLICT (") + key.join(QStringLiteral(", ")) + QStringLiteral(") DO ")
                + (sets.isEmpty() ? QStringLiteral("NOTHING")
                                  : QStringLiteral("UPDATE SET ") + sets.join(QStringLiteral(", ")));
        }
    }
    return sql;
}

} // namespace

int64_t insertColumns(Database& db, const TableInfo& table, const SqlColumns& values, InsertMode mode)
{
    checkDeclared(table, values);
    const QString sql
        = statementTexts().get(table.tableSchema(), int(mode), values, [&] { return insertText(table, values, mode); });
    db.execute(sql, valuesOf(values));
    // A replace deletes the old row first, and with it the rows that cascade from it.
    db.markWritten(
        mode == InsertMode::insertOrReplace ? withCascades(table.tableName()) : TableSet { table.tableName() });
    return db.lastInsertRowId();
}

int64_t updateColumns(Database& db, const TableInfo& table, const SqlColumns& values, const QString& where,
    const std::vector<SqlValue>& args)
{
    // An UPDATE with an empty SET list is not valid SQL, so nothing is run or marked.
    if (values.empty())
        return 0;
    checkDeclared(table, values);
    QString sql = statementTexts().get(table.tableSchema(), kUpdateText, values, [&] {
        QStringList sets;
        for (const auto& v : values)
            sets << quoted(v.name) + QStringLiteral(" = ?");
        return QStringLiteral("UPDATE ") + quoted(table.tableName()) + QStringLiteral(" SET ")
            + sets.join(QStringLiteral(", "));
    });
    // The condition is added to this call's own copy, so the cached text stays free of it.
    if (!where.isEmpty())
        sql += QStringLiteral(" WHERE ") + where;
    std::vector<SqlValue> all = valuesOf(values);
    // The SET marks come before those of the condition: with two columns and "id = ?", the values
    // take positions 1 and 2 and the id position 3.
    all.insert(all.end(), args.begin(), args.end());
    db.execute(sql, all);
    const int64_t changed = db.changes();
    // An update that matched no row marks nothing, so it gives watchers no reason to read again.
    if (changed > 0)
        db.markWritten(table.tableName());
    return changed;
}

// An empty `where` deletes every row of the table. Unlike an update, the tables are marked even
// when no row was removed.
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
    return statementTexts().get(table.tableSchema(), kSelectAllText, SqlColumns {}, [&] {
        QStringList names;
        for (const auto& c : table.columns())
            names << quoted(c.sqlName());
        return QStringLiteral("SELECT ") + names.join(QStringLiteral(", ")) + QStringLiteral(" FROM ")
            + quoted(table.tableName());
    });
}

} // namespace tarlex::table_access
