#include "features/orders/state/order_detail_data.h"

#include "core/receipt/model.h"
#include "data/db/app_database.h"
#include "data/db/table_access.h"
#include "data/providers/data_providers.h"
#include "data/providers/watch_stream.h"
#include "data/repositories/order_loader.h"
#include "services/print_service/print_data_loader.h"

namespace tarlex::orders {

namespace {

template <class Row, class Table>
std::optional<Row> rowById(Database& db, const Table& table, const std::optional<QString>& id)
{
    if (!id)
        return std::nullopt;
    std::vector<Row> rows = selectRows(db, table, QStringLiteral("WHERE \"id\" = ? LIMIT 1"), { *id });
    if (rows.empty())
        return std::nullopt;
    return std::move(rows.front());
}

bool demoMode(Database& db)
{
    const std::vector<ResultRow> rows
        = db.select(QStringLiteral("SELECT \"value\" FROM \"kv\" WHERE \"key\" = ?"), { QStringLiteral("appMode") });
    if (rows.empty() || rows.front().values().empty())
        return false;
    const auto* text = std::get_if<QString>(&rows.front().values().front());
    return text && *text == QStringLiteral("demo");
}

// All that the detail reads of the file for one order, read together on one connection.
struct OrderDetailReads {
    OrderDetail detail;
    std::optional<CustomerRow> customer;
    std::optional<ShiftRow> shift;
    std::optional<QString> tableName;
    std::map<QString, QString> foreignPriceCurrencies;
    std::map<QString, ReceiptUnit> units;
    bool demo = false;

    friend bool operator==(const OrderDetailReads&, const OrderDetailReads&) = default;
};

std::optional<OrderDetailReads> readOrderDetailReads(Database& db, const SchemaTables& tables, const QString& id)
{
    std::optional<OrderDetail> detail = loadOrderDetail(db, tables, id);
    if (!detail)
        return std::nullopt;
    const OrderRow& order = detail->order;
    OrderDetailReads reads;
    reads.customer = rowById<CustomerRow>(db, tables.customers(), order.customerId);
    reads.shift = rowById<ShiftRow>(db, tables.cashierShifts(), order.shiftId);
    if (const auto table = rowById<RestaurantTableRow>(db, tables.restaurantTables(), order.tableId))
        reads.tableName = table->name;
    std::vector<std::optional<QString>> productIds;
    for (const OrderItemRow& item : detail->items)
        productIds.push_back(item.productId);
    reads.foreignPriceCurrencies = foreignPriceCurrencies(db, productIds, order.currencyCode);
    reads.units = receiptUnits(db, productIds);
    reads.demo = demoMode(db);
    reads.detail = std::move(*detail);
    return reads;
}

// The reads of one order, on a worker's connection: on a file just copied or restored the
// order's lines and their products lie in pages not read yet, several hundred ms of disk on a
// large file, which the interface thread must not wait for. Read again after each change of
// the order row (a void made here or pulled); none when no order has the id. One per detail's
// key, so that a detail made anew (another language) reads its customer, units and demo flag
// anew.
const state::StreamProviderFamily<std::optional<OrderDetailReads>, OrderDetailKey> orderReadsProvider(
    [](state::Ref& ref, const OrderDetailKey& key, state::StreamSink<std::optional<OrderDetailReads>> sink) {
        std::shared_ptr<AppDatabase> database = ref.watch(appDatabaseProvider);
        const SchemaTables& tables = *database;
        keepWatch(ref,
            std::make_unique<WatchedQuery<std::optional<OrderDetailReads>>>(
                database->db(), TableSet { QStringLiteral("orders") },
                [&tables, id = key.id](Database& db) { return readOrderDetailReads(db, tables, id); },
                streamListener(sink), WatchOptions { .weight = ReadWeight::heavy }),
            database);
    },
    { .name = "orderReadsProvider", .autoDispose = true });

OrderDetailData detailOf(const shifts::SalesEnv& env, const OrderDetailReads& reads, const QString& locale)
{
    OrderDetailData data;
    data.env = env;
    data.detail = reads.detail;
    data.customer = reads.customer;
    data.shift = reads.shift;
    data.tableName = reads.tableName;
    data.foreignPriceCurrencies = reads.foreignPriceCurrencies;
    data.units = reads.units;
    data.demo = reads.demo;
    data.receipt
        = receiptOf(reads.detail, env, reads.customer, reads.demo, reads.foreignPriceCurrencies, locale, reads.units);
    return data;
}

} // namespace

bool OrderDetailData::hasForeignPayment() const
{
    for (const OrderPaymentRow& payment : detail.payments) {
        if (payment.currencyCode != detail.order.currencyCode)
            return true;
    }
    return false;
}

namespace {

BuildReceiptInput receiptInputOf(const OrderDetail& detail, const shifts::SalesEnv& env,
    const std::optional<CustomerRow>& customer, bool demo, const std::map<QString, QString>& foreignPriceCurrencies,
    const QString& locale, const std::map<QString, ReceiptUnit>& receiptUnits)
{
    const OrderRow& order = detail.order;
    const StoreRow& store = env.store;
    BuildReceiptInput input;
    input.locale = locale;
    input.copy = false;
    input.demo = demo;

    fillReceiptFromOrder(
        input, store, static_cast<int>(store.receiptWidthMm), detail, foreignPriceCurrencies, receiptUnits);
    input.minorDigitsOf = [](const QString& code) { return shifts::minorUnitsOf(code); };
    if (const std::optional<QString> cashier = env.nameOf(order.cashierId))
        input.cashier = ReceiptCashierInput { *cashier };
    input.terminalName = env.terminalName(order.terminalId);
    if (customer)
        input.customer = ReceiptCustomer { customer->name };
    return input;
}

} // namespace

ReceiptDoc receiptOf(const OrderDetail& detail, const shifts::SalesEnv& env, const std::optional<CustomerRow>& customer,
    bool demo, const std::map<QString, QString>& foreignPriceCurrencies, const QString& locale,
    const std::map<QString, ReceiptUnit>& receiptUnits)
{
    return buildReceipt(receiptInputOf(detail, env, customer, demo, foreignPriceCurrencies, locale, receiptUnits));
}

ReceiptSource reprintSourceOf(const OrderDetailData& data)
{
    ReceiptSource source;
    source.input = receiptInputOf(
        data.detail, data.env, data.customer, data.demo, data.foreignPriceCurrencies, QString(), data.units);
    for (const OrderPaymentRow& payment : data.detail.payments)
        source.paidCash = source.paidCash || isCashMethod(payment.methodKey);
    return source;
}

size_t qHash(const OrderDetailKey& key, size_t seed) noexcept
{
    return qHashMulti(seed, key.id, key.locale);
}

const state::StreamProviderFamily<std::optional<OrderDetailData>, OrderDetailKey> orderDetailProvider(
    [](state::Ref& ref, const OrderDetailKey& key, state::StreamSink<std::optional<OrderDetailData>> sink) {
        const state::AsyncValue<std::optional<shifts::SalesEnv>> env = ref.watch(shifts::salesEnvProvider);
        const state::AsyncValue<std::optional<OrderDetailReads>> reads = ref.watch(orderReadsProvider(key));
        if (env.hasError() && !env.hasValue()) {
            sink.addError(std::make_exception_ptr(*env.error()));
            return;
        }
        if (reads.hasError() && !reads.hasValue()) {
            sink.addError(std::make_exception_ptr(*reads.error()));
            return;
        }
        if (!env.hasValue() || !reads.hasValue())
            return; // rebuilt when they arrive
        if (!env.value() || !reads.value()) {
            sink.add(std::nullopt);
            return;
        }
        try {
            sink.add(detailOf(*env.value(), *reads.value(), key.locale));
        } catch (...) {
            sink.addError(std::current_exception());
        }
    },
    { .name = "orderDetailProvider", .autoDispose = true });

} // namespace tarlex::orders
