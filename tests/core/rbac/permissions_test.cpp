/*
 * Checks who may do what in a store, first from the role alone and then from the role together
 * with the store's feature switches. can and permissionsOf answer from the role table. The
 * StoreFeatures tests combine both inputs to choose tabs, a navigation key and the expense,
 * customer and payroll rights. effectiveFeatures adjusts the switches before such a question is
 * asked, and storeFeaturesOf builds them from a row.
 */
#include "core/rbac/permissions.h"
#include "core/rbac/store_features.h"

#include <gtest/gtest.h>

namespace tarlex {
namespace permissions_test {
namespace {

QString s(const char* text)
{
    return QString::fromUtf8(text);
}

TEST(Permissions, RoleTable)
{
    struct Case {
        std::optional<QString> role;
        const char* permission;
        bool expected;
    };
    // Unknown input is refused instead of raising an error: no role, an empty or lower-case role
    // and an unlisted permission all give false, the last even for OWNER.
    const Case cases[] = {
        { s("MANAGER"), "report.profit.read", false },
        { s("OWNER"), "report.profit.read", true },
        { s("owner"), "pos.checkout", false },
        { std::nullopt, "pos.checkout", false },
        { s("CASHIER"), "order.void", false },
        { s("CASHIER"), "debt.payment.record", true },
        { s("MANAGER"), "order.void", true },
        { s("OWNER"), "no.such.permission", false },
        { s(""), "pos.checkout", false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.permission);
        EXPECT_EQ(can(c.role, s(c.permission)), c.expected);
    }
    // Only the sizes are pinned for these two roles, so adding or removing a permission means
    // updating the number here.
    EXPECT_EQ(permissionsOf(s("OWNER")).size(), 18u);
    EXPECT_EQ(permissionsOf(s("MANAGER")).size(), 13u);
    EXPECT_EQ(permissionsOf(s("CASHIER")),
        (std::vector<QString> { s("pos.checkout"), s("shift.own.open_close"), s("debt.payment.record") }));
    EXPECT_TRUE(permissionsOf(s("Cashier")).empty());

    // Of the roles tried, MANAGER alone needs the step-up; a missing role doesn't ask for it
    // either.
    EXPECT_TRUE(needsStepUp(s("MANAGER")));
    EXPECT_FALSE(needsStepUp(s("OWNER")));
    EXPECT_FALSE(needsStepUp(s("CASHIER")));
    EXPECT_FALSE(needsStepUp(std::nullopt));
}

TEST(StoreFeatures, AccountsTabs)
{
    using Tabs = std::vector<QString>;
    StoreFeatures defaults;
    StoreFeatures cashierExpenses;
    cashierExpenses.cashierExpensesAllowed = true;
    // Positional flags: customers, expenses, payroll and cashier expenses come first, in that
    // order, followed by credit sales and custom amounts.
    StoreFeatures payrollOnly { false, false, true, false, true, true };

    struct Case {
        const char* name;
        const char* role;
        StoreFeatures features;
        Tabs tabs;
        std::optional<QString> navKey;
    };
    // The navigation key depends on the number of tabs. Two or more give accounts, a single one
    // gives its own name, except that payroll alone becomes staff, and none gives no key.
    const Case cases[] = {
        { "cashier, defaults", "CASHIER", defaults, { s("customers") }, s("customers") },
        { "cashier with expenses", "CASHIER", cashierExpenses, { s("customers"), s("expenses") }, s("accounts") },
        { "owner, payroll only", "OWNER", payrollOnly, { s("payroll") }, s("staff") },
        { "owner, payroll only but not available", "OWNER", effectiveFeatures(payrollOnly, false), {}, std::nullopt },
        { "manager, defaults", "MANAGER", defaults, { s("customers"), s("expenses") }, s("accounts") },
        { "owner, defaults", "OWNER", defaults, { s("customers"), s("expenses"), s("payroll") }, s("accounts") },
        { "manager without customers", "MANAGER", { false, true, true, false, true, true }, { s("expenses") },
            s("expenses") },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(accountsTabs(s(c.role), c.features), c.tabs);
        EXPECT_EQ(accountsNavKey(s(c.role), c.features), c.navKey);
    }
}

TEST(StoreFeatures, Rules)
{
    StoreFeatures off;
    off.expensesEnabled = false;
    // Allows cashier expenses although expenses as a whole are off, to show that the main switch
    // wins, for the owner as well.
    off.cashierExpensesAllowed = true;
    for (const char* role : { "OWNER", "MANAGER", "CASHIER" }) {
        SCOPED_TRACE(role);
        EXPECT_FALSE(canRecordExpense(s(role), off));
        EXPECT_FALSE(canVoidExpense(s(role), off));
        EXPECT_FALSE(canManageExpenseCategories(s(role), off));
    }
    EXPECT_TRUE(canVoidExpense(s("MANAGER")));
    EXPECT_FALSE(canVoidExpense(s("CASHIER")));
    EXPECT_TRUE(canGiveToCustomer(s("MANAGER")));
    EXPECT_FALSE(canGiveToCustomer(s("MANAGER"), { false, true, true, false, true, true }));
    EXPECT_FALSE(canSeePayroll(s("MANAGER")));
    EXPECT_TRUE(canSeePayroll(s("OWNER")));

    // Payroll is already off here, so its being unavailable has nothing left to clear, and the
    // other five flags must come back as they were.
    const StoreFeatures unchanged { true, false, false, true, false, true };
    EXPECT_EQ(effectiveFeatures(unchanged, false), unchanged);
    StoreFeatures on;
    EXPECT_EQ(effectiveFeatures(on, true), on);
    const StoreFeatures dropped = effectiveFeatures(on, false);
    EXPECT_FALSE(dropped.payrollEnabled);
    EXPECT_TRUE(dropped.customersEnabled && dropped.expensesEnabled && dropped.creditSalesEnabled
        && dropped.customAmountEnabled && !dropped.cashierExpensesAllowed);
}

// Stands in for the stores row: the columns under their field names, in another order.
struct FakeStoreRow {
    bool creditSalesEnabled = false;
    bool customersEnabled = false;
    bool payrollEnabled = true;
    bool expensesEnabled = true;
    bool customAmountEnabled = false;
    bool cashierExpensesAllowed = true;
};

TEST(StoreFeatures, FromStoreRow)
{
    // Copying by position would give false, false, true, true, false, true. The expected set
    // differs in the second and last flags, so such a copy fails here.
    const FakeStoreRow row;
    const StoreFeatures features = storeFeaturesOf(row);
    EXPECT_EQ(features, (StoreFeatures { false, true, true, true, false, false }));
    EXPECT_EQ(storeFeaturesOf(&row), features);
    // The cast gives the null pointer a row type to choose the function by. A null row yields the
    // default features, not a crash.
    EXPECT_EQ(storeFeaturesOf(static_cast<const FakeStoreRow*>(nullptr)), StoreFeatures {});
}

} // namespace
} // namespace permissions_test
} // namespace tarlex
