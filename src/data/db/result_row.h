#pragma once

#include "data/db/sql_value.h"

#include <QString>

#include <vector>

namespace tarlex {

class Statement;

// One result row, its values looked up by column name (or "<prefix>.<column>" in joins).
class ResultRow {
public:
    ResultRow() = default;
    ResultRow(std::vector<QString> names, std::vector<SqlValue> values);
    // The current row of a stepped statement.
    static ResultRow fromStatement(const Statement& statement);

    // The value under `name`, or nullptr; `hint` is the expected position, tried first.
    const SqlValue* find(QStringView name, int hint = -1) const;
    const std::vector<QString>& names() const { return m_names; }
    const std::vector<SqlValue>& values() const { return m_values; }

private:
    std::vector<QString> m_names;
    std::vector<SqlValue> m_values;
};

// Looks up the columns of one table inside a result row, with an optional table prefix.
class ColumnLookup {
public:
    ColumnLookup(const ResultRow& row, const QString& tablePrefix);
    // NULL when the row has no such column.
    const SqlValue& operator()(const QString& column, int hint) const;

private:
    const ResultRow& m_row;
    QString m_prefix;
};

} // namespace tarlex
