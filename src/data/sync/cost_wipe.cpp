/*
 * Sets the device's cost columns to null and empties its payroll tables when it may no longer hold
 * them, and forgets the pull position when it must fetch everything again. The unsent-payroll
 * check decides inside the wipe's own transaction whether payroll is deleted, so the check and the
 * deletion see the same outbox.
 */
#include "data/sync/cost_wipe.h"

#include "data/db/table_access.h"

namespace tarlex {

namespace {

// One condition serves both the check and the deletion, so the kinds tested are exactly the kinds
// removed.
const QString kPayrollKinds = QStringLiteral("kind IN ('employees', 'employeeAdvances', 'salaryPayouts')");

} // namespace

bool hasUnsentPayroll(AppDatabase& app)
{
    return !app.db()
                .select(QStringLiteral("SELECT 1 FROM outbox WHERE ") + kPayrollKinds
                    + QStringLiteral(" AND rejected_reason IS NULL LIMIT 1"))
                .empty();
}

bool wipeLocalCosts(AppDatabase& app, const std::optional<QString>& profile)
{
    return app.db().transaction([&] {
        Database& db = app.db();
        // A typed null: assigning it sets the column to NULL, whereas a column left unset in a
        // companion is not updated.
        const std::optional<int64_t> none;
        ProductPricesCompanion price;
        price.costMinor = none;
        update(db, app.productPrices(), price);
        OrderItemsCompanion item;
        item.costMinorSnapshot = none;
        update(db, app.orderItems(), item);
        StockLotsCompanion lot;
        lot.costMinor = none;
        update(db, app.stockLots(), lot);
        StockMovementsCompanion movement;
        movement.unitCostMinor = none;
        update(db, app.stockMovements(), movement);
        const bool removePayroll = !hasUnsentPayroll(app);
        if (removePayroll) {
            remove(db, app.salaryPayouts());
            remove(db, app.employeeAdvances());
            remove(db, app.employees());
            // The check above found no unrejected row, so what this still matches are rejected
            // ones.
            remove(db, app.outbox(), kPayrollKinds);
        }
        if (profile) {
            insert(db, app.kvEntries(), KvEntriesCompanion::insert(QStringLiteral("deviceProfile"), *profile),
                InsertMode::insertOrReplace);
        }
        return removePayroll;
    });
}

void resetPullCursor(AppDatabase& app)
{
    app.db().transaction(
        [&] { remove(app.db(), app.kvEntries(), QStringLiteral("key IN ('lastPullSeq', 'refHash')")); });
}

} // namespace tarlex
