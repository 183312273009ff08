/*
 * Converts customers and cashier shifts between table rows and JSON records, and sets up the
 * default customer statuses. The generated codecs do the column work; the functions here add what
 * a plain column mapping lacks, such as an optional key, a derived search text or nested count
 * rows.
 */
#include "data/sync/people_records.h"

#include "core/customers/customer_status.h"
#include "core/search_text.h"
#include "data/db/table_access.h"
#include "data/sync/codec.h"
#include "data/sync/outbox_dao.h"

#include <algorithm>

namespace tarlex {

using namespace codec;

Json customerToPush(const CustomerRow& row, bool withStatus)
{
    // The key is erased rather than set to null because the two differ for a reader: a missing key
    // says nothing about the status, a null clears it.
    Json r = customersToWire(row);
    if (!withStatus)
        r.erase("statusId");
    return r;
}

CustomersCompanion customerFromPull(const Json& record, const QString& storeId)
{
    CustomersCompanion c = customersFromWire(record, storeId);
    // The search text is derived here from the name and phone just read, so both must be present
    // in the companion by now.
    c.searchText = buildCustomerSearch(c.name.value(), c.phone.value());
    return c;
}

Json shiftToPush(const ShiftRow& row, std::vector<ShiftCountRow> counts)
{
    // By code units, which for currency codes is the order of character codes.
    std::stable_sort(counts.begin(), counts.end(),
        [](const ShiftCountRow& a, const ShiftCountRow& b) { return a.currencyCode < b.currencyCode; });
    Json list = Json::array();
    for (const ShiftCountRow& count : counts)
        list.push_back(shiftCashCountsToWire(count));
    Json r = cashierShiftsToWire(row);
    // Assigned after the columns are written, so the counts follow them in the ordered object.
    r["counts"] = std::move(list);
    return r;
}

PulledShift shiftFromPull(const Json& record, const QString& storeId)
{
    // The shift is converted first because its id becomes the parent id of the count rows.
    PulledShift pulled { cashierShiftsFromWire(record, storeId), {} };
    for (const Json& count : listOfMaps(field(record, "counts")))
        pulled.counts.push_back(shiftCashCountsFromWire(count, pulled.id()));
    return pulled;
}

bool seedDefaultStatusesIfNone(
    AppDatabase& app, OutboxDao& outbox, const QString& locale, const QDateTime& now, const QString& storeId)
{
    return app.db().transaction([&] {
        // Any row stops the seeding, an archived one included. The check shares a transaction with
        // the inserts and outbox marks, so a failure part way leaves no half-seeded set.
        if (!app.db().select(QStringLiteral("SELECT 1 FROM customer_statuses LIMIT 1")).empty())
            return false;
        for (const StatusSeed& seed : defaultStatusRows(locale)) {
            // The id is built from store and seed key instead of being random, so the same store
            // gets the same ids wherever it is seeded: store "s1" and key "new" give
            // "s1-status-new".
            const QString id = storeId + QStringLiteral("-status-") + seed.key;
            CustomerStatusesCompanion c = CustomerStatusesCompanion::insert(id, storeId, seed.name, now, now);
            c.colorKey = seed.colorKey;
            c.sortOrder = seed.sortOrder;
            c.isDefault = seed.isDefault;
            c.archivedAt = std::optional<QDateTime>();
            insert(app.db(), app.customerStatuses(), c);
            outbox.markDirty(SyncKind::customerStatuses, id, now);
        }
        return true;
    });
}

std::optional<QString> defaultCustomerStatusId(AppDatabase& app)
{
    const std::vector<ResultRow> rows = app.db().select(
        QStringLiteral("SELECT id FROM customer_statuses WHERE is_default = 1 AND archived_at IS NULL LIMIT 1"));
    if (rows.empty())
        return std::nullopt;
    return std::get<QString>(rows.front().values().at(0));
}

} // namespace tarlex
