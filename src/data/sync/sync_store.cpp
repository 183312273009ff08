#include "data/sync/sync_store.h"

#include "core/catalog/units.h"
#include "core/errors.h"
#include "core/json_text.h"
#include "data/db/promotion_store.h"
#include "data/db/table_access.h"
#include "data/sync/back_office_records.h"
#include "data/sync/catalog_records.h"
#include "data/sync/codec.h"
#include "data/sync/floor_plan_records.h"
#include "data/sync/kv_keys.h"
#include "data/sync/order_records.h"
#include "data/sync/outbox_kinds.h"
#include "data/sync/people_records.h"
#include "data/sync/promotion_records.h"
#include "data/sync/push_records.h"
#include "data/sync/reference_records.h"
#include "data/sync/store_fields.h"
#include "data/sync/table_records.h"

#include <QSet>

#include <map>

namespace tarlex {

namespace {

using Json = nlohmann::ordered_json;

QString idList(const std::vector<QString>& ids)
{
    Json list = Json::array();
    for (const QString& id : ids)
        list.push_back(id.toStdString());
    return QString::fromStdString(list.dump());
}

const QString kInIds = QStringLiteral("IN (SELECT value FROM json_each(?))");

std::optional<QString> storeKv(AppDatabase& app, const QString& key)
{
    const std::vector<KvRow> rows = selectRows(app.db(), app.kvEntries(), QStringLiteral("WHERE key = ?"), { key });
    if (rows.empty())
        return std::nullopt;
    return rows.front().value;
}

// Records of `rows` in the order of `ids`; an id without a row, or whose row `build` turns
// down, has none.
template <class Row, class Key, class Build>
std::vector<std::pair<QString, Json>> inIdOrder(
    const std::vector<QString>& ids, const std::vector<Row>& rows, Key key, Build build)
{
    std::map<QString, const Row*> byId;
    for (const Row& row : rows)
        byId.emplace(key(row), &row);
    std::vector<std::pair<QString, Json>> records;
    for (const QString& id : ids) {
        const auto it = byId.find(id);
        if (it == byId.end())
            continue;
        std::optional<Json> record = build(*it->second);
        if (record)
            records.emplace_back(id, std::move(*record));
    }
    return records;
}

template <class Table>
std::vector<typename Table::Row> rowsIn(
    AppDatabase& app, const Table& table, const char* column, const std::vector<QString>& ids, const QString& more = {})
{
    return selectRows(app.db(), table,
        QStringLiteral("WHERE ") + QLatin1String(column) + QLatin1Char(' ') + kInIds + more, { idList(ids) });
}

auto byRowId = [](const auto& row) { return row.id; };

} // namespace

SyncStore::SyncStore(AppDatabase& database, OutboxDao& outbox, const Clock& clock)
    : m_app(database)
    , m_outbox(outbox)
    , m_clock(clock)
{
}

bool SyncStore::actorBound(const QString& kind)
{
    static const QSet<QString> kinds = { QStringLiteral("store"), QStringLiteral("storeCurrencies"),
        QStringLiteral("members"), QStringLiteral("categories"), QStringLiteral("brands"), QStringLiteral("products"),
        QStringLiteral("customers"), QStringLiteral("exchangeRates"), QStringLiteral("memberPins"),
        QStringLiteral("stockLots"), QStringLiteral("floorPlan"), QStringLiteral("kitchenDone"),
        QStringLiteral("reservations"), QStringLiteral("employees"), QStringLiteral("employeeAdvances"),
        QStringLiteral("salaryPayouts"), QStringLiteral("expenseCategories"), QStringLiteral("expenses"),
        QStringLiteral("expenseVoids"), QStringLiteral("promotions"), QStringLiteral("promotionCodes"),
        QStringLiteral("customerStatuses"), QStringLiteral("storeUnits") };
    return kinds.contains(kind);
}

std::optional<PushPackage> SyncStore::nextPush(const std::optional<QString>& fallbackActor, int limit)
{
    return m_app.db().transaction([&]() -> std::optional<PushPackage> {
        const std::optional<OutboxBatch> batch = m_outbox.pendingForBatch(limit);
        if (!batch)
            return std::nullopt;
        const std::optional<QString> actor = batch->actorUserId ? batch->actorUserId : fallbackActor;
        const bool needsActor = !actor && std::any_of(batch->rows.begin(), batch->rows.end(), [](const OutboxRow& r) {
            return actorBound(r.kind);
        });

        if (std::optional<Json> frozen = readFrozen(batch->batchId)) {
            if (needsActor)
                return std::nullopt; // stays in flight until a member unlocks
            if (!frozen->contains("actorUserId") && actor) {
                (*frozen)["actorUserId"] = actor->toStdString();
                freeze(batch->batchId, *frozen);
            }
            return PushPackage { batch->batchId, std::move(*frozen), static_cast<int64_t>(batch->rows.size()) };
        }

        if (needsActor) {
            m_outbox.releaseBatch(batch->batchId);
            return std::nullopt;
        }
        Json body = Json::object();
        body["batchId"] = batch->batchId.toStdString();
        if (actor)
            body["actorUserId"] = actor->toStdString();
        const auto groups = batch->idsByKind();
        int64_t removed = 0;
        for (const QString& kind : outboxKinds()) {
            const auto group
                = std::find_if(groups.begin(), groups.end(), [&](const auto& g) { return g.first == kind; });
            if (group == groups.end())
                continue;
            const Records records = load(kind, group->second);
            Json list = Json::array();
            std::set<QString> withRecord;
            for (const auto& [id, record] : records) {
                list.push_back(record);
                withRecord.insert(id);
            }
            body[kind.toStdString()] = std::move(list);
            std::vector<QString> gone;
            for (const QString& id : group->second) {
                if (!withRecord.count(id))
                    gone.push_back(id);
            }
            if (!gone.empty()) {
                // Gone, or not pushable as they stand: they leave the queue.
                removed += remove(m_app.db(), m_app.outbox(),
                    QStringLiteral("batch_id = ? AND kind = ? AND entity_id ") + kInIds,
                    { batch->batchId, kind, idList(gone) });
            }
        }
        freeze(batch->batchId, body);
        return PushPackage { batch->batchId, std::move(body), static_cast<int64_t>(batch->rows.size()) - removed };
    });
}

std::optional<Json> SyncStore::readFrozen(const QString& batchId)
{
    const std::optional<QString> text = storeKv(m_app, KvKeys::pushBody(batchId));
    if (!text)
        return std::nullopt;
    std::optional<Json> body = readJsonText(*text);
    if (!body || !body->is_object())
        return std::nullopt;
    return body;
}

void SyncStore::freeze(const QString& batchId, const Json& body)
{
    const QString text = QString::fromStdString(body.dump(-1, ' ', false, Json::error_handler_t::replace));
    insert(m_app.db(), m_app.kvEntries(), KvEntriesCompanion::insert(KvKeys::pushBody(batchId), text),
        InsertMode::insertOrUpdate);
}

SyncStore::Records SyncStore::load(const QString& kind, const std::vector<QString>& ids)
{
    AppDatabase& app = m_app;
    if (kind == QLatin1String("store")) {
        return inIdOrder(ids, rowsIn(app, app.stores(), "id", ids), byRowId, [&](const StoreRow& r) {
            return std::optional<Json>(storeToPush(r, decodeStoreFields(storeKv(app, KvKeys::storeFields(r.id)))));
        });
    }
    if (kind == QLatin1String("storeCurrencies")) {
        const std::vector<StoreRow> stores = selectRows(app.db(), app.stores(), QStringLiteral("LIMIT 1"));
        if (stores.empty())
            return {};
        const StoreRow& store = stores.front();
        const std::vector<StoreCurrencyRow> rows = selectRows(app.db(), app.storeCurrencies(),
            QStringLiteral("WHERE store_id = ? AND currency_code ") + kInIds
                + QStringLiteral(" AND is_primary = 0 AND currency_code <> ?"),
            { store.id, idList(ids), store.primaryCurrencyCode });
        const QDateTime now = m_clock.now();
        return inIdOrder(
            ids, rows, [](const StoreCurrencyRow& r) { return r.currencyCode; },
            [&](const StoreCurrencyRow& r) { return std::optional<Json>(storeCurrencyToPush(r, now)); });
    }
    if (kind == QLatin1String("members")) {
        std::vector<QString> keys;
        for (const QString& id : ids) {
            keys.push_back(KvKeys::memberNew(id));
            keys.push_back(KvKeys::memberPolicy(id));
        }
        std::set<QString> marked;
        for (const KvRow& row : rowsIn(app, app.kvEntries(), "key", keys))
            marked.insert(row.key);
        return inIdOrder(
            ids, rowsIn(app, app.members(), "user_id", ids), [](const MemberRow& r) { return r.userId; },
            [&](const MemberRow& r) -> std::optional<Json> {
                const bool isNew = marked.count(KvKeys::memberNew(r.userId)) > 0;
                // A member made here goes out with its PIN, so one with neither a PIN nor
                // the choice to work without one waits.
                if (isNew && !r.pinHash && !r.withoutPin)
                    return std::nullopt;
                return memberToPush(r, isNew, marked.count(KvKeys::memberPolicy(r.userId)) > 0);
            });
    }
    if (kind == QLatin1String("floorPlan")) {
        // Areas first, then tables, then fixtures: an element's area goes out before it.
        Records records = inIdOrder(ids, rowsIn(app, app.serviceAreas(), "id", ids), byRowId,
            [](const ServiceAreaRow& r) { return std::optional<Json>(floorAreaToPush(r)); });
        for (auto& record : inIdOrder(ids, rowsIn(app, app.restaurantTables(), "id", ids), byRowId,
                 [](const RestaurantTableRow& r) { return std::optional<Json>(floorTableToPush(r)); }))
            records.push_back(std::move(record));
        for (auto& record : inIdOrder(ids, rowsIn(app, app.areaFixtures(), "id", ids), byRowId,
                 [](const AreaFixtureRow& r) { return std::optional<Json>(floorFixtureToPush(r)); }))
            records.push_back(std::move(record));
        return records;
    }
    if (kind == QLatin1String("categories")) {
        return inIdOrder(ids, rowsIn(app, app.categories(), "id", ids), byRowId,
            [](const CategoryRow& r) { return std::optional<Json>(categoryToPush(r)); });
    }
    if (kind == QLatin1String("brands")) {
        return inIdOrder(ids, rowsIn(app, app.brands(), "id", ids), byRowId,
            [](const BrandRow& r) { return std::optional<Json>(brandToPush(r)); });
    }
    if (kind == QLatin1String("storeUnits")) {
        return inIdOrder(ids, rowsIn(app, app.storeUnits(), "id", ids), byRowId,
            [](const StoreUnitRow& r) { return std::optional<Json>(storeUnitToPush(r)); });
    }
    if (kind == QLatin1String("products"))
        return loadProducts(ids);
    if (kind == QLatin1String("promotions")) {
        return inIdOrder(ids, rowsIn(app, app.promotions(), "id", ids), byRowId, [&](const PromotionRow& r) {
            return std::optional<Json>(promotionToPush(r, promotionProductIds(app, r.id)));
        });
    }
    if (kind == QLatin1String("promotionCodes")) {
        return inIdOrder(ids, rowsIn(app, app.promotionCodes(), "id", ids), byRowId,
            [](const PromotionCodeRow& r) { return std::optional<Json>(promotionCodeToPush(r)); });
    }
    if (kind == QLatin1String("customerStatuses")) {
        return inIdOrder(ids, rowsIn(app, app.customerStatuses(), "id", ids), byRowId,
            [](const CustomerStatusRow& r) { return std::optional<Json>(customerStatusToPush(r)); });
    }
    if (kind == QLatin1String("customers")) {
        const bool withStatus = !app.db().select(QStringLiteral("SELECT 1 FROM customer_statuses LIMIT 1")).empty();
        return inIdOrder(ids, rowsIn(app, app.customers(), "id", ids), byRowId,
            [&](const CustomerRow& r) { return std::optional<Json>(customerToPush(r, withStatus)); });
    }
    if (kind == QLatin1String("exchangeRates")) {
        return inIdOrder(ids, rowsIn(app, app.exchangeRates(), "id", ids), byRowId,
            [](const ExchangeRateRow& r) { return std::optional<Json>(exchangeRateToPush(r)); });
    }
    if (kind == QLatin1String("memberPins")) {
        return inIdOrder(
            ids, rowsIn(app, app.members(), "user_id", ids), [](const MemberRow& r) { return r.userId; },
            [](const MemberRow& r) -> std::optional<Json> {
                if (!r.pinHash && !r.withoutPin)
                    return std::nullopt;
                return memberPinToPush(r);
            });
    }
    if (kind == QLatin1String("cashierShifts")) {
        std::map<QString, std::vector<ShiftCountRow>> counts;
        for (ShiftCountRow& count : rowsIn(app, app.shiftCashCounts(), "shift_id", ids))
            counts[count.shiftId].push_back(std::move(count));
        return inIdOrder(ids, rowsIn(app, app.cashierShifts(), "id", ids), byRowId,
            [&](const ShiftRow& r) { return std::optional<Json>(shiftToPush(r, counts[r.id])); });
    }
    if (kind == QLatin1String("orders")) {
        std::map<QString, std::vector<OrderItemRow>> items;
        for (OrderItemRow& item : rowsIn(app, app.orderItems(), "order_id", ids))
            items[item.orderId].push_back(std::move(item));
        std::map<QString, std::vector<OrderPaymentRow>> payments;
        for (OrderPaymentRow& payment : paymentsInBookingOrder(app, ids))
            payments[payment.orderId].push_back(std::move(payment));
        return inIdOrder(ids, rowsIn(app, app.orders(), "id", ids), byRowId,
            [&](const OrderRow& r) { return std::optional<Json>(orderToPush(r, items[r.id], payments[r.id])); });
    }
    if (kind == QLatin1String("tableRounds") || kind == QLatin1String("tableSettlements"))
        return loadTables(kind, ids);
    if (kind == QLatin1String("tableLineChanges")) {
        return inIdOrder(ids, rowsIn(app, app.tableLineChanges(), "id", ids), byRowId,
            [](const TableLineChangeRow& r) { return std::optional<Json>(tableLineChangeToPush(r)); });
    }
    if (kind == QLatin1String("kitchenDone")) {
        return inIdOrder(ids, rowsIn(app, app.tableRounds(), "id", ids, QStringLiteral(" AND printed_at IS NOT NULL")),
            byRowId, [](const TableRoundRow& r) { return std::optional<Json>(kitchenDoneToPush(r)); });
    }
    if (kind == QLatin1String("voids")) {
        return inIdOrder(
            ids, rowsIn(app, app.orderVoids(), "order_id", ids), [](const OrderVoidRow& r) { return r.orderId; },
            [](const OrderVoidRow& r) { return std::optional<Json>(voidToPush(r)); });
    }
    if (kind == QLatin1String("customerLedgerEntries")) {
        return inIdOrder(ids, rowsIn(app, app.customerLedgerEntries(), "id", ids), byRowId,
            [](const LedgerEntryRow& r) { return std::optional<Json>(ledgerEntryToPush(r)); });
    }
    if (kind == QLatin1String("reservations")) {
        return inIdOrder(ids, rowsIn(app, app.reservations(), "id", ids), byRowId,
            [](const ReservationRow& r) { return std::optional<Json>(reservationToPush(r)); });
    }
    if (kind == QLatin1String("stockLots")) {
        return inIdOrder(ids, rowsIn(app, app.stockLots(), "id", ids), byRowId,
            [](const StockLotRow& r) { return std::optional<Json>(stockLotToPush(r)); });
    }
    if (kind == QLatin1String("stockMovements")) {
        return inIdOrder(ids, rowsIn(app, app.stockMovements(), "id", ids), byRowId,
            [](const StockMovementRow& r) { return std::optional<Json>(stockMovementToPush(r)); });
    }
    if (kind == QLatin1String("employees")) {
        return inIdOrder(ids, rowsIn(app, app.employees(), "id", ids), byRowId,
            [](const EmployeeRow& r) { return std::optional<Json>(employeeToPush(r)); });
    }
    if (kind == QLatin1String("employeeAdvances")) {
        return inIdOrder(ids, rowsIn(app, app.employeeAdvances(), "id", ids), byRowId,
            [](const EmployeeAdvanceRow& r) { return std::optional<Json>(employeeAdvanceToPush(r)); });
    }
    if (kind == QLatin1String("salaryPayouts")) {
        std::map<QString, std::vector<QString>> advances;
        for (const EmployeeAdvanceRow& advance :
            rowsIn(app, app.employeeAdvances(), "payout_id", ids, QStringLiteral(" ORDER BY created_at, id")))
            advances[*advance.payoutId].push_back(advance.id);
        return inIdOrder(ids, rowsIn(app, app.salaryPayouts(), "id", ids), byRowId,
            [&](const SalaryPayoutRow& r) { return std::optional<Json>(salaryPayoutToPush(r, advances[r.id])); });
    }
    if (kind == QLatin1String("expenseCategories")) {
        return inIdOrder(ids, rowsIn(app, app.expenseCategories(), "id", ids), byRowId,
            [](const ExpenseCategoryRow& r) { return std::optional<Json>(expenseCategoryToPush(r)); });
    }
    if (kind == QLatin1String("expenses")) {
        return inIdOrder(ids, rowsIn(app, app.expenses(), "id", ids), byRowId,
            [](const ExpenseRow& r) { return std::optional<Json>(expenseToPush(r)); });
    }
    if (kind == QLatin1String("expenseVoids")) {
        return inIdOrder(ids, rowsIn(app, app.expenses(), "id", ids, QStringLiteral(" AND voided_at IS NOT NULL")),
            byRowId, [](const ExpenseRow& r) { return std::optional<Json>(expenseVoidToPush(r)); });
    }
    // A kind whose records cannot be built here yet must not lose its rows: the whole
    // packaging rolls back and the rows wait.
    throw StateError(QStringLiteral("Kein Push-Satz für die Art ") + kind);
}

SyncStore::Records SyncStore::loadProducts(const std::vector<QString>& ids)
{
    AppDatabase& app = m_app;
    std::map<QString, std::vector<ProductPriceRow>> prices;
    for (ProductPriceRow& price : rowsIn(app, app.productPrices(), "product_id", ids))
        prices[price.productId].push_back(std::move(price));
    std::map<QString, std::vector<ProductBarcodeRow>> barcodes;
    for (ProductBarcodeRow& barcode : rowsIn(app, app.productBarcodes(), "product_id", ids))
        barcodes[barcode.productId].push_back(std::move(barcode));
    // After an upgrade these say the local pack, middle-level and unit columns of older rows
    // know nothing of the server's values, which a push must then leave alone.
    const bool packUnknown = storeKv(app, QStringLiteral("sync.packUnknown")).has_value();
    const bool unitsUnknown = storeKv(app, QStringLiteral("sync.unitsUnknown")).has_value();
    return inIdOrder(ids, rowsIn(app, app.products(), "id", ids), byRowId, [&](const ProductRow& r) {
        ProductPushGroups groups;
        groups.withPack = !(packUnknown && !r.packQty);
        groups.withUnit = !(unitsUnknown && !r.midQty && legacyUnitKey(r.unitKey) == r.unitKey);
        groups.withMid = !(unitsUnknown && !r.midQty);
        return std::optional<Json>(productToPush(r, prices[r.id], barcodes[r.id], groups));
    });
}

SyncStore::Records SyncStore::loadTables(const QString& kind, const std::vector<QString>& ids)
{
    AppDatabase& app = m_app;
    if (kind == QLatin1String("tableRounds")) {
        const std::vector<TableRoundRow> rounds = rowsIn(app, app.tableRounds(), "id", ids);
        if (rounds.empty())
            return {};
        std::map<QString, OrderRow> orders;
        {
            std::vector<QString> orderIds;
            for (const TableRoundRow& round : rounds)
                orderIds.push_back(round.orderId);
            for (OrderRow& order : rowsIn(app, app.orders(), "id", orderIds))
                orders.emplace(order.id, std::move(order));
        }
        std::map<QString, std::vector<OrderItemRow>> items;
        for (OrderItemRow& item : rowsIn(app, app.orderItems(), "round_id", ids))
            items[*item.roundId].push_back(std::move(item));
        return inIdOrder(ids, rounds, byRowId, [&](const TableRoundRow& round) -> std::optional<Json> {
            if (const std::optional<QString> kept = storeKv(app, KvKeys::tableRoundBody(round.id))) {
                std::optional<Json> record = readJsonText(*kept);
                if (record && record->is_object())
                    return record; // sent once: resent as it went out
            }
            const auto order = orders.find(round.orderId);
            const auto lines = items.find(round.id);
            if (order == orders.end() || lines == items.end())
                return std::nullopt;
            return tableRoundToPush(round, order->second, lines->second);
        });
    }
    if (kind == QLatin1String("tableSettlements")) {
        const QString prefix = KvKeys::tableSettlement(QString());
        std::vector<QString> keys;
        for (const QString& id : ids)
            keys.push_back(KvKeys::tableSettlement(id));
        Records records;
        std::map<QString, Json> markers;
        for (const KvRow& row : rowsIn(app, app.kvEntries(), "key", keys)) {
            std::optional<Json> value = readJsonText(row.value);
            if (value && value->is_object())
                markers.emplace(row.key.mid(prefix.size()), std::move(*value));
        }
        for (const QString& id : ids) {
            const auto marker = markers.find(id);
            if (marker == markers.end())
                continue;
            const Json& orderId = codec::field(marker->second, "orderId");
            const Json& roundIds = codec::field(marker->second, "roundIds");
            if (!orderId.is_string() || !roundIds.is_array())
                continue;
            const std::vector<OrderRow> order
                = rowsIn(app, app.orders(), "id", { QString::fromStdString(orderId.get<std::string>()) });
            if (order.empty())
                continue;
            std::vector<QString> rounds;
            for (const Json& round : roundIds)
                rounds.push_back(codec::textOf(round));
            records.emplace_back(id,
                tableSettlementToPush(id, order.front(), paymentsInBookingOrder(app, { order.front().id }), rounds));
        }
        return records;
    }
    throw StateError(QStringLiteral("Kein Push-Satz für die Art ") + kind);
}

void SyncStore::promoteConfirmed()
{
    StockMovementsCompanion c;
    c.pushState = int64_t(2);
    update(m_app.db(), m_app.stockMovements(), c, QStringLiteral("push_state = 1"));
}

void SyncStore::beginPull()
{
    m_pulling = true;
    promoteConfirmed();
}

void SyncStore::endPull()
{
    m_pulling = false;
}

PullApplied SyncStore::applyPull(const Json& page)
{
    return m_app.db().transaction([&] {
        if (!m_pulling)
            promoteConfirmed();
        return PullApplier(m_app, m_clock).apply(page);
    });
}

} // namespace tarlex
