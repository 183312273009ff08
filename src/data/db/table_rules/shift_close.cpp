/*
 * Closes a cashier shift and stores the counted cash of each currency. closeShift checks the
 * figures, flips the row from open to closed and only then writes the counts, all in one
 * transaction, so a failed count also leaves the shift open.
 */
#include "data/db/table_rules/shift_close.h"

#include "core/money/checked_math.h"
#include "data/db/generated/shift_tables.g.h"
#include "data/db/table_access.h"

namespace tarlex {

int64_t shiftVariance(int64_t countedMinor, int64_t expectedMinor)
{
    // Expected 10000 and counted 9500 give -500, a shortage.
    return checkedSub(countedMinor, expectedMinor);
}

void writeShiftCloseCounts(Database& db, const QString& shiftId, const std::vector<ShiftCloseCount>& counts)
{
    const ShiftCashCountsTable table;
    db.transaction([&] {
        for (const ShiftCloseCount& count : counts) {
            auto row = ShiftCashCountsCompanion::insert(shiftId, count.currencyCode);
            row.expectedMinor = count.expectedMinor;
            row.countedMinor = count.countedMinor;
            // Recomputed from the two amounts; the variance the caller put into the count is not
            // used.
            row.varianceMinor = shiftVariance(count.countedMinor, count.expectedMinor);
            // The opening amount is absent: a new row takes 0, an existing one keeps its own.
            insert(db, table, row, InsertMode::insertOrUpdate);
        }
    });
}

bool closeShift(Database& db, const QString& shiftId, const QDateTime& closedAt, const std::optional<QString>& notes,
    const std::vector<ShiftCloseCount>& counts)
{
    // Variances first, so that a figure out of range refuses the close before any write.
    for (const ShiftCloseCount& count : counts)
        shiftVariance(count.countedMinor, count.expectedMinor);
    return db.transaction([&] {
        CashierShiftsCompanion change;
        change.closedAt = std::optional<QDateTime>(closedAt);
        change.statusKey = QStringLiteral("closed");
        // Without notes the field stays unset in the change, so notes already stored remain.
        if (notes)
            change.notes = std::optional<QString>(*notes);
        // The status in the condition makes closing a one-time step: a second call matches no row
        // and returns before it could overwrite the counts.
        const int64_t changed = update(db, CashierShiftsTable(), change,
            QStringLiteral("\"id\" = ? AND \"status_key\" = ?"), { shiftId, QStringLiteral("open") });
        if (changed == 0)
            return false;
        writeShiftCloseCounts(db, shiftId, counts);
        return true;
    });
}

} // namespace tarlex
