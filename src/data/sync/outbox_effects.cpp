// The effects that an entity's push carries along: the stock movements and debt entries
// written with a sale, a void, a table round or a table settlement. They wait in the outbox
// until their entity has been accepted, are refused with it, and go again when it is retried,
// so that the service never books the stock or the debt of something it refused.

#include "core/json_text.h"
#include "data/db/table_access.h"
#include "data/sync/kv_keys.h"
#include "data/sync/outbox_dao.h"

#include <nlohmann/json.hpp>

namespace tarlex {

namespace {

// The reference type that an entity kind's effects carry, none for a kind without effects.
std::optional<QString> effectRefType(const QString& kind)
{
    if (kind == wireName(SyncKind::orders))
        return QStringLiteral("order");
    if (kind == wireName(SyncKind::voids))
        return QStringLiteral("void");
    if (kind == wireName(SyncKind::tableRounds))
        return QStringLiteral("tableRound");
    if (kind == wireName(SyncKind::tableSettlements))
        return QStringLiteral("order"); // the debt of the settled bill, on the bill's order
    return std::nullopt;
}

} // namespace

// Constant SQL, appended to the claim of a new batch: a movement or debt entry whose entity
// still waits, travels or was refused stays behind. A settlement accepted with a split keeps
// its row (reason "split") but no longer holds the bill's debt back.
const QString OutboxDao::kNotHeldBehindEntity = QStringLiteral(
    " AND NOT (kind = 'stockMovements' AND EXISTS (SELECT 1 FROM stock_movements m JOIN outbox p ON p.entity_id = "
    "m.ref_id AND p.kind = CASE m.ref_type WHEN 'order' THEN 'orders' WHEN 'void' THEN 'voids' WHEN 'tableRound' "
    "THEN 'tableRounds' END WHERE m.id = outbox.entity_id))"
    " AND NOT (kind = 'customerLedgerEntries' AND EXISTS (SELECT 1 FROM customer_ledger_entries l JOIN outbox p ON "
    "p.entity_id = l.ref_id AND p.kind = CASE l.ref_type WHEN 'order' THEN 'orders' WHEN 'void' THEN 'voids' END "
    "WHERE l.id = outbox.entity_id))"
    " AND NOT (kind = 'customerLedgerEntries' AND EXISTS (SELECT 1 FROM customer_ledger_entries l JOIN outbox p ON "
    "p.kind = 'tableSettlements' AND p.rejected_reason IS NOT 'split' JOIN kv k ON k.key = 'sync.tableSettlement.' "
    "|| p.entity_id WHERE l.id = outbox.entity_id AND l.ref_type = 'order' AND CASE WHEN json_valid(k.value) THEN "
    "json_extract(k.value, '$.orderId') END = l.ref_id))");

std::vector<OutboxRow> OutboxDao::effectRowsOf(const OutboxRow& entity)
{
    const std::optional<QString> refType = effectRefType(entity.kind);
    if (!refType)
        return {};
    QString refId = entity.entityId;
    if (entity.kind == wireName(SyncKind::tableSettlements)) {
        const std::vector<KvRow> marker = selectRows(
            m_app.db(), m_app.kvEntries(), QStringLiteral("WHERE key = ?"), { KvKeys::tableSettlement(refId) });
        const nlohmann::ordered_json value
            = (marker.empty() ? std::nullopt : readJsonText(marker.front().value)).value_or(nlohmann::ordered_json());
        const auto order = value.is_object() ? value.find("orderId") : value.end();
        if (!value.is_object() || order == value.end() || !order->is_string())
            return {};
        refId = QString::fromStdString(order->get<std::string>());
    }
    const bool movements = entity.kind != wireName(SyncKind::tableSettlements);
    const bool ledger = entity.kind != wireName(SyncKind::tableRounds);
    return selectRows(m_app.db(), m_app.outbox(),
        QStringLiteral("WHERE batch_id IS NULL AND ((? AND kind = 'stockMovements' AND entity_id IN (SELECT id FROM "
                       "stock_movements WHERE ref_type = ? AND ref_id = ?)) OR (? AND kind = 'customerLedgerEntries' "
                       "AND entity_id IN (SELECT id FROM customer_ledger_entries WHERE ref_type = ? AND ref_id = ?))) "
                       "ORDER BY id"),
        { int64_t(movements), *refType, refId, int64_t(ledger), *refType, refId });
}

bool settleVoidMadeElsewhere(AppDatabase& app, const QString& orderId)
{
    Database& db = app.db();
    return db.transaction([&] {
        const bool queued = !db.select(QStringLiteral("SELECT 1 FROM outbox WHERE kind = 'voids' AND entity_id = ? AND "
                                                      "batch_id IS NULL LIMIT 1"),
                                   { orderId })
                                 .empty();
        if (!queued)
            return false;
        db.execute(
            QStringLiteral("DELETE FROM outbox WHERE batch_id IS NULL AND ((kind = 'stockMovements' AND "
                           "entity_id IN (SELECT id FROM stock_movements WHERE ref_type = 'void' AND ref_id = ?)) "
                           "OR (kind = 'customerLedgerEntries' AND entity_id IN (SELECT id FROM "
                           "customer_ledger_entries WHERE ref_type = 'void' AND ref_id = ?)))"),
            { orderId, orderId });
        remove(db, app.stockMovements(), QStringLiteral("ref_type = 'void' AND ref_id = ? AND push_state = 0"),
            { orderId });
        remove(db, app.outbox(), QStringLiteral("kind = 'voids' AND entity_id = ? AND batch_id IS NULL"), { orderId });
        return true;
    });
}

void OutboxDao::rejectEffects(const OutboxRow& entity, const QString& reason)
{
    for (const OutboxRow& effect : effectRowsOf(entity)) {
        OutboxCompanion c;
        c.lastError = std::optional<QString>(reason);
        c.rejectedReason = std::optional<QString>(reason);
        updateRow(effect.id, c);
    }
}

void OutboxDao::releaseEffects(const OutboxRow& entity)
{
    for (const OutboxRow& effect : effectRowsOf(entity)) {
        if (!effect.rejectedReason)
            continue;
        OutboxCompanion c;
        c.attempts = int64_t(0);
        c.lastError = std::optional<QString>();
        c.rejectedReason = std::optional<QString>();
        updateRow(effect.id, c);
    }
}

} // namespace tarlex
