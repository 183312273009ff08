/*
 * Combines the store's feature switches with role permissions to decide what a member sees and
 * does in the accounts area. A disabled feature overrides the role, so even an owner loses it.
 * accountsTabs collects the visible tabs from these checks, and accountsNavKey reduces them to one
 * navigation key.
 */
#include "core/rbac/store_features.h"

#include "core/rbac/permissions.h"

namespace tarlex {

bool canSeePayroll(const RoleKey& role, const StoreFeatures& features)
{
    return features.payrollEnabled && can(role, QStringLiteral("payroll.manage"));
}

bool canRecordExpense(const RoleKey& role, const StoreFeatures& features)
{
    if (!features.expensesEnabled)
        return false;
    // Cashiers lack "expense.write" in the role table and get in only through the store's own
    // switch, which has no effect on other roles.
    return can(role, QStringLiteral("expense.write"))
        || (role && *role == QLatin1String("CASHIER") && features.cashierExpensesAllowed);
}

bool canManageExpenseCategories(const RoleKey& role, const StoreFeatures& features)
{
    return features.expensesEnabled && can(role, QStringLiteral("expense.categories"));
}

bool canVoidExpense(const RoleKey& role, const StoreFeatures& features)
{
    return features.expensesEnabled && can(role, QStringLiteral("expense.void"));
}

bool canGiveToCustomer(const RoleKey& role, const StoreFeatures& features)
{
    return features.customersEnabled && can(role, QStringLiteral("customer.give"));
}

std::vector<QString> accountsTabs(const RoleKey& role, const StoreFeatures& features)
{
    std::vector<QString> tabs;
    // Depends on the switch alone, so the tab also appears for a member without a role.
    if (features.customersEnabled)
        tabs.push_back(QStringLiteral("customers"));
    if (canRecordExpense(role, features))
        tabs.push_back(QStringLiteral("expenses"));
    if (canSeePayroll(role, features))
        tabs.push_back(QStringLiteral("payroll"));
    return tabs;
}

std::optional<QString> accountsNavKey(const RoleKey& role, const StoreFeatures& features)
{
    const std::vector<QString> tabs = accountsTabs(role, features);
    if (tabs.empty())
        return std::nullopt;
    // A lone tab lends its own key: a cashier with only customers enabled gets "customers".
    if (tabs.size() == 1)
        return tabs.front() == QLatin1String("payroll") ? QStringLiteral("staff") : tabs.front();
    return QStringLiteral("accounts");
}

StoreFeatures effectiveFeatures(const StoreFeatures& features, bool payrollAvailable)
{
    if (payrollAvailable || !features.payrollEnabled)
        return features;
    // Works on a copy, leaving the caller's switches as they were; the other five carry over
    // unchanged.
    StoreFeatures copy = features;
    copy.payrollEnabled = false;
    return copy;
}

} // namespace tarlex
