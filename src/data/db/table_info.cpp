/*
 * Answers questions about a table's declared schema and checks column values before they are
 * written. TableInfo keeps only a pointer to its TableSchema, so the schema must outlive it and
 * the column pointers it gives out. Validation collects all failures in an IntegrityReport, which
 * throwIfFailed turns into one exception.
 */
#include "data/db/table_info.h"

#include "data/db/db_errors.h"

namespace tarlex {

// Compares exactly, including case, and gives nullptr for an undeclared name.
const ColumnInfo* TableSchema::find(QStringView column) const
{
    for (const auto& c : columns) {
        if (column == QLatin1StringView(c.name))
            return &c;
    }
    return nullptr;
}

QString IntegrityReport::message() const
{
    if (ok())
        return {};
    QString text = QStringLiteral("Sorry, ") + subject + QStringLiteral(" cannot be used for that because: \n");
    for (const auto& f : failures)
        text += QStringLiteral("• ") + f.field + QStringLiteral(": ") + f.message + QLatin1Char('\n');
    return text;
}

void IntegrityReport::throwIfFailed() const
{
    if (!ok())
        throw InvalidDataError(message());
}

TableInfo::TableInfo(const TableSchema& schema, QString alias)
    : m_schema(&schema)
    , m_alias(std::move(alias))
{
}

std::vector<const ColumnInfo*> TableInfo::primaryKey() const
{
    std::vector<const ColumnInfo*> out;
    for (int i : m_schema->primaryKey)
        out.push_back(&column(i));
    return out;
}

std::vector<std::vector<const ColumnInfo*>> TableInfo::uniqueKeys() const
{
    std::vector<std::vector<const ColumnInfo*>> out;
    for (const auto& key : m_schema->uniqueKeys) {
        // The reference stays valid while the inner loop runs, as `out` grows only on the next
        // round.
        auto& cols = out.emplace_back();
        for (int i : key)
            cols.push_back(&column(i));
    }
    return out;
}

QString TableInfo::qualified(const ColumnInfo& column) const
{
    // With the alias "excluded" and the column name this gives "excluded"."name".
    return QLatin1Char('"') + aliasedName() + QStringLiteral("\".\"") + column.sqlName() + QLatin1Char('"');
}

IntegrityReport TableInfo::validateColumns(const SqlColumns& values, bool isInserting, const QString& subject) const
{
    return validateColumns(values, isInserting, [&subject] { return subject; });
}

// Walks the declared columns, so a value under an undeclared name goes unnoticed here. An explicit
// null in a non-nullable column fails for inserts and updates alike, even if the column has a
// default; a missing required column fails only an insert, since an update leaves absent columns
// alone.
IntegrityReport TableInfo::validateColumns(
    const SqlColumns& values, bool isInserting, const std::function<QString()>& subject) const
{
    IntegrityReport report;
    for (const auto& c : columns()) {
        if (c.converter != ConverterKind::none)
            continue; // converted columns are left to SQLite's constraints
        const SqlColumn* given = nullptr;
        for (const auto& v : values) {
            if (v.name == QLatin1StringView(c.name)) {
                given = &v;
                break;
            }
        }
        if (given) {
            if (isNull(given->value) && !c.nullable)
                report.failures.push_back({ QString::fromLatin1(c.field),
                    QStringLiteral("This column is not nullable and doesn't have a default value. Null fields thus "
                                   "can't be inserted.") });
        } else if (isInserting && c.requiredOnInsert) {
            report.failures.push_back(
                { QString::fromLatin1(c.field), QStringLiteral("This value was required, but isn't present") });
        }
    }
    // The description is built only now, when there is a failure to report.
    if (!report.failures.empty())
        report.subject = subject();
    return report;
}

} // namespace tarlex
