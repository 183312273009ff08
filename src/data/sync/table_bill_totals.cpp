#include "data/sync/table_bill_totals.h"

#include "core/money/checked_math.h"
#include "core/money/js_math.h"
#include "core/profiles/business_profiles.h"
#include "core/sale/merged_void.h"
#include "data/db/table_access.h"
#include "data/sync/codec.h"

namespace tarlex {

namespace {

CartLine billLine(const OrderItemRow& item, QString lineId, int64_t quantityMilli, int64_t discountMinor)
{
    CartLine line;
    line.id = std::move(lineId);
    line.productId = item.productId.value_or(QString());
    line.unitPriceMinor = item.unitPriceMinor;
    line.quantity = static_cast<double>(quantityMilli) / 1000.0;
    line.discountMinor = discountMinor;
    line.costMinor = 0;
    line.taxBp = item.taxBp;
    line.packQty = 1;
    return line;
}

int64_t scaled(int64_t amount, int64_t newQuantity, int64_t oldQuantity)
{
    if (oldQuantity == 0)
        return 0;
    const Int128 product = static_cast<Int128>(newQuantity) * amount;
    return jsRound(static_cast<double>(product) / static_cast<double>(oldQuantity));
}

bool isMergedVoidOrder(const OrderRow& order)
{
    return order.paymentStatusKey == QLatin1String("void") && isMergedVoid(order.voidReason, order.totalMinor);
}

} // namespace

std::optional<StoreRow> firstStore(AppDatabase& app)
{
    const std::vector<StoreRow> stores = selectRows(app.db(), app.stores(), QStringLiteral("LIMIT 1"));
    if (stores.empty())
        return std::nullopt;
    return stores.front();
}

BillMoney billMoneyOf(const std::optional<StoreRow>& store)
{
    if (!store)
        return {};
    const bool tables = profileFor(store->businessTypeKey).modules.has(QStringLiteral("tables"));
    BillMoney money;
    money.serviceFeeBp
        = effectiveServiceFeeBp(tables, store->serviceFeeBp, store->serviceFeeEnabled, store->serviceFeeMode);
    money.serviceFeeFixedMinor = effectiveServiceFeeFixedMinor(
        tables, store->serviceFeeEnabled, store->serviceFeeFixedMinor, store->serviceFeeMode);
    money.serviceTaxBp = store->taxEnabled ? std::max<int64_t>(store->defaultTaxBp, 0) : 0;
    money.taxInclusive = store->taxInclusive;
    return money;
}

CartTotals openBillTotals(const std::vector<OrderItemRow>& items, int64_t serviceFeeBp, int64_t serviceFeeFixedMinor,
    int64_t serviceTaxBp, bool taxInclusive)
{
    std::vector<CartLine> lines;
    lines.reserve(items.size());
    for (size_t i = 0; i < items.size(); ++i)
        lines.push_back(billLine(items[i], QString::number(i), items[i].quantityMilli, items[i].discountMinor));
    CartSettings settings;
    settings.taxInclusive = taxInclusive;
    settings.serviceFeeBp = serviceFeeBp;
    settings.serviceFeeFixedMinor = serviceFeeFixedMinor;
    settings.serviceTaxBp = serviceTaxBp;
    return computeTotals(lines, settings);
}

void recomputeOpenBill(AppDatabase& app, const QString& orderId, int64_t serviceFeeBp, int64_t serviceFeeFixedMinor,
    int64_t serviceTaxBp, bool taxInclusive)
{
    const std::vector<OrderItemRow> items = selectRows(
        app.db(), app.orderItems(), QStringLiteral("WHERE order_id = ? ORDER BY sort_order, id"), { orderId });
    const CartTotals totals = openBillTotals(items, serviceFeeBp, serviceFeeFixedMinor, serviceTaxBp, taxInclusive);
    OrdersCompanion c;
    c.subtotalMinor = totals.subtotalMinor;
    c.discountMinor = totals.discountMinor;
    c.taxMinor = totals.taxMinor;
    c.taxBp = items.empty() ? int64_t(0) : singleTaxBp(totals).value_or(0);
    c.totalMinor = totals.totalMinor;
    c.serviceFeeBp = serviceFeeFixedMinor > 0 ? int64_t(0) : serviceFeeBp;
    c.serviceFeeMinor = totals.serviceFeeMinor;
    c.serviceTaxBp = totals.serviceFeeMinor >= 1 ? serviceTaxBp : int64_t(0);
    c.serviceTaxMinor = totals.serviceTaxMinor;
    update(app.db(), app.orders(), c, QStringLiteral("id = ?"), { orderId });
}

void recomputeOpenBill(AppDatabase& app, const QString& orderId, const BillMoney& money)
{
    recomputeOpenBill(
        app, orderId, money.serviceFeeBp, money.serviceFeeFixedMinor, money.serviceTaxBp, money.taxInclusive);
}

bool settleBillTotalsAfterChange(
    AppDatabase& app, const QString& orderId, const BillMoney& money, const QDateTime& time)
{
    recomputeOpenBill(app, orderId, money);
    const std::vector<ResultRow> left
        = app.db().select(QStringLiteral("SELECT 1 FROM order_items WHERE order_id = ? LIMIT 1"), { orderId });
    OrdersCompanion c;
    c.updatedAt = time;
    if (!left.empty()) {
        update(app.db(), app.orders(), c, QStringLiteral("id = ?"), { orderId });
        return false;
    }
    c.subtotalMinor = int64_t(0);
    c.discountMinor = int64_t(0);
    c.taxMinor = int64_t(0);
    c.totalMinor = int64_t(0);
    c.serviceFeeBp = int64_t(0);
    c.serviceFeeMinor = int64_t(0);
    c.serviceTaxBp = int64_t(0);
    c.serviceTaxMinor = int64_t(0);
    c.paymentStatusKey = QStringLiteral("void");
    c.voidedAt = std::optional<QDateTime>(time);
    c.voidReason = std::optional<QString>(QStringLiteral("merged"));
    update(app.db(), app.orders(), c, QStringLiteral("id = ?"), { orderId });
    return true;
}

void reduceBillItem(AppDatabase& app, const OrderItemRow& item, int64_t newQuantityMilli, bool taxInclusive)
{
    if (newQuantityMilli <= 0) {
        remove(app.db(), app.orderItems(), QStringLiteral("id = ?"), { item.id });
        return;
    }
    const int64_t discount = scaled(item.discountMinor, newQuantityMilli, item.quantityMilli);
    const int64_t promo = scaled(item.promoDiscountMinor, newQuantityMilli, item.quantityMilli);
    CartSettings settings;
    settings.taxInclusive = taxInclusive;
    const CartTotals totals = computeTotals({ billLine(item, item.id, newQuantityMilli, discount) }, settings);
    OrderItemsCompanion c;
    c.quantityMilli = newQuantityMilli;
    c.discountMinor = discount;
    c.taxMinor = totals.lines.empty() ? int64_t(0) : totals.lines.front().taxMinor;
    c.subtotalMinor = std::max<int64_t>(totals.subtotalMinor - discount, 0);
    c.promoDiscountMinor = promo;
    update(app.db(), app.orderItems(), c, QStringLiteral("id = ?"), { item.id });
}

void undoLineChange(AppDatabase& app, const QString& lineChangeId, const std::optional<QString>& reason)
{
    const std::vector<TableLineChangeRow> changes
        = selectRows(app.db(), app.tableLineChanges(), QStringLiteral("WHERE id = ?"), { lineChangeId });
    if (changes.empty())
        return;
    const TableLineChangeRow& change = changes.front();
    if (!change.itemSnapshot.is_object() || change.itemSnapshot.empty())
        return;
    if (reason == QStringLiteral("already_settled"))
        return;
    const std::vector<OrderRow> orders
        = selectRows(app.db(), app.orders(), QStringLiteral("WHERE id = ?"), { change.orderId });
    if (orders.empty())
        return;
    const OrderRow& order = orders.front();
    const bool mergedVoid = isMergedVoidOrder(order);
    if (order.paymentStatusKey != QLatin1String("open") && !mergedVoid)
        return;

    nlohmann::ordered_json item = nlohmann::ordered_json::object();
    item["packQty"] = 1;
    for (const auto& [key, value] : change.itemSnapshot.items()) {
        if (value.is_object()) {
            nlohmann::ordered_json texts = nlohmann::ordered_json::object();
            for (const auto& [k, v] : value.items())
                texts[k] = codec::textOf(v).toStdString();
            item[key] = std::move(texts);
        } else {
            item[key] = value;
        }
    }
    insertRow(app.db(), app.orderItems(), OrderItemRow::fromJson(item), InsertMode::insertOrReplace);
    if (mergedVoid) {
        OrdersCompanion reopen;
        reopen.paymentStatusKey = QStringLiteral("open");
        reopen.voidedAt = std::optional<QDateTime>();
        reopen.voidReason = std::optional<QString>();
        update(app.db(), app.orders(), reopen, QStringLiteral("id = ?"), { order.id });
    }
    recomputeOpenBill(app, order.id, billMoneyOf(firstStore(app)));
}

} // namespace tarlex
