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

QString detailIsoUtc(const QDateTime& at)
{
    return at.toUTC().toString(Qt::ISODateWithMs);
}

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

    ReceiptStoreInput& s = input.store;
    s.name = store.name;
    s.phone = store.phone;
    s.address = store.address;
    s.vatNumber = store.vatNumber;
    s.timezone = store.timezone;
    s.paperMm = static_cast<int>(store.receiptWidthMm);
    s.headerI18n = store.receiptHeaderI18n;
    s.footerI18n = store.receiptFooterI18n;

    ReceiptOrderInput& o = input.order;
    o.invoiceNumber = order.invoiceNumber;
    o.createdAtIso = detailIsoUtc(order.createdAt);
    o.currencyCode = order.currencyCode;
    o.subtotalMinor = order.subtotalMinor;
    o.discountMinor = order.discountMinor;
    o.taxMinor = order.taxMinor;
    o.taxBp = order.taxBp;
    o.totalMinor = order.totalMinor;
    o.roundingMinor = order.roundingMinor;
    o.secondaryCurrencyCode = order.secondaryCurrencyCode;
    o.secondaryTotalMinor = order.secondaryTotalMinor;
    o.rateMicros = order.rateMicros;
    if (order.voidedAt)
        o.voidedAtIso = detailIsoUtc(*order.voidedAt);
    o.voidReason = order.voidReason;
    o.receiptNotes = order.receiptNotes;
    o.paymentStatusKey = order.paymentStatusKey;
    o.vatNumber = order.vatNumber;
    o.serviceFeeBp = order.serviceFeeBp;
    o.serviceFeeMinor = order.serviceFeeMinor;
    o.serviceTaxBp = order.serviceTaxBp;
    o.serviceTaxMinor = order.serviceTaxMinor;
    if (order.fulfillment)
        o.fulfillment = order.fulfillment->toJson();
    o.couponCode = order.couponCode;
    o.codeDiscountMinor = order.codeDiscountMinor;

    for (const OrderItemRow& item : detail.items) {
        ReceiptItemInput line;
        line.nameI18n = item.productNameI18n;
        line.quantity = static_cast<double>(item.quantityMilli) / 1000.0;
        line.unitPriceMinor = item.unitPriceMinor;
        line.subtotalMinor = item.subtotalMinor;
        line.discountMinor = item.discountMinor;
        line.sortOrder = item.sortOrder;
        line.taxBp = item.taxBp;
        line.taxMinor = item.taxMinor;
        line.packQty = item.packQty;
        line.packNameKey = item.packNameKey;
        line.packLabel = item.packLabel;
        line.promoDiscountMinor = item.promoDiscountMinor;
        if (item.productId) {
            if (const auto f = foreignPriceCurrencies.find(*item.productId); f != foreignPriceCurrencies.end())
                line.priceCurrency = f->second;
            if (const auto u = receiptUnits.find(*item.productId); u != receiptUnits.end()) {
                line.unitKey = u->second.key;
                line.unitName = u->second.name;
            }
        }
        input.items.push_back(std::move(line));
    }
    for (const OrderPaymentRow& payment : detail.payments) {
        ReceiptPaymentInput p;
        p.methodKey = payment.methodKey;
        p.currencyCode = payment.currencyCode;
        p.amountMinor = payment.amountMinor;
        p.tenderedMinor = payment.tenderedMinor.value_or(0);
        p.changeMinor = payment.changeMinor;
        p.changeCurrencyCode = payment.changeCurrencyCode;
        p.rateMicros = payment.rateMicros;
        input.payments.push_back(p);
    }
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
