/*
 * Holds the checks the payroll's writers run before they touch a row: the member's right, the
 * employee's state and the fixed keys. The employee lookups build on one another, down to a single
 * query by id that takes its connection from the caller.
 */
#include "data/repositories/payroll_access.h"

#include "data/db/table_access.h"

#include <algorithm>

namespace tarlex {

void requirePayrollManage(const RepoContext& context)
{
    if (checkAccess(context.app(), context.sessionActor(), QStringLiteral("payroll.manage")) != Access::allowed)
        throw PayrollException(kForbidden);
}

std::optional<EmployeeRow> employeeRow(AppDatabase& database, const QString& employeeId)
{
    return employeeRow(database.db(), database, employeeId);
}

std::optional<EmployeeRow> employeeRow(Database& db, const SchemaTables& tables, const QString& employeeId)
{
    std::vector<EmployeeRow> rows
        = selectRows(db, tables.employees(), QStringLiteral("WHERE \"id\" = ? LIMIT 1"), { employeeId });
    if (rows.empty())
        return std::nullopt;
    return std::move(rows.front());
}

// Only the deletion mark is looked at here; a caller that needs an active employee checks isActive
// itself, as payout() does.
std::optional<EmployeeRow> liveEmployee(AppDatabase& database, const QString& employeeId)
{
    std::optional<EmployeeRow> row = employeeRow(database, employeeId);
    if (!row || row->deletedAt)
        return std::nullopt;
    return row;
}

// The comparison is exact and heeds letter case: "bonus" matches the key "bonus", "Bonus" does
// not.
bool isPayrollKey(const QString& text, std::initializer_list<const char*> keys)
{
    return std::any_of(keys.begin(), keys.end(), [&text](const char* key) { return text == QLatin1String(key); });
}

} // namespace tarlex
