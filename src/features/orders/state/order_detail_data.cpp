#include "features/orders/state/order_detail_data.h"

#include "core/receipt/model.h"
#include "data/db/app_database.h"
#include "data/db/table_access.h"
#include "data/providers/data_providers.h"
#include "data/providers/order_repository_provider.h"
#include "data/providers/watch_stream.h"
#include "data/repositories/order_repository.h"
#include "services/print_service/print_data_loader.h"

namespace tarlex::orders {

namespace {

// The order with its lines and payments, as the repository reads it after each change of
// the order row; none when no order has the id.
const state::StreamProviderFamily<std::optional<OrderDetail>, QString> orderStreamProvider(
    [](state::Ref& ref, const QString& id, state::StreamSink<std::optional<OrderDetail>> sink) {
        std::shared_ptr<OrderRepository> orders = ref.watch(orderRepositoryProvider);
        followWatch(
            ref, orders, sink, [&id](OrderRepository& repository, WatchListener<std::optional<OrderDetail>> listener) {
                return repository.watchOrderDetail(id, std::move(listener));
            });
    },
    { .name = "orderStreamProvider", .autoDispose = true });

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

OrderDetailData computeDetail(
    AppDatabase& database, const shifts::SalesEnv& env, const OrderDetail& detail, const QString& locale)
{
    Database& db = database.db();
    const OrderRow& order = detail.order;
    OrderDetailData data;
    data.env = env;
    data.detail = detail;
    data.customer = rowById<CustomerRow>(db, database.customers(), order.customerId);
    data.shift = rowById<ShiftRow>(db, database.cashierShifts(), order.shiftId);
    if (const auto table = rowById<RestaurantTableRow>(db, database.restaurantTables(), order.tableId))
        data.tableName = table->name;
    std::vector<std::optional<QString>> productIds;
    for (const OrderItemRow& item : detail.items)
        productIds.push_back(item.productId);
    const std::map<QString, QString> foreign = foreignPriceCurrencies(database, productIds, order.currencyCode);
    const std::map<QString, ReceiptUnit> units = receiptUnits(database, productIds);
    data.receipt = receiptOf(detail, env, data.customer, demoMode(db), foreign, locale, units);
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

ReceiptDoc receiptOf(const OrderDetail& detail, const shifts::SalesEnv& env, const std::optional<CustomerRow>& customer,
    bool demo, const std::map<QString, QString>& foreignPriceCurrencies, const QString& locale,
    const std::map<QString, ReceiptUnit>& receiptUnits)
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
    return buildReceipt(input);
}

size_t qHash(const OrderDetailKey& key, size_t seed) noexcept
{
    return qHashMulti(seed, key.id, key.locale);
}

const state::StreamProviderFamily<std::optional<OrderDetailData>, OrderDetailKey> orderDetailProvider(
    [](state::Ref& ref, const OrderDetailKey& key, state::StreamSink<std::optional<OrderDetailData>> sink) {
        std::shared_ptr<AppDatabase> database = ref.watch(appDatabaseProvider);
        const state::AsyncValue<std::optional<shifts::SalesEnv>> env = ref.watch(shifts::salesEnvProvider);
        const state::AsyncValue<std::optional<OrderDetail>> detail = ref.watch(orderStreamProvider(key.id));
        if (env.hasError() && !env.hasValue()) {
            sink.addError(std::make_exception_ptr(*env.error()));
            return;
        }
        if (detail.hasError() && !detail.hasValue()) {
            sink.addError(std::make_exception_ptr(*detail.error()));
            return;
        }
        if (!env.hasValue() || !detail.hasValue())
            return; // rebuilt when they arrive
        if (!env.value() || !detail.value()) {
            sink.add(std::nullopt);
            return;
        }
        try {
            sink.add(computeDetail(*database, *env.value(), *detail.value(), key.locale));
        } catch (...) {
            sink.addError(std::current_exception());
        }
    },
    { .name = "orderDetailProvider", .autoDispose = true });

} // namespace tarlex::orders
