#include "data/demo/demo_counters.h"

#include "data/db/app_database.h"
#include "data/db/database.h"

#include <variant>

namespace tarlex {

namespace {

int64_t demoCountAt(const ResultRow& row, size_t column)
{
    const SqlValue& value = row.values().at(column);
    return std::holds_alternative<int64_t>(value) ? std::get<int64_t>(value) : 0;
}

} // namespace

// Each count is a range of an index from the seeding on (?1): the sale time of the
// report index (the same expression, so the planner takes it; "+" keeps it off the index of
// voided orders), and the creation and deletion times of products and customers. A sale
// counts as the reports count it: no open table bill, not voided. The start is a bound value, not a
// subquery: the planner does not take an expression index for a subquery's value.
const QString& demoUsageSql()
{
    static const QString sql
        = QStringLiteral("SELECT "
                         "(SELECT COUNT(*) FROM \"orders\" WHERE COALESCE(\"settled_at\", \"created_at\") >= ?1 "
                         "AND \"payment_status_key\" <> 'open' AND +\"voided_at\" IS NULL), "
                         "(SELECT COUNT(*) FROM \"products\" WHERE \"created_at\" >= ?1), "
                         "(SELECT COUNT(*) FROM \"products\" WHERE \"deleted_at\" >= ?1), "
                         "(SELECT COUNT(*) FROM \"customers\" WHERE \"created_at\" >= ?1)");
    return sql;
}

DemoCounters countDemoUsage(AppDatabase& database)
{
    Database& db = database.db();
    const std::vector<ResultRow> marks = db.select(
        QStringLiteral("SELECT \"value\" FROM \"kv\" WHERE \"key\" = ?"), { QString::fromLatin1(kDemoSeededAtKey) });
    if (marks.empty() || !std::holds_alternative<QString>(marks.front().values().at(0)))
        return {};
    bool ok = false;
    const qlonglong seededAt = std::get<QString>(marks.front().values().at(0)).toLongLong(&ok);
    if (!ok)
        return {};
    const std::vector<ResultRow> rows = db.select(demoUsageSql(), { int64_t { seededAt } });
    if (rows.empty())
        return {};
    const ResultRow& row = rows.front();
    return { .sales = demoCountAt(row, 0),
        .itemsAdded = demoCountAt(row, 1),
        .itemsDeleted = demoCountAt(row, 2),
        .customersAdded = demoCountAt(row, 3) };
}

} // namespace tarlex
