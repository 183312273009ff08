#pragma once

// Row access through table objects: inserts, updates, deletes, selects and watched selects.
// The SQL is built from the declared column names (constants of the schema); every value is
// bound. Each write records its table, so that watchers hear of it after the commit.

#include "data/db/database.h"
#include "data/db/table_info.h"
#include "data/db/watched_query.h"

#include <memory>
#include <vector>

namespace tarlex {

enum class InsertMode { insert, insertOrReplace, insertOrIgnore, insertOrUpdate };

namespace table_access {
// The row id of the inserted row.
int64_t insertColumns(Database& db, const TableInfo& table, const SqlColumns& values, InsertMode mode);
// `where` is constant SQL with ? parameters; gives the number of rows changed.
int64_t updateColumns(Database& db, const TableInfo& table, const SqlColumns& values, const QString& where,
    const std::vector<SqlValue>& args);
int64_t deleteWhere(Database& db, const TableInfo& table, const QString& where, const std::vector<SqlValue>& args);
// "SELECT <every column> FROM <table>" in column order.
QString selectAllSql(const TableInfo& table);
} // namespace table_access

template <class Table>
int64_t insert(
    Database& db, const Table& table, const typename Table::Companion& values, InsertMode mode = InsertMode::insert)
{
    table.validateIntegrity(values, true).throwIfFailed();
    return table_access::insertColumns(db, table, values.toColumns(), mode);
}

template <class Table>
int64_t insertRow(
    Database& db, const Table& table, const typename Table::Row& row, InsertMode mode = InsertMode::insert)
{
    table.validateIntegrity(row, true).throwIfFailed();
    return table_access::insertColumns(db, table, row.toColumns(), mode);
}

// Writes the present slots to the rows matching `where`; an empty companion writes nothing.
template <class Table>
int64_t update(Database& db, const Table& table, const typename Table::Companion& values, const QString& where = {},
    const std::vector<SqlValue>& args = {})
{
    table.validateIntegrity(values, false).throwIfFailed();
    return table_access::updateColumns(db, table, values.toColumns(), where, args);
}

template <class Table>
int64_t remove(Database& db, const Table& table, const QString& where = {}, const std::vector<SqlValue>& args = {})
{
    return table_access::deleteWhere(db, table, where, args);
}

// Rows of the table; `tail` is constant SQL after FROM (WHERE/ORDER BY) with ? parameters.
template <class Table>
std::vector<typename Table::Row> selectRows(
    Database& db, const Table& table, const QString& tail = {}, const std::vector<SqlValue>& args = {})
{
    QString sql = table_access::selectAllSql(table);
    if (!tail.isEmpty())
        sql += QLatin1Char(' ') + tail;
    Statement s = db.prepare(sql);
    s.bindAll(args);
    std::vector<typename Table::Row> rows;
    while (s.step())
        rows.push_back(table.map(ResultRow::fromStatement(s)));
    return rows;
}

// The rows of `selectRows`, handed to `listener` now and after every committed write to the
// table, until the returned watch is destroyed.
template <class Table>
Watch<std::vector<typename Table::Row>> watchRows(Database& db, const Table& table, QString tail,
    std::vector<SqlValue> args, WatchListener<std::vector<typename Table::Row>> listener)
{
    using Rows = std::vector<typename Table::Row>;
    return std::make_unique<WatchedQuery<Rows>>(
        db, TableSet { table.tableName() },
        [&db, table, tail = std::move(tail), args = std::move(args)] { return selectRows(db, table, tail, args); },
        std::move(listener));
}

} // namespace tarlex
