#pragma once

// Sync records of customers, customer statuses, ledger entries and cashier shifts: the
// writers give a row's record for a push body or the backup (keys in their fixed order,
// null columns as JSON null), the readers give the full column values of a pulled record
// under the page's store id (records never carry a store). Statuses and ledger entries are
// their columns alone: their codecs (customerStatusToPush, ledgerEntryFromPull, ...) are
// generated from the schema.

#include "data/db/app_database.h"
#include "data/sync/generated/wire_codecs.g.h"

#include <nlohmann/json.hpp>

#include <vector>

namespace tarlex {

class OutboxDao;

// A pulled shift: its columns and its per-currency count rows.
struct PulledShift {
    CashierShiftsCompanion shift;
    std::vector<ShiftCashCountsCompanion> counts;
    const QString& id() const { return shift.id.value(); }
};

// "statusId" is left out entirely when `withStatus` is false (the packager's choice while
// no customer status exists at all).
nlohmann::ordered_json customerToPush(const CustomerRow& row, bool withStatus = true);
// A record without "statusId" leaves the stored status alone; "statusId": null clears it.
CustomersCompanion customerFromPull(const nlohmann::ordered_json& record, const QString& storeId);

// The counts are written sorted by currency code, whatever order they come in.
nlohmann::ordered_json shiftToPush(const ShiftRow& row, std::vector<ShiftCountRow> counts);
PulledShift shiftFromPull(const nlohmann::ordered_json& record, const QString& storeId);

// Gives a store without any customer status the three default ones ("<storeId>-status-new"
// the default), each queued for pushing; false when a status existed.
bool seedDefaultStatusesIfNone(
    AppDatabase& app, OutboxDao& outbox, const QString& locale, const QDateTime& now, const QString& storeId);
// The id of a default status that is not archived, or none.
std::optional<QString> defaultCustomerStatusId(AppDatabase& app);

} // namespace tarlex
