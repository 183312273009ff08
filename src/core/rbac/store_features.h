#pragma once

#include <QString>

#include <optional>
#include <vector>

namespace tarlex {

// The store's feature switches, one per store column of the same meaning. The defaults are
// those used while no store is loaded.
struct StoreFeatures {
    bool customersEnabled = true;
    bool expensesEnabled = true;
    bool payrollEnabled = true;
    bool cashierExpensesAllowed = false;
    bool creditSalesEnabled = true;
    bool customAmountEnabled = true;

    bool operator==(const StoreFeatures&) const = default;
};

// The features of a store row: any record that holds the six switches under the names of
// its columns (customersEnabled, expensesEnabled, payrollEnabled, cashierExpensesAllowed,
// creditSalesEnabled, customAmountEnabled).
template <typename Row> StoreFeatures storeFeaturesOf(const Row& row)
{
    StoreFeatures features;
    features.customersEnabled = static_cast<bool>(row.customersEnabled);
    features.expensesEnabled = static_cast<bool>(row.expensesEnabled);
    features.payrollEnabled = static_cast<bool>(row.payrollEnabled);
    features.cashierExpensesAllowed = static_cast<bool>(row.cashierExpensesAllowed);
    features.creditSalesEnabled = static_cast<bool>(row.creditSalesEnabled);
    features.customAmountEnabled = static_cast<bool>(row.customAmountEnabled);
    return features;
}

// Without a store row: the defaults.
template <typename Row> StoreFeatures storeFeaturesOf(const Row* row)
{
    return row ? storeFeaturesOf(*row) : StoreFeatures {};
}

using RoleKey = std::optional<QString>;

bool canSeePayroll(const RoleKey& role, const StoreFeatures& features = {});
bool canRecordExpense(const RoleKey& role, const StoreFeatures& features = {});
bool canManageExpenseCategories(const RoleKey& role, const StoreFeatures& features = {});
bool canVoidExpense(const RoleKey& role, const StoreFeatures& features = {});
bool canGiveToCustomer(const RoleKey& role, const StoreFeatures& features = {});

// "customers", "expenses", "payroll" in this order, each when the member sees that tab.
std::vector<QString> accountsTabs(const RoleKey& role, const StoreFeatures& features = {});

// The navigation key of the accounts area: none without tabs, the single tab's key (but
// "staff" for "payroll"), or "accounts" for two or three tabs.
std::optional<QString> accountsNavKey(const RoleKey& role, const StoreFeatures& features = {});

// The features with payroll switched off when payroll cannot be used on this device.
StoreFeatures effectiveFeatures(const StoreFeatures& features, bool payrollAvailable);

} // namespace tarlex
