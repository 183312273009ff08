/*
 * Turns the JSON orders of a pulled page into rows in two passes: the entries are first decoded,
 * then written one at a time under one shared guard that tells which settlements, rounds and line
 * changes of this device still wait. Within an order the row comes first, then its lines, payments
 * and rounds, and last the local reductions, which work on the lines just written. The invoice
 * counter follows when the whole page is through. No transaction is opened here, so after an
 * exception the earlier writes are left to the caller's transaction.
 */
#include "data/sync/order_pull.h"

#include "core/errors.h"
#include "core/sale/merged_void.h"
#include "data/db/kv_entry.h"
#include "data/db/table_access.h"
#include "data/sync/codec.h"
#include "data/sync/kv_keys.h"
#include "data/sync/outbox_dao.h"
#include "data/sync/pull_applier.h"
#include "data/sync/pull_steps.h"
#include "data/sync/table_bill_totals.h"

#include <charconv>

namespace tarlex {

namespace {

// The running number of an invoice number of this device's form, none for any other
// number or a run of digits too long for the counter.
std::optional<int64_t> runningNumber(const QString& invoiceNumber, const QString& head)
{
    if (!invoiceNumber.startsWith(head))
        return std::nullopt;
    std::string digits;
    // Reading stops at the first character that is no digit: with the head "INV-A1-" both
    // "INV-A1-0042" and "INV-A1-0042-2" give 42, while "INV-A1-x" gives none.
    for (qsizetype i = head.size(); i < invoiceNumber.size(); ++i) {
        const QChar c = invoiceNumber.at(i);
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            break;
        digits.push_back(static_cast<char>(c.unicode()));
    }
    if (digits.empty())
        return std::nullopt;
    int64_t value = 0;
    const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    // from_chars reports a value above 9223372036854775807 as out of range. Such a number is
    // passed over, so it cannot push the counter to a wrong value.
    if (ec != std::errc() || end != digits.data() + digits.size())
        return std::nullopt;
    return value;
}

// Puts this device's waiting quantity cuts back on a bill that the pull has just overwritten. It
// reads the lines from the database, so it has to run after they are written.
void reapplyPendingReductions(AppDatabase& app, const Clock& clock, const PulledOrder& order, const TablePull& guard,
    const std::set<QString>& keptRounds)
{
    const std::optional<StoreRow> store = firstStore(app);
    bool reduced = false;
    if (!guard.pendingLineChangeIds.empty()) {
        for (const QString& changeId : guard.pendingLineChangeIds) {
            const std::vector<TableLineChangeRow> changes
                = selectRows(app.db(), app.tableLineChanges(), QStringLiteral("WHERE id = ?"), { changeId });
            if (changes.empty())
                continue;
            const TableLineChangeRow& change = changes.front();
            const std::vector<OrderItemRow> items = selectRows(app.db(), app.orderItems(),
                QStringLiteral("WHERE id = ? AND order_id = ?"), { change.itemId, order.id() });
            // A line that is gone or already at or below the change's quantity is left alone: a
            // pulled 3000 against a change to 2000 is reduced, a pulled 2000 or 1000 is not.
            // Applying the same change twice therefore does no harm.
            if (items.empty() || items.front().quantityMilli <= change.quantityMilli)
                continue;
            reduceBillItem(app, items.front(), change.quantityMilli, store ? store->taxInclusive : false);
            reduced = true;
        }
    }
    // Totals are worked out once, after the last line. Without a reduction the pulled amounts
    // stand, unless kept rounds left lines here that those amounts do not include.
    if (reduced)
        settleBillTotalsAfterChange(app, order.id(), billMoneyOf(store), clock.now().toUTC());
    else if (!keptRounds.empty())
        recomputeOpenBill(app, order.id(), billMoneyOf(store));
}

} // namespace

void applyPulledOrder(AppDatabase& app, const Clock& clock, const PulledOrder& pulled, TablePull& guard)
{
    const QString& id = pulled.id();
    // The marker goes before the settling check, so it is cleared for a held bill too. erase gives
    // 0 for an id that is not in the set, which spares the write.
    if (guard.staleBillIds.erase(id))
        writeKvEntry(app.db(), KvKeys::staleBill(id), std::nullopt);
    // The bill was settled here; until the settlement is acknowledged the local one stands.
    if (guard.settlingOrderIds.count(id))
        return;

    OrdersCompanion values = pulled.order;
    const bool open = values.paymentStatusKey.value() == QLatin1String("open");
    const std::vector<OrderRow> local = selectRows(app.db(), app.orders(), QStringLiteral("WHERE id = ?"), { id });
    // A local void is carried into the pulled values when the record has none and is not open. The
    // exception is a merged void with no entry in the outbox: there the pulled empty void goes
    // through and the order counts again.
    if (!local.empty() && local.front().voidedAt && !values.voidedAt.value() && !open) {
        const OrderRow& row = local.front();
        const bool unpushedMergedVoid
            = isMergedVoid(row.voidReason, row.totalMinor) && !outboxEntry(app, wireName(SyncKind::voids), id);
        if (!unpushedMergedVoid) {
            values.voidedAt = row.voidedAt;
            values.voidedByUserId = row.voidedByUserId;
            values.voidReason = row.voidReason;
            values.stepUpByUserId = row.stepUpByUserId;
        }
    }
    insert(app.db(), app.orders(), values, InsertMode::insertOrUpdate);
    // The values may hold a pulled void or the local one carried over above; this step runs for
    // both.
    if (values.voidedAt.value())
        settleVoidMadeElsewhere(app, id);

    std::set<QString> kept;
    for (const TableRoundRow& round :
        selectRows(app.db(), app.tableRounds(), QStringLiteral("WHERE order_id = ?"), { id })) {
        if (guard.pendingRoundIds.count(round.id))
            kept.insert(round.id);
    }
    nlohmann::ordered_json keptList = nlohmann::ordered_json::array();
    for (const QString& roundId : kept)
        keptList.push_back(roundId.toStdString());
    // The ids travel as one JSON text. With nothing kept it is "[]", NOT IN holds for every row
    // and all lines go. Lines without a round need their own test, because NULL NOT IN a filled
    // list is not true in SQL and they would stay.
    remove(app.db(), app.orderItems(),
        QStringLiteral("order_id = ? AND (round_id IS NULL OR round_id NOT IN (SELECT value FROM json_each(?)))"),
        { id, QString::fromStdString(keptList.dump()) });
    for (const OrderItemsCompanion& item : pulled.items)
        insert(app.db(), app.orderItems(), item, InsertMode::insertOrUpdate);
    remove(app.db(), app.orderPayments(), QStringLiteral("order_id = ?"), { id });
    // A payment the service moved here from another order (a split bill) may still stand under
    // that order when this one comes first in the page: it moves with the pulled record.
    for (const OrderPaymentsCompanion& payment : pulled.payments)
        insert(app.db(), app.orderPayments(), payment, InsertMode::insertOrUpdate);
    applyPulledRounds(app, pulled, kept, guard);

    // Only an open bill takes the reductions; any other keeps the lines and amounts as pulled.
    if (open)
        reapplyPendingReductions(app, clock, pulled, guard, kept);
}

void bumpInvoiceCounter(AppDatabase& app, const std::vector<PulledOrder>& orders)
{
    if (orders.empty())
        return;
    const QString deviceCode = kvEntryValue(app, QStringLiteral("deviceCode")).value_or(QString()).trimmed();
    const std::optional<StoreRow> store = firstStore(app);
    if (deviceCode.isEmpty() || !store)
        return;
    // Compared as plain text: the prefix and the code are the store's and the device's own
    // words, never a pattern.
    const QString head = store->invoicePrefix + QLatin1Char('-') + deviceCode + QLatin1Char('-');
    bool numeric = false;
    const int64_t stored
        = kvEntryValue(app, QStringLiteral("invoiceSeq")).value_or(QString()).trimmed().toLongLong(&numeric);
    // A counter that is absent or no number counts as 0, so any positive pulled number replaces
    // it.
    const int64_t counter = numeric ? stored : 0;
    std::optional<int64_t> highest;
    for (const PulledOrder& order : orders) {
        const std::optional<int64_t> number = runningNumber(order.order.invoiceNumber.value(), head);
        if (number && (!highest || *number > *highest))
            highest = number;
    }
    // With 57 stored, pulled numbers 42 and 60 give 60, while 42 alone writes nothing.
    if (highest && *highest > counter) {
        writeKvEntry(app.db(), QStringLiteral("invoiceSeq"), QString::number(*highest));
    }
}

int64_t applyPulledOrders(
    AppDatabase& app, const Clock& clock, const std::vector<nlohmann::ordered_json>& entries, const QString& storeId)
{
    const QString kind = wireName(SyncKind::orders);
    auto idOf = [](const nlohmann::ordered_json& entry) {
        const nlohmann::ordered_json& id = codec::field(entry, "id");
        return id.is_null() ? QString() : codec::textOf(id);
    };
    std::vector<PulledOrder> orders;
    for (const nlohmann::ordered_json& entry : entries) {
        try {
            orders.push_back(orderFromPull(entry, storeId));
        } catch (const TarlexError& e) {
            throw PullRecordError(kind, idOf(entry), e.message());
        } catch (const std::exception& e) {
            throw PullRecordError(kind, idOf(entry), QString::fromUtf8(e.what()));
        }
    }
    if (!orders.empty()) {
        TablePull guard = [&] {
            try {
                return TablePull::load(app);
            } catch (const TarlexError& e) {
                // Loading the guard concerns no single record, so the error carries an empty id.
                throw PullRecordError(kind, QString(), e.message());
            }
        }();
        std::vector<QString> ids;
        for (std::size_t i = 0; i < orders.size(); ++i) {
            const PulledOrder& order = orders[i];
            // The raw entry is kept before applyPulledOrder returns early for this bill; a
            // settlement refused later is undone from it. Index i fits both lists because each
            // entry gave exactly one order.
            if (guard.settlingOrderIds.count(order.id()))
                writeKvEntry(app.db(), KvKeys::heldOrder(order.id()),
                    QString::fromStdString(
                        entries[i].dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace)));
            ids.push_back(order.id());
            try {
                applyPulledOrder(app, clock, order, guard);
            } catch (const TarlexError& e) {
                throw PullRecordError(kind, order.id(), e.message());
            } catch (const std::exception& e) {
                throw PullRecordError(kind, order.id(), QString::fromUtf8(e.what()));
            }
        }
        TablePull::finish(app, ids);
    }
    bumpInvoiceCounter(app, orders);
    return static_cast<int64_t>(orders.size());
}

} // namespace tarlex
