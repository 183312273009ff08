// The acknowledgement of a pushed batch and the repairs that the service's answer asks for.

#include "core/json_text.h"
#include "data/db/kv_entry.h"
#include "data/db/table_access.h"
#include "data/sync/kv_keys.h"
#include "data/sync/order_pull.h"
#include "data/sync/outbox_dao.h"
#include "data/sync/table_bill_totals.h"

#include <nlohmann/json.hpp>

#include <algorithm>

namespace tarlex {

namespace {

using Json = nlohmann::ordered_json;

void ackDeleteKv(AppDatabase& app, const QString& key)
{
    writeKvEntry(app.db(), key, std::nullopt);
}

// By default dump throws on text that is not valid UTF-8. Replacing the bad bytes keeps one odd
// string from rolling back the whole acknowledgement.
void ackWriteKv(AppDatabase& app, const QString& key, const Json& value)
{
    const QString text = QString::fromStdString(value.dump(-1, ' ', false, Json::error_handler_t::replace));
    writeKvEntry(app.db(), key, text);
}

// A marker's JSON object; anything unreadable is an empty object.
Json decodeMap(const std::optional<QString>& text)
{
    if (!text || text->isEmpty())
        return Json::object();
    std::optional<Json> value = readJsonText(*text);
    return value && value->is_object() ? std::move(*value) : Json::object();
}

bool listed(const std::vector<QString>& ids, const QString& id)
{
    return std::find(ids.begin(), ids.end(), id) != ids.end();
}

// The round that a changed line belonged to, taken from the snapshot stored with the change. A
// snapshot that is no object, or whose roundId is absent or not text, gives none. Changes are
// matched to rounds through this value alone, not through the order line.
std::optional<QString> snapshotRound(const TableLineChangeRow& change)
{
    const Json& snapshot = change.itemSnapshot;
    if (!snapshot.is_object())
        return std::nullopt;
    const auto it = snapshot.find("roundId");
    if (it == snapshot.end() || !it->is_string())
        return std::nullopt;
    return QString::fromStdString(it->get<std::string>());
}

// Only the number is set in the companion, so the update leaves the order's other columns as they
// are.
void setInvoiceNumber(AppDatabase& app, const QString& orderId, const QString& invoiceNumber)
{
    OrdersCompanion c;
    c.invoiceNumber = invoiceNumber;
    update(app.db(), app.orders(), c, QStringLiteral("id = ?"), { orderId });
}

} // namespace

// Settles each outbox row of the batch in one transaction, so the rows, their effects and the
// stored push body change together or not at all. A row ends accepted, rejected or released for
// another try, and the summary counts it once under that outcome. A row whose kind or id the
// results do not mention is released, not dropped.
AckSummary OutboxDao::ack(const QString& batchId, const PushResults& results, std::optional<uint64_t> headBefore)
{
    return m_app.db().transaction([&] {
        AckSummary summary;
        std::set<QString> retriedRounds;
        // Rows are handled in the order they were queued, from copies read up front. Handling one
        // may remove another's entry, as when a refused settlement takes its debt entry along.
        const std::vector<OutboxRow> rows
            = selectRows(m_app.db(), m_app.outbox(), QStringLiteral("WHERE batch_id = ? ORDER BY id"), { batchId });
        for (const OutboxRow& row : rows) {
            const auto found = results.find(row.kind);
            const PushKindResult* result = found == results.end() ? nullptr : &found->second;
            const RenamedInvoice* renamed = nullptr;
            const RejectedEntity* refusal = nullptr;
            if (result) {
                for (const RenamedInvoice& r : result->renamed) {
                    if (r.id == row.entityId) {
                        renamed = &r;
                        break;
                    }
                }
                for (const RejectedEntity& r : result->rejected) {
                    if (r.id == row.entityId) {
                        refusal = &r;
                        break;
                    }
                }
            }
            // A duplicate is something the service already has and a renamed order was booked
            // under another number, so both count as accepted. Acceptance is tested first and wins
            // if an id is also listed as rejected.
            const bool accepted = result
                && (listed(result->accepted, row.entityId) || listed(result->duplicates, row.entityId) || renamed);
            if (accepted) {
                // The outbox entry still exists while the effects run; dropIfEmpty and
                // onRoundMerged therefore have to leave this entry out of their own searches.
                onAccepted(row, renamed, *result, headBefore);
                releaseEffects(row);
                const bool split = row.kind == wireName(SyncKind::tableSettlements)
                    && std::any_of(result->split.begin(), result->split.end(),
                        [&](const SplitSettlement& s) { return s.id == row.entityId; });
                // A split settlement is booked, yet its entry stays, marked "split", beside the
                // marker that onSettlementAccepted keeps. This test comes before dirtyAgain, so
                // such an entry is not queued afresh.
                if (split) {
                    OutboxCompanion c;
                    c.batchId = std::optional<QString>();
                    c.lastError = std::optional<QString>(QStringLiteral("split"));
                    c.rejectedReason = std::optional<QString>(QStringLiteral("split"));
                    c.dirtyAgain = false;
                    updateRow(row.id, c);
                } else if (!row.dirtyAgain) {
                    remove(m_app.db(), m_app.outbox(), QStringLiteral("id = ?"), { row.id });
                } else {
                    // The entry was marked dirty again while its batch was under way. It stays,
                    // free of the batch and with its attempts back at 0, since removing it would
                    // lose the later change.
                    OutboxCompanion c;
                    c.batchId = std::optional<QString>();
                    c.attempts = int64_t(0);
                    c.lastError = std::optional<QString>();
                    c.rejectedReason = std::optional<QString>();
                    c.dirtyAgain = false;
                    updateRow(row.id, c);
                }
                ++summary.accepted;
            } else if (refusal && !row.dirtyAgain) {
                OutboxCompanion c;
                c.batchId = std::optional<QString>();
                c.lastError = std::optional<QString>(refusal->reason);
                c.rejectedReason = std::optional<QString>(refusal->reason);
                // The refusal is stored before its effects run. They may delete this very entry,
                // and a line change later in the same batch finds its round refused only if the
                // reason is already in the table.
                updateRow(row.id, c);
                onRejected(row, refusal);
                rejectEffects(row, refusal->reason);
                ++summary.rejected;
            } else {
                // Reached without any answer for the row, or with a refusal of content that has
                // changed since. Attempts go up by one, say from 2 to 3, and a refusal is noted
                // only as the last error, so the newer content still gets its chance.
                OutboxCompanion c;
                c.batchId = std::optional<QString>();
                c.attempts = row.attempts + 1;
                c.lastError = std::optional<QString>(refusal ? refusal->reason : QStringLiteral("no_result"));
                c.rejectedReason = std::optional<QString>();
                c.dirtyAgain = false;
                updateRow(row.id, c);
                if (row.kind == wireName(SyncKind::tableRounds))
                    retriedRounds.insert(row.entityId);
                ++summary.retried;
            }
        }
        // This has to come before the next statement, which deletes the stored body of the same
        // batch.
        if (!retriedRounds.empty())
            rememberRounds(batchId, retriedRounds);
        ackDeleteKv(m_app, KvKeys::pushBody(batchId));
        return summary;
    });
}

// Does the local follow-up for one accepted entry, by kind; a kind not named here needs none. It
// does not settle the entry itself, which ack does afterwards.
void OutboxDao::onAccepted(const OutboxRow& row, const RenamedInvoice* renamed, const PushKindResult& result,
    std::optional<uint64_t> headBefore)
{
    const QString& id = row.entityId;
    const QString& kind = row.kind;
    if (kind == wireName(SyncKind::tableRounds)) {
        ackDeleteKv(m_app, KvKeys::tableRoundBody(id));
        for (const MergedRound& merged : result.merged) {
            if (merged.id == id) {
                onRoundMerged(id, merged);
                break;
            }
        }
    } else if (kind == wireName(SyncKind::tableSettlements)) {
        onSettlementAccepted(id, result);
    } else if (kind == wireName(SyncKind::tableLineChanges)) {
        // If the line's round was refused, the change has no booked round to act on. Its stock
        // movements are then moved to the round instead of being confirmed. The change's own id is
        // passed on because its entry is still in the outbox and would otherwise keep the empty
        // round alive.
        if (const std::optional<QString> round = rejectedRoundOf(id)) {
            lineChangeToRound(id, *round);
            dropIfEmpty(*round, id);
        } else {
            confirmMovements(QStringLiteral("ref_type = 'tableLineChange' AND ref_id = ?"), { id }, headBefore);
        }
    } else if (kind == wireName(SyncKind::stockMovements)) {
        confirmMovements(QStringLiteral("id = ?"), { id }, headBefore);
    } else if (kind == wireName(SyncKind::members)) {
        ackDeleteKv(m_app, KvKeys::memberNew(id));
        // The service knows the member now, so the "new" marker goes in any case. The policy
        // marker stays while the entry has to go out again.
        if (!row.dirtyAgain)
            ackDeleteKv(m_app, KvKeys::memberPolicy(id));
    } else if (kind == wireName(SyncKind::storeCurrencies)) {
        ackDeleteKv(m_app, KvKeys::currencyInUse(id));
    } else if (kind == wireName(SyncKind::store)) {
        if (!row.dirtyAgain)
            ackDeleteKv(m_app, KvKeys::storeFields(id));
    } else if (kind == wireName(SyncKind::orders)) {
        if (renamed)
            setInvoiceNumber(m_app, id, renamed->invoiceNumber);
    }
}

// Accepted movements wait (1) for the next pull of their product, which replaces them by the
// service's count. A product already pulled at a version the service made after it took the
// batch (its answer was lost, a pull came between) counts them already and is not pulled
// again for them: they go now, or the device would count them twice.
void OutboxDao::confirmMovements(
    const QString& where, const std::vector<SqlValue>& args, std::optional<uint64_t> headBefore)
{
    // For example, with a head of 500 before the push, a waiting movement of a product pulled at
    // 510 is deleted, while one of a product at 480 is only marked. Without a known head nothing
    // is deleted.
    if (headBefore) {
        std::vector<SqlValue> counted = args;
        // The column is a signed 64-bit number. A larger head is capped, as a plain cast would
        // turn it negative and make every product look newer. The value goes last because its
        // placeholder follows those of the condition.
        counted.push_back(static_cast<int64_t>(std::min<uint64_t>(*headBefore, INT64_MAX)));
        remove(m_app.db(), m_app.stockMovements(),
            where
                + QStringLiteral(" AND push_state = 0 AND product_id IN (SELECT id FROM products WHERE sync_seq > ?)"),
            counted);
    }
    // Uses the same condition again and so reaches just the movements that the delete left.
    StockMovementsCompanion c;
    c.pushState = int64_t(1);
    update(m_app.db(), m_app.stockMovements(), c, where, args);
}

// Closes the marker of a booked settlement. The marker is the only link from the settlement's id
// to its order, so without a readable orderId the held record and the invoice number are left
// alone.
void OutboxDao::onSettlementAccepted(const QString& settlementId, const PushKindResult& result)
{
    const QString key = KvKeys::tableSettlement(settlementId);
    const std::optional<QString> stored = kvEntryValue(m_app, key);
    Json marker = decodeMap(stored);
    const auto orderId = marker.find("orderId");
    if (orderId != marker.end() && orderId->is_string()) {
        const QString order = QString::fromStdString(orderId->get<std::string>());
        // The service's own version of the bill follows in a pull.
        if (kvEntryValue(m_app, KvKeys::heldOrder(order)))
            ackDeleteKv(m_app, KvKeys::heldOrder(order));
        // Here the renamed entries are looked up by the order's id, not by the settlement's.
        for (const RenamedInvoice& r : result.renamed) {
            if (r.id == order) {
                setInvoiceNumber(m_app, order, r.invoiceNumber);
                break;
            }
        }
    }
    // After a split the marker is kept and gains the new order's id; the return skips the delete
    // below. A marker that was absent or unreadable is written with that id alone.
    for (const SplitSettlement& s : result.split) {
        if (s.id == settlementId) {
            marker["newOrderId"] = s.newOrderId.toStdString();
            ackWriteKv(m_app, key, marker);
            return;
        }
    }
    if (stored)
        ackDeleteKv(m_app, key);
}

// Brings the local bill in line after the service booked a round into an order. If that is the
// bill's own order, only a differing invoice number is taken over. If it is another one, the local
// bill is a leftover and may be removed.
void OutboxDao::onRoundMerged(const QString& roundId, const MergedRound& merged)
{
    const std::vector<TableRoundRow> rounds
        = selectRows(m_app.db(), m_app.tableRounds(), QStringLiteral("WHERE id = ?"), { roundId });
    if (rounds.empty())
        return;
    const std::vector<OrderRow> orders
        = selectRows(m_app.db(), m_app.orders(), QStringLiteral("WHERE id = ?"), { rounds.front().orderId });
    if (orders.empty())
        return;
    const OrderRow& order = orders.front();
    if (order.id == merged.orderId) {
        if (order.invoiceNumber != merged.invoiceNumber)
            setInvoiceNumber(m_app, order.id, merged.invoiceNumber);
        return;
    }
    // A bill that is no longer open stays, even though its round now belongs to another order.
    if (order.paymentStatusKey != QLatin1String("open"))
        return;
    // The local bill was booked into the service's order; it goes unless another of its
    // rounds still has to be sent.
    const std::vector<ResultRow> unsent = m_app.db().select(
        QStringLiteral("SELECT 1 FROM outbox o JOIN table_rounds r ON r.id = o.entity_id WHERE r.order_id = ? AND "
                       "o.kind IN ('tableRounds', 'kitchenDone') AND NOT (o.kind = 'tableRounds' AND o.entity_id = ?) "
                       "LIMIT 1"),
        { order.id, roundId });
    if (unsent.empty())
        remove(m_app.db(), m_app.orders(), QStringLiteral("id = ?"), { order.id });
}

// Undoes locally what the service refused. A null refusal means that the whole batch was turned
// down; there is then no reason, and none of the comparisons with a reason text match.
void OutboxDao::onRejected(const OutboxRow& row, const RejectedEntity* refusal)
{
    const QString& id = row.entityId;
    const QString& kind = row.kind;
    const std::optional<QString> reason = refusal ? std::optional<QString>(refusal->reason) : std::nullopt;
    // With no reason this test holds too, so a round from a refused batch is taken back as well.
    // Only "disabled" leaves the round and its waiting changes as they are.
    if (kind == wireName(SyncKind::tableRounds) && reason != QStringLiteral("disabled"))
        roundNotBooked(id);
    if (kind == wireName(SyncKind::tableLineChanges)) {
        // The line is put back first, then the stock movements booked for the change go, as the
        // reduction they stand for no longer exists.
        undoLineChange(m_app, id, reason);
        remove(m_app.db(), m_app.stockMovements(), QStringLiteral("ref_type = ? AND ref_id = ?"),
            { QStringLiteral("tableLineChange"), id });
    }
    if (kind == wireName(SyncKind::tableSettlements))
        settlementNotBooked(id, reason);
    if (kind == wireName(SyncKind::storeCurrencies)) {
        // The reason can equal "in_use" only when there is a refusal, so reading its counts is
        // sound here. Any other outcome deletes counts left from an earlier refusal, which would
        // no longer be true.
        if (reason == QStringLiteral("in_use") && refusal->inUse) {
            Json counts = Json::object();
            for (const auto& [name, count] : *refusal->inUse)
                counts[name.toStdString()] = count;
            ackWriteKv(m_app, KvKeys::currencyInUse(id), counts);
        } else {
            ackDeleteKv(m_app, KvKeys::currencyInUse(id));
        }
    }
    if (kind == wireName(SyncKind::floorPlan) || kind == wireName(SyncKind::store)
        || kind == wireName(SyncKind::storeCurrencies) || kind == wireName(SyncKind::memberPins)) {
        // The next pull then asks for the reference records in full.
        ackDeleteKv(m_app, QStringLiteral("refHash"));
    }
}

// A bill another device settled first: this device's settlement is void. Its debt entry,
// which never reached the service, goes with it (the refusal stands for both), and the
// service's version of the bill, held back while the settlement waited, is applied now.
void OutboxDao::settlementNotBooked(const QString& settlementId, const std::optional<QString>& reason)
{
    const Json marker = decodeMap(kvEntryValue(m_app, KvKeys::tableSettlement(settlementId)));
    const auto found = marker.find("orderId");
    if (found == marker.end() || !found->is_string())
        return;
    const QString orderId = QString::fromStdString(found->get<std::string>());
    if (reason != QStringLiteral("already_settled"))
        return; // sent again, it may still be booked: the bill stays as it was settled here
    const QString heldKey = KvKeys::heldOrder(orderId);
    const std::optional<QString> held = kvEntryValue(m_app, heldKey);
    // The held record is removed before it is applied. applyPulledOrders stores it anew if the
    // order still counts as settling, and a delete afterwards would lose that copy.
    if (held)
        ackDeleteKv(m_app, heldKey);
    // The join finds only debt entries that still have an outbox entry; one that the service has
    // already acknowledged stays. Entry and ledger row go together, so nothing is sent for a debt
    // that is no longer here.
    for (const ResultRow& row : m_app.db().select(
             QStringLiteral(
                 "SELECT l.id FROM customer_ledger_entries l JOIN outbox o ON o.kind = "
                 "'customerLedgerEntries' AND o.entity_id = l.id WHERE l.ref_type = 'order' AND l.ref_id = ?"),
             { orderId })) {
        const QString entryId = std::get<QString>(row.values().at(0));
        remove(m_app.db(), m_app.outbox(), QStringLiteral("kind = 'customerLedgerEntries' AND entity_id = ?"),
            { entryId });
        remove(m_app.db(), m_app.customerLedgerEntries(), QStringLiteral("id = ?"), { entryId });
    }
    const std::optional<Json> entry = held ? readJsonText(*held) : std::nullopt;
    const std::optional<StoreRow> store = firstStore(m_app);
    // Without a readable held record or a store nothing is applied, and the bill's rows stay as
    // they are.
    if (entry && entry->is_object() && store)
        applyPulledOrders(m_app, m_clock, { *entry }, store->id);
}

// Takes the waiting line changes of a refused round out of the outbox, since the service never had
// the lines they reduce. Only changes outside any batch and not refused are taken. One that is in
// a batch is dealt with when its own answer comes, through rejectedRoundOf.
void OutboxDao::roundNotBooked(const QString& roundId)
{
    ackDeleteKv(m_app, KvKeys::tableRoundBody(roundId));
    const std::vector<OutboxRow> waiting = selectRows(m_app.db(), m_app.outbox(),
        QStringLiteral("WHERE kind = 'tableLineChanges' AND batch_id IS NULL AND rejected_reason IS NULL"));
    const std::vector<QString> changes = changesOfRound(roundId, waiting);
    // A round without such changes ends here and is not checked for being empty.
    if (changes.empty())
        return;
    for (const QString& change : changes) {
        remove(m_app.db(), m_app.outbox(), QStringLiteral("kind = 'tableLineChanges' AND entity_id = ?"), { change });
        lineChangeToRound(change, roundId);
    }
    // The changes' entries were deleted in the loop, so no exception has to be passed.
    dropIfEmpty(roundId);
}

// Narrows the given outbox rows to the changes whose snapshot names this round, ordered by id. A
// change without a round in its snapshot compares unequal to any id and is left out.
std::vector<QString> OutboxDao::changesOfRound(const QString& roundId, const std::vector<OutboxRow>& rows)
{
    std::vector<QString> ids;
    if (rows.empty())
        return ids;
    Json entityIds = Json::array();
    for (const OutboxRow& row : rows)
        entityIds.push_back(row.entityId.toStdString());
    const std::vector<TableLineChangeRow> changes = selectRows(m_app.db(), m_app.tableLineChanges(),
        QStringLiteral("WHERE id IN (SELECT value FROM json_each(?)) ORDER BY id"),
        { QString::fromStdString(entityIds.dump()) });
    for (const TableLineChangeRow& change : changes) {
        if (snapshotRound(change) == roundId)
            ids.push_back(change.id);
    }
    return ids;
}

// Hands the stock movements of a line change over to its round and queues each one under its own
// kind. Later they are confirmed by their own ids, no longer through the change.
void OutboxDao::lineChangeToRound(const QString& lineChangeId, const QString& roundId)
{
    const std::vector<StockMovementRow> movements = selectRows(m_app.db(), m_app.stockMovements(),
        QStringLiteral("WHERE ref_type = 'tableLineChange' AND ref_id = ?"), { lineChangeId });
    for (const StockMovementRow& movement : movements) {
        StockMovementsCompanion c;
        c.refType = std::optional<QString>(QStringLiteral("tableRound"));
        c.refId = std::optional<QString>(roundId);
        update(m_app.db(), m_app.stockMovements(), c, QStringLiteral("id = ?"), { movement.id });
        markDirty(SyncKind::stockMovements, movement.id, movement.createdAt);
    }
}

// Removes a round, with its outbox entry, once nothing refers to it: no order line carries its id
// and no line change in the outbox names it. Changes in a batch or already refused count as well,
// because undoing one may still need the round.
void OutboxDao::dropIfEmpty(const QString& roundId, const std::optional<QString>& except)
{
    if (!m_app.db().select(QStringLiteral("SELECT 1 FROM order_items WHERE round_id = ? LIMIT 1"), { roundId }).empty())
        return;
    std::vector<OutboxRow> changes
        = selectRows(m_app.db(), m_app.outbox(), QStringLiteral("WHERE kind = 'tableLineChanges'"));
    // The caller's own change is ignored. If it is the last one naming an empty round, the round
    // goes; a second change would keep it.
    if (except)
        std::erase_if(changes, [&](const OutboxRow& r) { return r.entityId == *except; });
    if (!changesOfRound(roundId, changes).empty())
        return;
    remove(m_app.db(), m_app.outbox(), QStringLiteral("kind = 'tableRounds' AND entity_id = ?"), { roundId });
    remove(m_app.db(), m_app.tableRounds(), QStringLiteral("id = ?"), { roundId });
}

std::optional<QString> OutboxDao::rejectedRoundOf(const QString& lineChangeId)
{
    const std::vector<TableLineChangeRow> changes
        = selectRows(m_app.db(), m_app.tableLineChanges(), QStringLiteral("WHERE id = ?"), { lineChangeId });
    if (changes.empty())
        return std::nullopt;
    const std::optional<QString> round = snapshotRound(changes.front());
    if (!round)
        return std::nullopt;
    const std::optional<OutboxRow> entry = rowOf(QStringLiteral("tableRounds"), *round);
    // The round counts as refused only if its entry exists, is in no batch and has a reason. No
    // entry, or one still under way, gives none, and the change is then confirmed in the normal
    // manner.
    if (entry && !entry->batchId && entry->rejectedReason)
        return round;
    return std::nullopt;
}

// Used when a batch is refused as a whole, without answers for single entries. Each row is marked
// "invalid" and freed from the batch, and the number returned counts the requeued ones too.
int64_t OutboxDao::rejectBatch(const QString& batchId)
{
    return m_app.db().transaction([&] {
        const std::vector<OutboxRow> rows
            = selectRows(m_app.db(), m_app.outbox(), QStringLiteral("WHERE batch_id = ? ORDER BY id"), { batchId });
        for (const OutboxRow& row : rows) {
            OutboxCompanion c;
            c.batchId = std::optional<QString>();
            c.lastError = std::optional<QString>(QStringLiteral("invalid"));
            // The refused content is already out of date, so the entry is free to go out with the
            // newer one. Attempts start at 0 and nothing is undone; only the last error still says
            // "invalid".
            if (row.dirtyAgain) {
                c.attempts = int64_t(0);
                c.rejectedReason = std::optional<QString>();
                c.dirtyAgain = false;
                updateRow(row.id, c);
            } else {
                c.rejectedReason = std::optional<QString>(QStringLiteral("invalid"));
                // As in ack, the row is updated before the effects, which look up refused rounds
                // in the table and may delete the entry.
                updateRow(row.id, c);
                onRejected(row, nullptr);
                rejectEffects(row, QStringLiteral("invalid"));
            }
        }
        ackDeleteKv(m_app, KvKeys::pushBody(batchId));
        return static_cast<int64_t>(rows.size());
    });
}

} // namespace tarlex
