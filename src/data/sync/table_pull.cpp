#include "data/sync/table_pull.h"

#include "core/errors.h"
#include "core/json_text.h"
#include "data/db/table_access.h"
#include "data/db/table_rules/kitchen_payload.h"
#include "data/sync/codec.h"
#include "data/sync/kv_keys.h"
#include "data/sync/table_records.h"

namespace tarlex {

namespace {

std::set<QString> pendingOf(AppDatabase& app, const QString& kind)
{
    std::set<QString> ids;
    for (const ResultRow& row : app.db().select(
             QStringLiteral("SELECT entity_id FROM outbox WHERE kind = ? AND rejected_reason IS NULL"), { kind }))
        ids.insert(std::get<QString>(row.values().at(0)));
    return ids;
}

QString jsonIdList(const std::vector<QString>& ids)
{
    nlohmann::ordered_json list = nlohmann::ordered_json::array();
    for (const QString& id : ids)
        list.push_back(id.toStdString());
    return QString::fromStdString(list.dump());
}

} // namespace

TablePull TablePull::load(AppDatabase& app)
{
    TablePull guard;
    const std::set<QString> settlements = pendingOf(app, QStringLiteral("tableSettlements"));
    for (const QString& settlementId : settlements) {
        const std::vector<KvRow> markers = selectRows(
            app.db(), app.kvEntries(), QStringLiteral("WHERE key = ?"), { KvKeys::tableSettlement(settlementId) });
        if (markers.empty())
            continue;
        const std::optional<nlohmann::ordered_json> value = readJsonText(markers.front().value);
        if (!value)
            throw FormatException(QStringLiteral("Abrechnungsmarke ist kein JSON: ") + settlementId);
        const nlohmann::ordered_json& orderId = codec::field(*value, "orderId");
        if (orderId.is_string())
            guard.settlingOrderIds.insert(QString::fromStdString(orderId.get<std::string>()));
    }
    guard.pendingRoundIds = pendingOf(app, QStringLiteral("tableRounds"));
    guard.pendingKitchenDoneIds = pendingOf(app, QStringLiteral("kitchenDone"));
    const QString prefix = KvKeys::staleBill(QString());
    for (const KvRow& marker :
        selectRows(app.db(), app.kvEntries(), QStringLiteral("WHERE key LIKE 'sync.staleBill.%'")))
        guard.staleBillIds.insert(marker.key.mid(prefix.size()));
    guard.pendingLineChangeIds = pendingOf(app, QStringLiteral("tableLineChanges"));
    return guard;
}

void TablePull::finish(AppDatabase& app, const std::vector<QString>& pageOrderIds)
{
    remove(app.db(), app.orders(),
        QStringLiteral("payment_status_key = 'open' "
                       "AND NOT EXISTS (SELECT 1 FROM order_items i WHERE i.order_id = orders.id) "
                       "AND NOT EXISTS (SELECT 1 FROM table_rounds r WHERE r.order_id = orders.id) "
                       "AND (sync_seq <> 0 OR id IN (SELECT value FROM json_each(?)))"),
        { jsonIdList(pageOrderIds) });
}

void applyPulledRounds(
    AppDatabase& app, const PulledOrder& order, const std::set<QString>& keptRoundIds, const TablePull& guard)
{
    std::vector<QString> keep(keptRoundIds.begin(), keptRoundIds.end());
    for (const nlohmann::ordered_json& ticket : order.tickets) {
        const nlohmann::ordered_json& idValue = codec::field(ticket, "id");
        if (idValue.is_null())
            continue;
        const QString roundId = codec::textOf(idValue);
        keep.push_back(roundId);
        std::vector<KitchenPayloadLine> lines;
        for (const OrderItemsCompanion& item : order.items) {
            if (item.roundId.value() == roundId)
                lines.push_back(KitchenPayloadLine { item.productNameI18n.value(), item.quantityMilli.value() });
        }
        TableRoundsCompanion round
            = roundFromPull(ticket, order.id(), kitchenPayload(lines), order.order.tableId.value());
        if (!round.printedAt.value() && guard.pendingKitchenDoneIds.count(roundId))
            round.printedAt = decltype(round.printedAt)::absent();
        insert(app.db(), app.tableRounds(), round, InsertMode::insertOrUpdate);
    }
    remove(app.db(), app.tableRounds(), QStringLiteral("order_id = ? AND id NOT IN (SELECT value FROM json_each(?))"),
        { order.id(), jsonIdList(keep) });
}

} // namespace tarlex
