/*
 * Writes pulled people, shift and expense records over the local rows. Some go through lwwWrite,
 * some simply replace the row, and the rest first look in the outbox for a local change that the
 * pull would overwrite. Those checks run in the same transaction as the write, so the outbox
 * cannot change in between.
 */
#include "data/sync/pull_steps.h"

#include "data/db/kv_entry.h"
#include "data/sync/kv_keys.h"

#include <QTimeZone>

namespace tarlex {

// The kind is the wire name of a SyncKind, as the callers pass it, not the enum value.
std::optional<OutboxRow> outboxEntry(AppDatabase& app, const QString& kind, const QString& entityId)
{
    const std::vector<OutboxRow> rows
        = selectRows(app.db(), app.outbox(), QStringLiteral("WHERE kind = ? AND entity_id = ?"), { kind, entityId });
    if (rows.empty())
        return std::nullopt;
    return rows.front();
}

std::optional<QDateTime> localUpdatedAt(AppDatabase& app, const TableInfo& table, const QString& id)
{
    // The table name is a schema constant.
    const std::vector<ResultRow> rows = app.db().select(
        QStringLiteral("SELECT updated_at FROM ") + table.tableName() + QStringLiteral(" WHERE id = ?"), { id });
    // A row whose updated_at is null gives the same empty result as a missing row. The emptiness
    // test must come first, as front() needs a row.
    if (rows.empty() || !std::holds_alternative<int64_t>(rows.front().values().at(0)))
        return std::nullopt;
    // The column holds milliseconds since the epoch, read as UTC: 1000 is one second past midnight
    // on 1 January 1970.
    return QDateTime::fromMSecsSinceEpoch(std::get<int64_t>(rows.front().values().at(0)), QTimeZone::utc());
}

bool applyPulledCustomer(AppDatabase& app, const CustomersCompanion& record)
{
    return lwwWrite(app, SyncKind::customers, record, app.customers());
}

bool applyPulledCustomerStatus(AppDatabase& app, const CustomerStatusesCompanion& record)
{
    return lwwWrite(app, SyncKind::customerStatuses, record, app.customerStatuses());
}

// Written without looking at the outbox or at the update time, so the pulled entry replaces a
// local one with the same id.
void applyPulledLedgerEntry(AppDatabase& app, const CustomerLedgerEntriesCompanion& record)
{
    insert(app.db(), app.customerLedgerEntries(), record, InsertMode::insertOrUpdate);
}

void applyPulledShift(AppDatabase& app, const PulledShift& shift)
{
    app.db().transaction([&] {
        const std::optional<OutboxRow> entry = outboxEntry(app, wireName(SyncKind::cashierShifts), shift.id());
        // An entry not yet rejected holds back the whole pulled shift, with its counts and its
        // mark. A rejected one no longer protects the local row, and the server's version is
        // written.
        if (entry && !entry->rejectedReason)
            return;
        // A shift opened here is here before any pull brings it; one that arrives new was opened
        // on another device. Without a terminal only this mark keeps it apart from this device's
        // own shifts of the same member; a closed one needs it no longer.
        const bool known
            = !app.db().select(QStringLiteral("SELECT 1 FROM cashier_shifts WHERE id = ?"), { shift.id() }).empty();
        const bool open = shift.shift.statusKey.present() && shift.shift.statusKey.value() == QLatin1String("open");
        // The column may be absent or present with a null; both mean no terminal. The presence
        // test has to precede value().
        const bool noTerminal = !shift.shift.terminalId.present() || !shift.shift.terminalId.value();
        // A shift that is not open loses the mark, and an open one that is new and has no terminal
        // gets it. An open shift already known keeps whatever it has, so pulling it twice changes
        // nothing.
        if (!open)
            writeKvEntry(app.db(), KvKeys::shiftElsewhere(shift.id()), std::nullopt);
        else if (!known && noTerminal)
            writeKvEntry(app.db(), KvKeys::shiftElsewhere(shift.id()), QStringLiteral("1"));
        // Must come after the lookup for known, which would otherwise find the row written here
        // and never set the mark.
        insert(app.db(), app.cashierShifts(), shift.shift, InsertMode::insertOrUpdate);
        // The old counts go first, so a currency missing from the pull disappears: local EUR and
        // USD with a pulled EUR leave EUR alone.
        remove(app.db(), app.shiftCashCounts(), QStringLiteral("shift_id = ?"), { shift.id() });
        for (const ShiftCashCountsCompanion& count : shift.counts)
            insert(app.db(), app.shiftCashCounts(), count);
    });
}

bool applyPulledEmployee(AppDatabase& app, const EmployeesCompanion& record)
{
    return lwwWrite(app, SyncKind::employees, record, app.employees());
}

void applyPulledAdvance(AppDatabase& app, EmployeeAdvancesCompanion record)
{
    app.db().transaction([&] {
        const std::vector<EmployeeAdvanceRow> local
            = selectRows(app.db(), app.employeeAdvances(), QStringLiteral("WHERE id = ?"), { record.id.value() });
        // Guards a payout link made here that the server does not know yet. If the local row has
        // payout "p1", the pulled one has none and the entry of "p1" is still waiting, "p1" is
        // kept; once that entry is rejected or gone, the pulled value wins. The other columns come
        // from the pull either way.
        if (!local.empty() && local.front().payoutId && local.front().payoutId != record.payoutId.value()) {
            const QString localPayout = *local.front().payoutId;
            const std::optional<OutboxRow> entry = outboxEntry(app, wireName(SyncKind::salaryPayouts), localPayout);
            if (entry && !entry->rejectedReason)
                record.payoutId = std::optional<QString>(localPayout);
        }
        insert(app.db(), app.employeeAdvances(), record, InsertMode::insertOrUpdate);
    });
}

void applyPulledSalaryPayout(AppDatabase& app, const SalaryPayoutsCompanion& record)
{
    insert(app.db(), app.salaryPayouts(), record, InsertMode::insertOrUpdate);
}

bool applyPulledExpenseCategory(AppDatabase& app, const ExpenseCategoriesCompanion& record)
{
    return lwwWrite(app, SyncKind::expenseCategories, record, app.expenseCategories());
}

void applyPulledExpense(AppDatabase& app, ExpensesCompanion record)
{
    app.db().transaction([&] {
        // The void waits under its own kind with the id of the expense. A pulled record that is
        // already voided skips this, so the server's void details stand.
        if (!record.voidedAt.value() && outboxEntry(app, wireName(SyncKind::expenseVoids), record.id.value())) {
            const std::vector<ExpenseRow> local
                = selectRows(app.db(), app.expenses(), QStringLiteral("WHERE id = ?"), { record.id.value() });
            if (!local.empty() && local.front().voidedAt) {
                const ExpenseRow& row = local.front();
                // The void columns and the update time are taken over as one set, because the
                // write below would otherwise put the pulled nulls over a void that has yet to be
                // pushed. Everything else in the record stays as pulled.
                record.voidedAt = row.voidedAt;
                record.voidedByUserId = row.voidedByUserId;
                record.voidReasonKey = row.voidReasonKey;
                record.voidNote = row.voidNote;
                record.updatedAt = row.updatedAt;
            }
        }
        insert(app.db(), app.expenses(), record, InsertMode::insertOrUpdate);
    });
}

} // namespace tarlex
