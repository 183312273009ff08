/*
 * Turns the ids of changed entities into the JSON records of a push, reading the local tables at
 * the time of each call. Most loaders share one path: rowsIn fetches the rows of the whole batch
 * in one query, and inIdOrder puts them back in the order of the ids and hands each to the
 * function that builds its record. Child rows such as order lines, cash counts or prices are
 * fetched for the batch beforehand and grouped by parent. An id that yields no record is simply
 * absent from the result, so callers must match records by id and not by position.
 */
#include "data/sync/push_loader.h"

#include "core/catalog/units.h"
#include "core/json_text.h"
#include "data/db/kv_entry.h"
#include "data/db/promotion_store.h"
#include "data/db/table_access.h"
#include "data/sync/back_office_records.h"
#include "data/sync/catalog_records.h"
#include "data/sync/codec.h"
#include "data/sync/floor_plan_records.h"
#include "data/sync/kv_keys.h"
#include "data/sync/order_records.h"
#include "data/sync/people_records.h"
#include "data/sync/promotion_records.h"
#include "data/sync/push_records.h"
#include "data/sync/reference_records.h"
#include "data/sync/store_fields.h"
#include "data/sync/table_records.h"

#include <map>

namespace tarlex {

namespace {

using Json = nlohmann::ordered_json;

} // namespace

// The whole list travels as one JSON text, so the SQL stays the same for one id or thousands and
// SQLite's limit on bound variables is not reached. Ids a and b become ["a","b"], which json_each
// turns back into two rows.
QString idListParameter(const std::vector<QString>& ids)
{
    // Starting as an array makes an empty list dump as [] and not as null; json_each then gives no
    // rows and the IN test matches nothing.
    Json list = Json::array();
    for (const QString& id : ids)
        list.push_back(id.toStdString());
    return QString::fromStdString(list.dump());
}

// The extern declaration in the header gives this constant external linkage; a namespace-level
// const without it would be visible in this source file alone.
const QString kInIdList = QStringLiteral("IN (SELECT value FROM json_each(?))");

namespace {

// Records of `rows` in the order of `ids`; an id without a row, or whose row `build` turns
// down, has none.
template <class Row, class Key, class Build>
std::vector<std::pair<QString, Json>> inIdOrder(
    const std::vector<QString>& ids, const std::vector<Row>& rows, Key key, Build build)
{
    // The map points into `rows`, which must therefore stay alive and unchanged until the function
    // returns. When two rows share a key, emplace keeps the first and ignores the later one.
    std::map<QString, const Row*> byId;
    for (const Row& row : rows)
        byId.emplace(key(row), &row);
    std::vector<std::pair<QString, Json>> records;
    // The ids drive the loop because an IN query promises no row order. Ids b, a, c with rows a
    // and b give the records b, a. An id listed twice gives its record twice.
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

// `column` and `more` become part of the SQL text, so they must be fixed strings from the code and
// not data. `more` has to begin with a space and cannot hold a placeholder of its own, since the
// id list is the one value bound.
template <class Table>
std::vector<typename Table::Row> rowsIn(
    AppDatabase& app, const Table& table, const char* column, const std::vector<QString>& ids, const QString& more = {})
{
    return selectRows(app.db(), table,
        QStringLiteral("WHERE ") + QLatin1String(column) + QLatin1Char(' ') + kInIdList + more,
        { idListParameter(ids) });
}

// For the tables whose entity id is their own id column. Members, order voids and store currencies
// are matched by another column and pass their own key function.
auto byRowId = [](const auto& row) { return row.id; };

// The rows by the key `key` gives each, every group in the rows' order.
template <class Row, class Key> std::map<QString, std::vector<Row>> groupedBy(std::vector<Row> rows, Key key)
{
    // The rows are taken by value so that they can be moved into their groups. The move happens
    // inside push_back, after the key was read from the row. A key without rows gets no group,
    // which loadTableRounds relies on.
    std::map<QString, std::vector<Row>> groups;
    for (Row& row : rows)
        groups[key(row)].push_back(std::move(row));
    return groups;
}

} // namespace

PushRecordLoader::PushRecordLoader(AppDatabase& database, const Clock& clock)
    : m_app(database)
    , m_clock(clock)
{
}

// Part of what a store sends is kept in a key-value entry under the store's id and not in its row;
// both are read here to build one record.
SyncRecords PushRecordLoader::loadStore(const std::vector<QString>& ids)
{
    AppDatabase& app = m_app;
    return inIdOrder(ids, rowsIn(app, app.stores(), "id", ids), byRowId, [&](const StoreRow& r) {
        return std::optional<Json>(storeToPush(r, decodeStoreFields(kvEntryValue(app, KvKeys::storeFields(r.id)))));
    });
}

// The ids here are currency codes, not row ids, and they are looked up within the one store row
// that LIMIT 1 returns. With no store there is nothing to send.
SyncRecords PushRecordLoader::loadStoreCurrencies(const std::vector<QString>& ids)
{
    AppDatabase& app = m_app;
    const std::vector<StoreRow> stores = selectRows(app.db(), app.stores(), QStringLiteral("LIMIT 1"));
    if (stores.empty())
        return {};
    const StoreRow& store = stores.front();
    // A currency is left out as primary either by its flag or by matching the store's primary
    // code: with primary EUR, the ids EUR and USD can give a record for USD only. The three bound
    // values follow the order of the placeholders.
    const std::vector<StoreCurrencyRow> rows = selectRows(app.db(), app.storeCurrencies(),
        QStringLiteral("WHERE store_id = ? AND currency_code ") + kInIdList
            + QStringLiteral(" AND is_primary = 0 AND currency_code <> ?"),
        { store.id, idListParameter(ids), store.primaryCurrencyCode });
    // Read once, so that all rows of the batch without a time of their own get the same one.
    const QDateTime now = m_clock.now();
    return inIdOrder(
        ids, rows, [](const StoreCurrencyRow& r) { return r.currencyCode; },
        [&](const StoreCurrencyRow& r) { return std::optional<Json>(storeCurrencyToPush(r, now)); });
}

SyncRecords PushRecordLoader::loadMembers(const std::vector<QString>& ids)
{
    AppDatabase& app = m_app;
    // Each member can have two markers among the key-value entries. The keys for all members are
    // collected first so that one query finds them.
    std::vector<QString> keys;
    for (const QString& id : ids) {
        keys.push_back(KvKeys::memberNew(id));
        keys.push_back(KvKeys::memberPolicy(id));
    }
    // Only the presence of a marker counts; its value is not looked at.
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
            // Members that already existed are not held back for a missing PIN; the check above
            // applies to new ones alone.
            return memberToPush(r, isNew, marked.count(KvKeys::memberPolicy(r.userId)) > 0);
        });
}

// The ids of areas, tables and fixtures arrive mixed in one list. Each of the three passes goes
// through the whole list and picks up the ids found in its own table, so the order of the ids
// holds only within a pass: table T before area A in the list still gives A, then T.
SyncRecords PushRecordLoader::loadFloorPlan(const std::vector<QString>& ids)
{
    AppDatabase& app = m_app;
    // Areas first, then tables, then fixtures: an element's area goes out before it.
    SyncRecords records = inIdOrder(ids, rowsIn(app, app.serviceAreas(), "id", ids), byRowId,
        [](const ServiceAreaRow& r) { return std::optional<Json>(floorAreaToPush(r)); });
    // The records own their JSON, so they can be moved on after the rows they were built from are
    // gone.
    for (auto& record : inIdOrder(ids, rowsIn(app, app.restaurantTables(), "id", ids), byRowId,
             [](const RestaurantTableRow& r) { return std::optional<Json>(floorTableToPush(r)); }))
        records.push_back(std::move(record));
    for (auto& record : inIdOrder(ids, rowsIn(app, app.areaFixtures(), "id", ids), byRowId,
             [](const AreaFixtureRow& r) { return std::optional<Json>(floorFixtureToPush(r)); }))
        records.push_back(std::move(record));
    return records;
}

// The plain form, used wherever a record needs nothing beyond its own row.
SyncRecords PushRecordLoader::loadCategories(const std::vector<QString>& ids)
{
    AppDatabase& app = m_app;
    return inIdOrder(ids, rowsIn(app, app.categories(), "id", ids), byRowId,
        [](const CategoryRow& r) { return std::optional<Json>(categoryToPush(r)); });
}

SyncRecords PushRecordLoader::loadBrands(const std::vector<QString>& ids)
{
    AppDatabase& app = m_app;
    return inIdOrder(ids, rowsIn(app, app.brands(), "id", ids), byRowId,
        [](const BrandRow& r) { return std::optional<Json>(brandToPush(r)); });
}

SyncRecords PushRecordLoader::loadStoreUnits(const std::vector<QString>& ids)
{
    AppDatabase& app = m_app;
    return inIdOrder(ids, rowsIn(app, app.storeUnits(), "id", ids), byRowId,
        [](const StoreUnitRow& r) { return std::optional<Json>(storeUnitToPush(r)); });
}

SyncRecords PushRecordLoader::loadPromotions(const std::vector<QString>& ids)
{
    AppDatabase& app = m_app;
    // The product ids are looked up inside the builder, once for each promotion that has a row.
    return inIdOrder(ids, rowsIn(app, app.promotions(), "id", ids), byRowId,
        [&](const PromotionRow& r) { return std::optional<Json>(promotionToPush(r, promotionProductIds(app, r.id))); });
}

SyncRecords PushRecordLoader::loadPromotionCodes(const std::vector<QString>& ids)
{
    AppDatabase& app = m_app;
    return inIdOrder(ids, rowsIn(app, app.promotionCodes(), "id", ids), byRowId,
        [](const PromotionCodeRow& r) { return std::optional<Json>(promotionCodeToPush(r)); });
}

SyncRecords PushRecordLoader::loadCustomerStatuses(const std::vector<QString>& ids)
{
    AppDatabase& app = m_app;
    return inIdOrder(ids, rowsIn(app, app.customerStatuses(), "id", ids), byRowId,
        [](const CustomerStatusRow& r) { return std::optional<Json>(customerStatusToPush(r)); });
}

SyncRecords PushRecordLoader::loadCustomers(const std::vector<QString>& ids)
{
    AppDatabase& app = m_app;
    // Asks whether this device holds any customer status at all, not whether a given customer has
    // one. The answer is the same for the whole batch.
    const bool withStatus = !app.db().select(QStringLiteral("SELECT 1 FROM customer_statuses LIMIT 1")).empty();
    return inIdOrder(ids, rowsIn(app, app.customers(), "id", ids), byRowId,
        [&](const CustomerRow& r) { return std::optional<Json>(customerToPush(r, withStatus)); });
}

SyncRecords PushRecordLoader::loadExchangeRates(const std::vector<QString>& ids)
{
    AppDatabase& app = m_app;
    return inIdOrder(ids, rowsIn(app, app.exchangeRates(), "id", ids), byRowId,
        [](const ExchangeRateRow& r) { return std::optional<Json>(exchangeRateToPush(r)); });
}

// Reads the same member rows as loadMembers, but for the PIN alone.
SyncRecords PushRecordLoader::loadMemberPins(const std::vector<QString>& ids)
{
    AppDatabase& app = m_app;
    return inIdOrder(
        ids, rowsIn(app, app.members(), "user_id", ids), [](const MemberRow& r) { return r.userId; },
        [](const MemberRow& r) -> std::optional<Json> {
            // No hash and no choice to work without a PIN means there is nothing to tell yet.
            // Sending such a row would push a null hash, the same as for a member who chose to
            // have none.
            if (!r.pinHash && !r.withoutPin)
                return std::nullopt;
            return memberPinToPush(r);
        });
}

SyncRecords PushRecordLoader::loadCashierShifts(const std::vector<QString>& ids)
{
    AppDatabase& app = m_app;
    std::map<QString, std::vector<ShiftCountRow>> counts = groupedBy(
        rowsIn(app, app.shiftCashCounts(), "shift_id", ids), [](const ShiftCountRow& r) { return r.shiftId; });
    // The lookup with [] gives a shift without counts an empty list, so it still goes out.
    return inIdOrder(ids, rowsIn(app, app.cashierShifts(), "id", ids), byRowId,
        [&](const ShiftRow& r) { return std::optional<Json>(shiftToPush(r, counts[r.id])); });
}

SyncRecords PushRecordLoader::loadOrders(const std::vector<QString>& ids)
{
    AppDatabase& app = m_app;
    // An order's lines and payments go out with it in full, whichever of them changed. Neither
    // list is required: an order without lines or payments gets empty ones.
    std::map<QString, std::vector<OrderItemRow>> items
        = groupedBy(rowsIn(app, app.orderItems(), "order_id", ids), [](const OrderItemRow& r) { return r.orderId; });
    // groupedBy keeps the order within each group, so every order's payments stay in the sequence
    // the query returned.
    std::map<QString, std::vector<OrderPaymentRow>> payments
        = groupedBy(paymentsInBookingOrder(app, ids), [](const OrderPaymentRow& r) { return r.orderId; });
    return inIdOrder(ids, rowsIn(app, app.orders(), "id", ids), byRowId,
        [&](const OrderRow& r) { return std::optional<Json>(orderToPush(r, items[r.id], payments[r.id])); });
}

SyncRecords PushRecordLoader::loadTableLineChanges(const std::vector<QString>& ids)
{
    AppDatabase& app = m_app;
    return inIdOrder(ids, rowsIn(app, app.tableLineChanges(), "id", ids), byRowId,
        [](const TableLineChangeRow& r) { return std::optional<Json>(tableLineChangeToPush(r)); });
}

// The ids are those of table rounds. A round with no printed_at has no record here, though
// loadTableRounds may still send the round itself.
SyncRecords PushRecordLoader::loadKitchenDone(const std::vector<QString>& ids)
{
    AppDatabase& app = m_app;
    return inIdOrder(ids, rowsIn(app, app.tableRounds(), "id", ids, QStringLiteral(" AND printed_at IS NOT NULL")),
        byRowId, [](const TableRoundRow& r) { return std::optional<Json>(kitchenDoneToPush(r)); });
}

// A void is known by its order, so the ids are order ids and are matched against order_id.
SyncRecords PushRecordLoader::loadVoids(const std::vector<QString>& ids)
{
    AppDatabase& app = m_app;
    return inIdOrder(
        ids, rowsIn(app, app.orderVoids(), "order_id", ids), [](const OrderVoidRow& r) { return r.orderId; },
        [](const OrderVoidRow& r) { return std::optional<Json>(voidToPush(r)); });
}

SyncRecords PushRecordLoader::loadCustomerLedgerEntries(const std::vector<QString>& ids)
{
    AppDatabase& app = m_app;
    return inIdOrder(ids, rowsIn(app, app.customerLedgerEntries(), "id", ids), byRowId,
        [](const LedgerEntryRow& r) { return std::optional<Json>(ledgerEntryToPush(r)); });
}

SyncRecords PushRecordLoader::loadReservations(const std::vector<QString>& ids)
{
    AppDatabase& app = m_app;
    return inIdOrder(ids, rowsIn(app, app.reservations(), "id", ids), byRowId,
        [](const ReservationRow& r) { return std::optional<Json>(reservationToPush(r)); });
}

SyncRecords PushRecordLoader::loadStockLots(const std::vector<QString>& ids)
{
    AppDatabase& app = m_app;
    return inIdOrder(ids, rowsIn(app, app.stockLots(), "id", ids), byRowId,
        [](const StockLotRow& r) { return std::optional<Json>(stockLotToPush(r)); });
}

SyncRecords PushRecordLoader::loadStockMovements(const std::vector<QString>& ids)
{
    AppDatabase& app = m_app;
    return inIdOrder(ids, rowsIn(app, app.stockMovements(), "id", ids), byRowId,
        [](const StockMovementRow& r) { return std::optional<Json>(stockMovementToPush(r)); });
}

SyncRecords PushRecordLoader::loadEmployees(const std::vector<QString>& ids)
{
    AppDatabase& app = m_app;
    return inIdOrder(ids, rowsIn(app, app.employees(), "id", ids), byRowId,
        [](const EmployeeRow& r) { return std::optional<Json>(employeeToPush(r)); });
}

SyncRecords PushRecordLoader::loadEmployeeAdvances(const std::vector<QString>& ids)
{
    AppDatabase& app = m_app;
    return inIdOrder(ids, rowsIn(app, app.employeeAdvances(), "id", ids), byRowId,
        [](const EmployeeAdvanceRow& r) { return std::optional<Json>(employeeAdvanceToPush(r)); });
}

SyncRecords PushRecordLoader::loadSalaryPayouts(const std::vector<QString>& ids)
{
    AppDatabase& app = m_app;
    // The link is stored on the advance, so the payout's list of advances is gathered from the
    // other side.
    std::map<QString, std::vector<QString>> advances;
    // Sorting by created_at and then id gives a payout the same list each time, even when two
    // advances share a time. The filter on payout_id matches no NULL, so payoutId has a value in
    // every row read here.
    for (const EmployeeAdvanceRow& advance :
        rowsIn(app, app.employeeAdvances(), "payout_id", ids, QStringLiteral(" ORDER BY created_at, id")))
        advances[*advance.payoutId].push_back(advance.id);
    return inIdOrder(ids, rowsIn(app, app.salaryPayouts(), "id", ids), byRowId,
        [&](const SalaryPayoutRow& r) { return std::optional<Json>(salaryPayoutToPush(r, advances[r.id])); });
}

SyncRecords PushRecordLoader::loadExpenseCategories(const std::vector<QString>& ids)
{
    AppDatabase& app = m_app;
    return inIdOrder(ids, rowsIn(app, app.expenseCategories(), "id", ids), byRowId,
        [](const ExpenseCategoryRow& r) { return std::optional<Json>(expenseCategoryToPush(r)); });
}

SyncRecords PushRecordLoader::loadExpenses(const std::vector<QString>& ids)
{
    AppDatabase& app = m_app;
    return inIdOrder(ids, rowsIn(app, app.expenses(), "id", ids), byRowId,
        [](const ExpenseRow& r) { return std::optional<Json>(expenseToPush(r)); });
}

// Voids come from the same rows as loadExpenses, narrowed to those with voided_at. The ids are
// expense ids.
SyncRecords PushRecordLoader::loadExpenseVoids(const std::vector<QString>& ids)
{
    AppDatabase& app = m_app;
    return inIdOrder(ids, rowsIn(app, app.expenses(), "id", ids, QStringLiteral(" AND voided_at IS NOT NULL")), byRowId,
        [](const ExpenseRow& r) { return std::optional<Json>(expenseVoidToPush(r)); });
}

SyncRecords PushRecordLoader::loadTableRounds(const std::vector<QString>& ids)
{
    AppDatabase& app = m_app;
    const std::vector<TableRoundRow> rounds = rowsIn(app, app.tableRounds(), "id", ids);
    if (rounds.empty())
        return {};
    std::map<QString, OrderRow> orders;
    {
        // Rounds of the same order repeat its id here, which does no harm: IN returns the order
        // row once.
        std::vector<QString> orderIds;
        for (const TableRoundRow& round : rounds)
            orderIds.push_back(round.orderId);
        // The key is copied out of the row before the row is moved, because a pair builds its
        // first member before its second.
        for (OrderRow& order : rowsIn(app, app.orders(), "id", orderIds))
            orders.emplace(order.id, std::move(order));
    }
    // Lines are found by round and not by order, so a round carries its own lines and not those of
    // its siblings. The filter matches no NULL, so roundId has a value.
    std::map<QString, std::vector<OrderItemRow>> items
        = groupedBy(rowsIn(app, app.orderItems(), "round_id", ids), [](const OrderItemRow& r) { return *r.roundId; });
    return inIdOrder(ids, rounds, byRowId, [&](const TableRoundRow& round) -> std::optional<Json> {
        // A kept body takes precedence over the current rows, so later changes to the order do not
        // alter what is resent. Text that does not parse to an object is passed over and the
        // record is built anew. The round's own row must still exist, or this builder is not
        // called for it.
        if (const std::optional<QString> kept = kvEntryValue(app, KvKeys::tableRoundBody(round.id))) {
            std::optional<Json> record = readJsonText(*kept);
            if (record && record->is_object())
                return record; // sent once: resent as it went out
        }
        // Looked up with find and not [], so that a missing order or a round without lines is
        // noticed and the round is left out, where [] would quietly supply empty values.
        const auto order = orders.find(round.orderId);
        const auto lines = items.find(round.id);
        if (order == orders.end() || lines == items.end())
            return std::nullopt;
        return tableRoundToPush(round, order->second, lines->second);
    });
}

// A settlement has no row of its own: a key-value marker names its order and rounds, and the
// record is put together from these and the order's current payments.
SyncRecords PushRecordLoader::loadTableSettlements(const std::vector<QString>& ids)
{
    AppDatabase& app = m_app;
    // The key of an empty id is the bare prefix. Cutting that many characters off a stored key
    // leaves the settlement's id, which works only while the id stands at the end of the key.
    const QString prefix = KvKeys::tableSettlement(QString());
    std::vector<QString> keys;
    for (const QString& id : ids)
        keys.push_back(KvKeys::tableSettlement(id));
    SyncRecords records;
    std::map<QString, Json> markers;
    for (const KvRow& row : rowsIn(app, app.kvEntries(), "key", keys)) {
        std::optional<Json> value = readJsonText(row.value);
        if (value && value->is_object())
            markers.emplace(row.key.mid(prefix.size()), std::move(*value));
    }
    // Walks the ids, not the markers, because the map is sorted by id and would lose the requested
    // order.
    for (const QString& id : ids) {
        const auto marker = markers.find(id);
        if (marker == markers.end())
            continue;
        const Json& orderId = codec::field(marker->second, "orderId");
        const Json& roundIds = codec::field(marker->second, "roundIds");
        // A marker must name its order as text and its rounds as a list; otherwise the settlement
        // has no record.
        if (!orderId.is_string() || !roundIds.is_array())
            continue;
        const std::vector<OrderRow> order
            = rowsIn(app, app.orders(), "id", { QString::fromStdString(orderId.get<std::string>()) });
        // The order may be gone although the marker is still there.
        if (order.empty())
            continue;
        std::vector<QString> rounds;
        for (const Json& round : roundIds)
            rounds.push_back(codec::textOf(round));
        // Order and payments are queried for each settlement in turn, not for the batch as in
        // loadOrders.
        records.emplace_back(
            id, tableSettlementToPush(id, order.front(), paymentsInBookingOrder(app, { order.front().id }), rounds));
    }
    return records;
}

SyncRecords PushRecordLoader::loadProducts(const std::vector<QString>& ids)
{
    AppDatabase& app = m_app;
    // Prices and barcodes go along with their product; a product without them gets empty lists.
    std::map<QString, std::vector<ProductPriceRow>> prices = groupedBy(
        rowsIn(app, app.productPrices(), "product_id", ids), [](const ProductPriceRow& r) { return r.productId; });
    std::map<QString, std::vector<ProductBarcodeRow>> barcodes = groupedBy(
        rowsIn(app, app.productBarcodes(), "product_id", ids), [](const ProductBarcodeRow& r) { return r.productId; });
    // After an upgrade these say the local pack, middle-level and unit columns of older rows
    // know nothing of the server's values, which a push must then leave alone.
    const bool packUnknown = kvEntryValue(app, QStringLiteral("sync.packUnknown")).has_value();
    // As with packUnknown, the entry's presence is the flag, whatever its value.
    const bool unitsUnknown = kvEntryValue(app, QStringLiteral("sync.unitsUnknown")).has_value();
    return inIdOrder(ids, rowsIn(app, app.products(), "id", ids), byRowId, [&](const ProductRow& r) {
        ProductPushGroups groups;
        // Without the two flags all three groups go out. With packUnknown set, a row that has a
        // packQty still sends its pack, since the value must have been set locally.
        groups.withPack = !(packUnknown && !r.packQty);
        // With unitsUnknown set and no midQty, the unit is held back only if legacyUnitKey returns
        // the key unchanged. A key it would change is sent, while the middle level stays out:
        // withUnit is true and withMid false.
        groups.withUnit = !(unitsUnknown && !r.midQty && legacyUnitKey(r.unitKey) == r.unitKey);
        groups.withMid = !(unitsUnknown && !r.midQty);
        return std::optional<Json>(productToPush(r, prices[r.id], barcodes[r.id], groups));
    });
}

} // namespace tarlex
