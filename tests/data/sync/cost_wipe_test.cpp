/*
 * Checks that wiping costs clears cost values from prices, lots, movements and sale lines while
 * the rows themselves stay, and that payroll rows are removed only if no payroll change still
 * waits in the outbox. The fixture seeds a known set of rows, the tests queue outbox entries and
 * call the wipe, and two counting helpers show what is left. Two shorter tests cover the stored
 * device profile and the reset of the pull cursor.
 */
#include "../db_fixtures.h"
#include "../table_fixture.h"
#include "data/sync/cost_wipe.h"

namespace cost_wipe_test {

using namespace tarlex;
using namespace tarlex::testing;

namespace {

class CostWipe : public TableTest {
protected:
    void SetUp() override
    {
        TableTest::SetUp();
        seed();
    }
    // A priced product with a lot and a movement, a sale line, and one employee with an
    // advance and a payout; nothing queued.
    void seed()
    {
        // Runs again before each case, so it has to clear what the last one left. Tables that
        // refer to others come first: advances and payouts before employees, lines before orders.
        // With WHERE 1 SQLite deletes row by row instead of emptying the table in one step. The kv
        // table is not touched.
        for (const char* table : { "outbox", "salary_payouts", "employee_advances", "employees", "order_items",
                 "orders", "stock_movements", "stock_lots", "product_prices", "products" })
            db().execute(QStringLiteral("DELETE FROM ") + QLatin1String(table) + QStringLiteral(" WHERE 1"));
        insertMinimal(db(), QStringLiteral("products"), { { QStringLiteral("id"), QStringLiteral("p1") } });
        insertMinimal(db(), QStringLiteral("product_prices"),
            { { QStringLiteral("product_id"), QStringLiteral("p1") }, { QStringLiteral("sell_minor"), int64_t(1500) },
                { QStringLiteral("cost_minor"), int64_t(900) } });
        insertMinimal(db(), QStringLiteral("stock_lots"),
            { { QStringLiteral("id"), QStringLiteral("l1") }, { QStringLiteral("qty_remaining_milli"), int64_t(1000) },
                { QStringLiteral("cost_minor"), int64_t(800) } });
        insertMinimal(db(), QStringLiteral("stock_movements"),
            { { QStringLiteral("id"), QStringLiteral("m1") }, { QStringLiteral("unit_cost_minor"), int64_t(700) } });
        insertMinimal(db(), QStringLiteral("orders"), { { QStringLiteral("id"), QStringLiteral("o1") } });
        insertMinimal(db(), QStringLiteral("order_items"),
            { { QStringLiteral("id"), QStringLiteral("i1") }, { QStringLiteral("order_id"), QStringLiteral("o1") },
                { QStringLiteral("unit_price_minor"), int64_t(1500) },
                { QStringLiteral("cost_minor_snapshot"), int64_t(900) } });
        insertMinimal(db(), QStringLiteral("employees"), { { QStringLiteral("id"), QStringLiteral("e1") } });
        insertMinimal(db(), QStringLiteral("employee_advances"),
            { { QStringLiteral("id"), QStringLiteral("a1") },
                { QStringLiteral("employee_id"), QStringLiteral("e1") } });
        insertMinimal(db(), QStringLiteral("salary_payouts"),
            { { QStringLiteral("id"), QStringLiteral("sp1") },
                { QStringLiteral("employee_id"), QStringLiteral("e1") } });
    }
    // A rejected entry differs from a waiting one only by having a rejectedReason.
    void queue(const char* kind, const char* id, bool rejected)
    {
        OutboxCompanion row = OutboxCompanion::insert(QString::fromLatin1(kind), QString::fromLatin1(id), at());
        if (rejected)
            row.rejectedReason = std::optional<QString>(QStringLiteral("bad"));
        insert(db(), app().outbox(), row);
    }
    // Gives 3 after seeding: one employee, one advance and one payout.
    int64_t payrollRows()
    {
        return count(QStringLiteral("SELECT (SELECT COUNT(*) FROM employees) + (SELECT COUNT(*) FROM "
                                    "employee_advances) + (SELECT COUNT(*) FROM salary_payouts)"));
    }
    // COUNT on a column skips nulls, so this is 4 after seeding and 0 once the costs are cleared.
    // Deleted rows would give 0 as well, which is why the test also reads prices and quantities
    // back.
    int64_t costsLeft()
    {
        return count(QStringLiteral(
            "SELECT (SELECT COUNT(cost_minor) FROM product_prices) + (SELECT COUNT(cost_minor_snapshot) FROM "
            "order_items) + (SELECT COUNT(cost_minor) FROM stock_lots) + (SELECT COUNT(unit_cost_minor) FROM "
            "stock_movements)"));
    }
};

TEST_F(CostWipe, CostsGoAndPayrollGoesUnlessItWaitsToBePushed)
{
    struct Case {
        const char* name;
        const char* kind; // the payroll outbox row, or none
        bool rejected;
        bool payrollRemoved;
    };
    // A rejected change does not hold payroll back; a waiting one does, whichever payroll table it
    // concerns.
    const Case cases[] = {
        { "no payroll change queued", nullptr, false, true },
        { "only a rejected change", "employeeAdvances", true, true },
        { "a payout waits", "salaryPayouts", false, false },
        { "an employee waits", "employees", false, false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        seed();
        // An entry that has nothing to do with payroll. It must neither block the wipe nor be
        // removed by it.
        queue("customers", "c1", false);
        // No seeded row has the id x1, so the outcome rests on the kind of the entry and not on a
        // matching employee or payout.
        if (c.kind)
            queue(c.kind, "x1", c.rejected);
        // Has to be asked before the wipe, which can remove the outbox rows it looks at.
        EXPECT_EQ(hasUnsentPayroll(app()), !c.payrollRemoved);
        // The result tells whether payroll was removed. Costs are cleared either way, as the next
        // check shows.
        EXPECT_EQ(wipeLocalCosts(app()), c.payrollRemoved);
        EXPECT_EQ(costsLeft(), 0);
        EXPECT_EQ(payrollRows(), c.payrollRemoved ? 0 : 3);
        // The customer entry is the 1. A waiting payroll entry stays and makes it 2, while a
        // rejected one is deleted along with the payroll rows.
        EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM outbox")), c.payrollRemoved || !c.kind ? 1 : 2);
        // Only the cost snapshot changed on the sale.
        EXPECT_EQ(count(QStringLiteral("SELECT unit_price_minor FROM order_items")), 1500);
        EXPECT_EQ(count(QStringLiteral("SELECT sell_minor FROM product_prices")), 1500);
        EXPECT_EQ(count(QStringLiteral("SELECT qty_remaining_milli FROM stock_lots")), 1000);
    }
}

TEST_F(CostWipe, TheProfileIsStoredOnlyWhenGiven)
{
    wipeLocalCosts(app());
    EXPECT_EQ(kvValue(db(), QStringLiteral("deviceProfile")), QStringLiteral("<absent>"));
    wipeLocalCosts(app(), QStringLiteral("terminal"));
    EXPECT_EQ(kvValue(db(), QStringLiteral("deviceProfile")), QStringLiteral("terminal"));
    // A later wipe without a profile must leave the stored one in place and not clear it.
    wipeLocalCosts(app());
    EXPECT_EQ(kvValue(db(), QStringLiteral("deviceProfile")), QStringLiteral("terminal"));
}

TEST_F(CostWipe, ResettingThePullForgetsOnlyTheCursor)
{
    resetPullCursor(app()); // never pulled: nothing to do
    // The cursor consists of two keys, lastPullSeq and refHash, and both must go. storeId is there
    // to show that other kv entries survive.
    for (const char* key : { "lastPullSeq", "refHash", "storeId" })
        insert(db(), app().kvEntries(), KvEntriesCompanion::insert(QString::fromLatin1(key), QStringLiteral("7")));
    resetPullCursor(app());
    EXPECT_EQ(kvValue(db(), QStringLiteral("lastPullSeq")), QStringLiteral("<absent>"));
    EXPECT_EQ(kvValue(db(), QStringLiteral("refHash")), QStringLiteral("<absent>"));
    EXPECT_EQ(kvValue(db(), QStringLiteral("storeId")), QStringLiteral("7"));
}

} // namespace

} // namespace cost_wipe_test
