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
    Json r = Json::object();
    r["id"] = jsonOf(row.id);
    r["name"] = jsonOf(row.name);
    r["phone"] = jsonOf(row.phone);
    r["address"] = jsonOf(row.address);
    r["creditLimitMinor"] = row.creditLimitMinor;
    r["creditLimitCurrency"] = jsonOf(row.creditLimitCurrency);
    r["note"] = jsonOf(row.note);
    if (withStatus)
        r["statusId"] = jsonOf(row.statusId);
    r["deletedAt"] = isoOrNull(row.deletedAt);
    r["createdAt"] = jsonOf(iso(row.createdAt));
    r["updatedAt"] = jsonOf(iso(row.updatedAt));
    return r;
}

CustomersCompanion customerFromPull(const Json& record, const QString& storeId)
{
    const QString id = reqStr(record, "id");
    const QString name = strOr(field(record, "name"), QString());
    const std::optional<QString> phone = strOrNull(field(record, "phone"));
    CustomersCompanion c = CustomersCompanion::insert(
        id, storeId, name, dateFromJson(field(record, "createdAt")), dateFromJson(field(record, "updatedAt")));
    c.phone = phone;
    c.address = strOrNull(field(record, "address"));
    c.creditLimitMinor = intOf(field(record, "creditLimitMinor"), 0);
    c.creditLimitCurrency = strOrNull(field(record, "creditLimitCurrency"));
    c.note = strOrNull(field(record, "note"));
    if (record.is_object() && record.contains("statusId"))
        c.statusId = strOrNull(record.at("statusId"));
    c.searchText = buildCustomerSearch(name, phone);
    c.deletedAt = dateOrNullFromJson(field(record, "deletedAt"));
    c.syncSeq = seqFromJson(field(record, "syncSeq"));
    return c;
}

Json customerStatusToPush(const CustomerStatusRow& row)
{
    Json r = Json::object();
    r["id"] = jsonOf(row.id);
    r["name"] = jsonOf(row.name);
    r["colorKey"] = jsonOf(row.colorKey);
    r["sortOrder"] = row.sortOrder;
    r["isDefault"] = row.isDefault;
    r["archivedAt"] = isoOrNull(row.archivedAt);
    r["createdAt"] = jsonOf(iso(row.createdAt));
    r["updatedAt"] = jsonOf(iso(row.updatedAt));
    return r;
}

CustomerStatusesCompanion customerStatusFromPull(const Json& record, const QString& storeId)
{
    CustomerStatusesCompanion c
        = CustomerStatusesCompanion::insert(reqStr(record, "id"), storeId, strOr(field(record, "name"), QString()),
            dateFromJson(field(record, "createdAt")), dateFromJson(field(record, "updatedAt")));
    c.colorKey = strOr(field(record, "colorKey"), QStringLiteral("grey"));
    c.sortOrder = intOf(field(record, "sortOrder"), 0);
    c.isDefault = boolOf(field(record, "isDefault"), false);
    c.archivedAt = dateOrNullFromJson(field(record, "archivedAt"));
    c.syncSeq = seqFromJson(field(record, "syncSeq"));
    return c;
}

Json ledgerEntryToPush(const LedgerEntryRow& row)
{
    Json r = Json::object();
    r["id"] = jsonOf(row.id);
    r["customerId"] = jsonOf(row.customerId);
    r["typeKey"] = jsonOf(row.typeKey);
    r["currencyCode"] = jsonOf(row.currencyCode);
    r["amountMinor"] = row.amountMinor;
    r["rateMicros"] = bigToJson(row.rateMicros);
    r["methodKey"] = jsonOf(row.methodKey);
    r["refType"] = jsonOf(row.refType);
    r["refId"] = jsonOf(row.refId);
    r["userId"] = jsonOf(row.userId);
    r["note"] = jsonOf(row.note);
    r["createdAt"] = jsonOf(iso(row.createdAt));
    return r;
}

CustomerLedgerEntriesCompanion ledgerEntryFromPull(const Json& record, const QString& storeId)
{
    const QString id = reqStr(record, "id");
    const QString customerId = reqStr(record, "customerId");
    const QString typeKey = reqStr(record, "typeKey");
    const QString currencyCode = reqStr(record, "currencyCode");
    CustomerLedgerEntriesCompanion c = CustomerLedgerEntriesCompanion::insert(id, storeId, customerId, typeKey,
        currencyCode, intOf(field(record, "amountMinor"), 0), dateFromJson(field(record, "createdAt")));
    c.rateMicros = bigFromJson(field(record, "rateMicros"));
    c.methodKey = strOrNull(field(record, "methodKey"));
    c.refType = strOrNull(field(record, "refType"));
    c.refId = strOrNull(field(record, "refId"));
    c.userId = strOrNull(field(record, "userId"));
    c.note = strOrNull(field(record, "note"));
    c.syncSeq = seqFromJson(field(record, "syncSeq"));
    return c;
}

Json shiftToPush(const ShiftRow& row, std::vector<ShiftCountRow> counts)
{
    // By code units, which for currency codes is the order of character codes.
    std::stable_sort(counts.begin(), counts.end(),
        [](const ShiftCountRow& a, const ShiftCountRow& b) { return a.currencyCode < b.currencyCode; });
    Json list = Json::array();
    for (const ShiftCountRow& count : counts) {
        Json o = Json::object();
        o["currencyCode"] = jsonOf(count.currencyCode);
        o["openingMinor"] = count.openingMinor;
        o["expectedMinor"] = count.expectedMinor;
        o["countedMinor"] = count.countedMinor;
        o["varianceMinor"] = count.varianceMinor;
        list.push_back(std::move(o));
    }
    Json r = Json::object();
    r["id"] = jsonOf(row.id);
    r["terminalId"] = jsonOf(row.terminalId);
    r["userId"] = jsonOf(row.userId);
    r["openedAt"] = jsonOf(iso(row.openedAt));
    r["closedAt"] = isoOrNull(row.closedAt);
    r["statusKey"] = jsonOf(row.statusKey);
    r["notes"] = jsonOf(row.notes);
    r["counts"] = std::move(list);
    return r;
}

PulledShift shiftFromPull(const Json& record, const QString& storeId)
{
    const QString id = reqStr(record, "id");
    const QString userId = reqStr(record, "userId");
    PulledShift pulled { CashierShiftsCompanion::insert(id, storeId, userId, dateFromJson(field(record, "openedAt"))),
        {} };
    pulled.shift.terminalId = strOrNull(field(record, "terminalId"));
    pulled.shift.closedAt = dateOrNullFromJson(field(record, "closedAt"));
    pulled.shift.statusKey = strOr(field(record, "statusKey"), QStringLiteral("open"));
    pulled.shift.notes = strOrNull(field(record, "notes"));
    pulled.shift.syncSeq = seqFromJson(field(record, "syncSeq"));
    for (const Json& count : listOfMaps(field(record, "counts"))) {
        ShiftCashCountsCompanion c = ShiftCashCountsCompanion::insert(id, reqStr(count, "currencyCode"));
        c.openingMinor = intOrNull(field(count, "openingMinor")).value_or(0);
        c.expectedMinor = intOrNull(field(count, "expectedMinor")).value_or(0);
        c.countedMinor = intOrNull(field(count, "countedMinor")).value_or(0);
        c.varianceMinor = intOrNull(field(count, "varianceMinor")).value_or(0);
        pulled.counts.push_back(std::move(c));
    }
    return pulled;
}

bool seedDefaultStatusesIfNone(
    AppDatabase& app, OutboxDao& outbox, const QString& locale, const QDateTime& now, const QString& storeId)
{
    return app.db().transaction([&] {
        if (!app.db().select(QStringLiteral("SELECT 1 FROM customer_statuses LIMIT 1")).empty())
            return false;
        for (const StatusSeed& seed : defaultStatusRows(locale)) {
            const QString id = storeId + QStringLiteral("-status-") + seed.key;
            CustomerStatusesCompanion c = CustomerStatusesCompanion::insert(id, storeId, seed.name, now, now);
            c.colorKey = seed.colorKey;
            c.sortOrder = seed.sortOrder;
            c.isDefault = seed.isDefault;
            c.archivedAt = std::optional<QDateTime>();
            insert(app.db(), app.customerStatuses(), c);
            outbox.markDirty(QStringLiteral("customerStatuses"), id, now);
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
