/*
 * Maps promotions and their codes to and from JSON records and writes pulled ones into the local
 * tables. The promotion mapping is written out by hand because requiresCode decides how other
 * fields are sent and which product list is read. A pulled promotion goes through lwwWrite and
 * takes its product list along in one transaction. A pulled code is instead merged by column, so
 * that a waiting local deletion survives while the rest comes from the server.
 */
#include "data/sync/promotion_records.h"

#include "data/db/promotion_store.h"
#include "data/db/table_access.h"
#include "data/sync/codec.h"
#include "data/sync/pull_steps.h"

#include <algorithm>

namespace tarlex {

using namespace codec;

namespace {

// Checks the type before reading, since get<bool> throws on anything but a boolean. Null, 1 and
// "true" therefore all count as false.
bool isTrue(const Json& value)
{
    return value.is_boolean() && value.get<bool>();
}

} // namespace

Json promotionToPush(const PromotionRow& row, const std::vector<QString>& productIds)
{
    // Sorted on a copy so that the same products give the same record whatever order the caller
    // lists them in. Duplicates stay.
    std::vector<QString> sorted = productIds;
    std::sort(sorted.begin(), sorted.end());
    Json ids = Json::array();
    for (const QString& id : sorted)
        ids.push_back(jsonOf(id));
    // The object keeps insertion order, so the order of these assignments is the order of the keys
    // in the record.
    Json r = Json::object();
    r["id"] = jsonOf(row.id);
    r["name"] = jsonOf(row.name);
    r["kindKey"] = jsonOf(row.kindKey);
    r["percentBp"] = intOrNullJson(row.percentBp);
    r["amountMinor"] = intOrNullJson(row.amountMinor);
    r["currencyCode"] = jsonOf(row.currencyCode);
    r["startsAt"] = jsonOf(iso(row.startsAt));
    r["endsAt"] = isoOrNull(row.endsAt);
    r["endedAt"] = isoOrNull(row.endedAt);
    r["deletedAt"] = isoOrNull(row.deletedAt);
    r["productIds"] = std::move(ids);
    r["createdByUserId"] = jsonOf(row.createdByUserId);
    r["createdAt"] = jsonOf(iso(row.createdAt));
    r["updatedAt"] = jsonOf(iso(row.updatedAt));
    r["requiresCode"] = row.requiresCode;
    // The keys are written in either case, so the record has the same shape for both sorts of
    // promotion. A row with requiresCode false, target "invoice" and usage limit 5 goes out with
    // "items" and null.
    r["targetKey"] = row.requiresCode ? jsonOf(row.targetKey) : Json("items");
    r["minTotalMinor"] = row.requiresCode ? intOrNullJson(row.minTotalMinor) : Json();
    r["usageLimit"] = row.requiresCode ? intOrNullJson(row.usageLimit) : Json();
    return r;
}

PromotionsCompanion promotionFromPull(const Json& record, const QString& storeId)
{
    const QString id = reqStr(record, "id");
    const std::optional<QString> name = strOrNull(field(record, "name"));
    const QString kindKey = reqStr(record, "kindKey");
    const std::optional<int64_t> percentBp = intOrNull(field(record, "percentBp"));
    const std::optional<int64_t> amountMinor = intOrNull(field(record, "amountMinor"));
    const std::optional<QString> currencyCode = strOrNull(field(record, "currencyCode"));
    const QDateTime startsAt = dateFromJson(field(record, "startsAt"));
    const std::optional<QDateTime> endsAt = dateOrNullFromJson(field(record, "endsAt"));
    const std::optional<QDateTime> endedAt = dateOrNullFromJson(field(record, "endedAt"));
    const std::optional<QString> createdBy = strOrNull(field(record, "createdByUserId"));
    const std::optional<QDateTime> deletedAt = dateOrNullFromJson(field(record, "deletedAt"));
    const int64_t syncSeq = seqFromJson(field(record, "syncSeq"));
    const QDateTime createdAt = dateFromJson(field(record, "createdAt"));
    // Without an update time the creation time stands in, so the companion has a value for both.
    const QDateTime updatedAt = dateOrNullFromJson(field(record, "updatedAt")).value_or(createdAt);
    const bool requiresCode = isTrue(field(record, "requiresCode"));
    const Json& target = field(record, "targetKey");
    // All three conditions must hold, and the type is tested before the text is read. Target
    // "invoice" with requiresCode false is stored as "items", and so is an unknown target.
    const bool invoice = requiresCode && target.is_string() && target.get<std::string>() == "invoice";

    PromotionsCompanion c = PromotionsCompanion::insert(id, storeId, kindKey, startsAt, createdAt, updatedAt);
    // The optional columns are assigned even when they hold nothing, so the companion carries an
    // explicit null instead of an absent column.
    c.name = name;
    c.percentBp = percentBp;
    c.amountMinor = amountMinor;
    c.currencyCode = currencyCode;
    c.endsAt = endsAt;
    c.endedAt = endedAt;
    c.createdByUserId = createdBy;
    c.deletedAt = deletedAt;
    c.syncSeq = syncSeq;
    c.requiresCode = requiresCode;
    c.targetKey = invoice ? QStringLiteral("invoice") : QStringLiteral("items");
    c.minTotalMinor = intOrNull(field(record, "minTotalMinor"));
    c.usageLimit = intOrNull(field(record, "usageLimit"));
    return c;
}

std::vector<QString> promotionProductIdsFromPull(const Json& record)
{
    const Json& list = field(record, isTrue(field(record, "requiresCode")) ? "codeProductIds" : "productIds");
    std::vector<QString> ids;
    // A missing list gives an empty vector, the same result as a list that is really empty.
    if (!list.is_array())
        return ids;
    // Order and duplicates are kept: ["a", 5, "", "a"] gives "a", "a".
    for (const Json& item : list) {
        if (item.is_string() && !item.get<std::string>().empty())
            ids.push_back(QString::fromStdString(item.get<std::string>()));
    }
    return ids;
}

PromotionCodesCompanion promotionCodeFromPull(const Json& record, const QString& storeId)
{
    PromotionCodesCompanion c = promotionCodesFromWire(record, storeId);
    // Replaces what the generated codec read for this column.
    c.singleUse = isTrue(field(record, "singleUse"));
    return c;
}

bool applyPulledPromotion(AppDatabase& app, const PromotionsCompanion& record, const std::vector<QString>& productIds)
{
    // Promotion and product list change together or not at all. When lwwWrite keeps the local row,
    // its product list must stay too, or the two would come from different versions.
    return app.db().transaction([&] {
        const bool written = lwwWrite(app, SyncKind::promotions, record, app.promotions());
        if (written)
            replacePromotionItems(app, record.id.value(), productIds);
        return written;
    });
}

void applyPulledPromotionCode(AppDatabase& app, PromotionCodesCompanion record)
{
    app.db().transaction([&] {
        const std::vector<PromotionCodeRow> local
            = selectRows(app.db(), app.promotionCodes(), QStringLiteral("WHERE id = ?"), { record.id.value() });
        // The local times are kept when the local row is strictly newer and an outbox entry
        // exists, rejected or not. With local 2000 ms, pulled 1000 ms and an entry waiting, the
        // local deletedAt and 2000 ms stay; with equal times, or without an entry, the pulled
        // values win.
        if (!local.empty() && local.front().updatedAt.toMSecsSinceEpoch() > record.updatedAt.value().toMSecsSinceEpoch()
            && outboxEntry(app, wireName(SyncKind::promotionCodes), record.id.value())) {
            record.deletedAt = local.front().deletedAt;
            record.updatedAt = local.front().updatedAt;
        }
        // Runs in both cases, so the remaining columns come from the pulled record even when the
        // local deletion state was kept.
        insert(app.db(), app.promotionCodes(), record, InsertMode::insertOrUpdate);
    });
}

} // namespace tarlex
