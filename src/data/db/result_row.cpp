/*
 * Holds a copy of one result row as two parallel lists, names and values, where the same index
 * means the same column. The column lookup sits on top of it, adds the table prefix and turns a
 * missing column into NULL.
 */
#include "data/db/result_row.h"

#include "data/db/db_errors.h"
#include "data/db/statement.h"

namespace tarlex {

ResultRow::ResultRow(std::vector<QString> names, std::vector<SqlValue> values)
    : m_names(std::move(names))
    , m_values(std::move(values))
{
}

ResultRow ResultRow::fromStatement(const Statement& statement)
{
    const int n = statement.columnCount();
    std::vector<QString> names;
    std::vector<SqlValue> values;
    names.reserve(static_cast<size_t>(n));
    values.reserve(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) {
        names.push_back(statement.columnName(i));
        values.push_back(statement.value(i));
    }
    return ResultRow(std::move(names), std::move(values));
}

const SqlValue* ResultRow::find(QStringView name, int hint) const
{
    // The hint is trusted only when the name at that position matches; a wrong one costs a scan,
    // not a wrong value.
    if (hint >= 0 && static_cast<size_t>(hint) < m_names.size() && m_names[static_cast<size_t>(hint)] == name)
        return &m_values[static_cast<size_t>(hint)];
    // When two columns share a name, the scan returns the first.
    for (size_t i = 0; i < m_names.size(); ++i) {
        if (m_names[i] == name)
            return &m_values[i];
    }
    return nullptr;
}

// Keeps a reference to the row, which must therefore outlive the lookup.
ColumnLookup::ColumnLookup(const ResultRow& row, const QString& tablePrefix)
    : m_row(row)
    , m_prefix(tablePrefix.isEmpty() ? QString() : tablePrefix + QLatin1Char('.'))
{
}

const SqlValue& ColumnLookup::operator()(const QString& column, int hint) const
{
    // With a prefix such as "p", column "id" is sought as "p.id", by name alone and without the
    // hint.
    const SqlValue* value = m_prefix.isEmpty() ? m_row.find(column, hint) : m_row.find(m_prefix + column);
    // A column the result lacks reads as NULL: a nullable field is then absent, a required
    // one fails with the NULL error of its mapping.
    static const SqlValue null;
    return value ? *value : null;
}

} // namespace tarlex
