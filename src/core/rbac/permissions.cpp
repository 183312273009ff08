/*
 * Answers permission questions from one constant table with a row per permission and a column per
 * role. can() looks up a single row, while permissionsOf() walks all of them; both turn the role
 * into a column first and read the cell through holds(). A role or permission that is not listed
 * is refused.
 */
#include "core/rbac/permissions.h"

#include <iterator>

namespace tarlex {

namespace {

struct PermissionRow {
    const char* permission;
    bool owner;
    bool manager;
    bool cashier;
};

// Permission names must stay unique, since can() stops at the first matching row. The row order is
// also the order in which permissionsOf returns them.
constexpr PermissionRow kRoleTable[] = {
    { "pos.checkout", true, true, true },
    { "shift.own.open_close", true, true, true },
    { "debt.payment.record", true, true, true },
    { "product.write", true, true, false },
    { "product.cost.read", true, false, false },
    { "report.profit.read", true, false, false },
    { "order.void", true, true, false },
    { "payroll.manage", true, false, false },
    { "store.settings.write", true, false, false },
    { "device.manage", true, true, false },
    { "staff.manage", true, true, false },
    { "store.branches.switch", true, false, false },
    { "expense.write", true, true, false },
    { "expense.void", true, true, false },
    { "expense.categories", true, true, false },
    { "customer.give", true, true, false },
    { "promotion.write", true, true, false },
    { "customer.statuses", true, true, false },
};

// Column of the role in the table, or -1.
int roleColumn(const QString& role)
{
    if (role == QLatin1String("OWNER"))
        return 0;
    if (role == QLatin1String("MANAGER"))
        return 1;
    if (role == QLatin1String("CASHIER"))
        return 2;
    return -1;
}

bool holds(const PermissionRow& row, int column)
{
    // Column -1, an unknown role, falls through to false, so callers need no check of their own.
    return column == 0 ? row.owner : column == 1 ? row.manager : column == 2 ? row.cashier : false;
}

} // namespace

bool can(const std::optional<QString>& role, const QString& permission)
{
    if (!role)
        return false;
    const int column = roleColumn(*role);
    for (const PermissionRow& row : kRoleTable) {
        if (permission == QLatin1String(row.permission))
            return holds(row, column);
    }
    // A permission without a row is denied to every role, "OWNER" included.
    return false;
}

bool needsStepUp(const std::optional<QString>& role)
{
    // The step-up table has one entry: MANAGER -> {"order.void"}.
    return role && *role == QLatin1String("MANAGER");
}

std::vector<QString> permissionsOf(const QString& role)
{
    std::vector<QString> out;
    const int column = roleColumn(role);
    for (const PermissionRow& row : kRoleTable) {
        if (holds(row, column))
            out.push_back(QString::fromLatin1(row.permission));
    }
    return out;
}

} // namespace tarlex
