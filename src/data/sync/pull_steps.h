#pragma once

// How pulled people, expense and payroll records are written over the local tables. Each
// step runs in the caller's transaction (the pulled page's) and joins it.

#include "data/db/app_database.h"
#include "data/db/table_access.h"
#include "data/sync/generated/sync_kinds.g.h"
#include "data/sync/people_records.h"

#include <optional>

namespace tarlex {

// The outbox row of an entity, or none.
std::optional<OutboxRow> outboxEntry(AppDatabase& app, const QString& kind, const QString& entityId);

// The updated_at of the row with `id` in `table`, or none when there is no such row.
std::optional<QDateTime> localUpdatedAt(AppDatabase& app, const TableInfo& table, const QString& id);

// Last writer wins: while a local edit of the entity waits in the outbox and is strictly
// newer, the pulled record is dropped (false). Otherwise the record is written; a waiting
// or rejected local row it supersedes leaves the outbox. One in flight stays for its
// acknowledgement and goes again with the pulled version: the older edit it carries may
// still reach the service after the pulled one and win there, and this device would never
// hear of it, since its own changes do not come back to it. Without an outbox row the pulled
// version always wins.
template <class Table>
bool lwwWrite(AppDatabase& app, SyncKind kind, const typename Table::Companion& record, const Table& table)
{
    const QString& id = record.id.value();
    const QDateTime& remote = record.updatedAt.value();
    return app.db().transaction([&] {
        if (const std::optional<OutboxRow> entry = outboxEntry(app, wireName(kind), id)) {
            const std::optional<QDateTime> local = localUpdatedAt(app, table, id);
            if (local && local->toMSecsSinceEpoch() > remote.toMSecsSinceEpoch())
                return false;
            if (!entry->batchId)
                remove(app.db(), app.outbox(), QStringLiteral("id = ?"), { entry->id });
            else {
                OutboxCompanion again;
                again.dirtyAgain = true;
                update(app.db(), app.outbox(), again, QStringLiteral("id = ?"), { entry->id });
            }
        }
        insert(app.db(), table, record, InsertMode::insertOrUpdate);
        return true;
    });
}

bool applyPulledCustomer(AppDatabase& app, const CustomersCompanion& record);
bool applyPulledCustomerStatus(AppDatabase& app, const CustomerStatusesCompanion& record);
// A pulled entry always replaces the local one of the same id.
void applyPulledLedgerEntry(AppDatabase& app, const CustomerLedgerEntriesCompanion& record);
// A local shift still waiting to be pushed (not rejected) is left alone, counts included;
// otherwise the shift and all its counts become the pulled ones.
void applyPulledShift(AppDatabase& app, const PulledShift& shift);

bool applyPulledEmployee(AppDatabase& app, const EmployeesCompanion& record);
// An advance settled by a local payout that still waits to be pushed keeps that link.
void applyPulledAdvance(AppDatabase& app, EmployeeAdvancesCompanion record);
void applyPulledSalaryPayout(AppDatabase& app, const SalaryPayoutsCompanion& record);
bool applyPulledExpenseCategory(AppDatabase& app, const ExpenseCategoriesCompanion& record);
// A local void that still has its outbox row survives a pulled version without a void.
void applyPulledExpense(AppDatabase& app, ExpensesCompanion record);

} // namespace tarlex
