#include "features/reports/logic/report_snapshot.h"

#include "core/catalog/pack.h"
#include "core/money/checked_math.h"
#include "core/money/js_math.h"
#include "core/money/product_price.h"

#include <algorithm>
#include <map>

namespace tarlex::reports {

namespace {

QString utcIso(const QDateTime& at)
{
    return at.toUTC().toString(Qt::ISODateWithMs);
}

std::optional<QString> voidTextOf(const OrderRow& order)
{
    if (!order.voidedAt)
        return std::nullopt;
    return utcIso(*order.voidedAt);
}

bool isVoidedRow(const OrderRow& order)
{
    return order.voidedAt.has_value();
}

} // namespace

std::optional<int64_t> ReportSnapshot::revenueSecondaryMinor() const
{
    if (!secondaryCurrencyCode)
        return std::nullopt;
    return convertReportAmount(revenueMinor, currencyCode, *secondaryCurrencyCode, rate);
}

std::vector<TopRow> ReportSnapshot::top() const
{
    return { products.begin(), products.begin() + std::min<std::ptrdiff_t>(10, std::ptrdiff_t(products.size())) };
}

SoldOrder toSoldOrder(const OrderDetail& detail, bool withCost)
{
    const OrderRow& order = detail.order;
    SoldOrder sold;
    sold.soldAt = utcIso(order.settledAt.value_or(order.createdAt));
    sold.totalMinor = order.totalMinor;
    sold.voidedAt = voidTextOf(order);
    sold.taxMinor = order.taxMinor;
    sold.subtotalMinor = order.subtotalMinor;
    sold.discountMinor = order.discountMinor;
    sold.serviceFeeMinor = order.serviceFeeMinor;
    sold.serviceTaxMinor = order.serviceTaxMinor;
    sold.codeDiscountMinor = order.codeDiscountMinor;
    for (const OrderItemRow& item : detail.items) {
        sold.lines.push_back({ .productId = item.productId,
            .nameI18n = item.productNameI18n,
            .quantity = double(item.quantityMilli) / 1000.0,
            .subtotalMinor = item.subtotalMinor,
            .costMinor = withCost ? item.costMinorSnapshot.value_or(0) : 0,
            .packQty = item.packQty,
            .taxMinor = item.taxMinor,
            .taxBp = item.taxBp,
            .promoDiscountMinor = item.promoDiscountMinor });
    }
    return sold;
}

ShiftOrder toShiftOrder(const OrderDetail& detail)
{
    ShiftOrder order;
    order.totalMinor = detail.order.totalMinor;
    order.voidedAtIso = voidTextOf(detail.order);
    for (const OrderPaymentRow& payment : detail.payments)
        order.payments.push_back({ payment.methodKey, payment.amountMinor, payment.currencyCode });
    return order;
}

std::vector<ShiftPayment> toShiftPayments(const OrderDetail& detail)
{
    std::vector<ShiftPayment> out;
    for (const OrderPaymentRow& payment : detail.payments) {
        out.push_back({ payment.methodKey, payment.currencyCode, payment.amountMinor, payment.changeMinor,
            payment.changeCurrencyCode });
    }
    return out;
}

TaxCollected taxCollected(const std::vector<OrderDetail>& orders)
{
    std::map<int64_t, int64_t> byRate;
    TaxCollected out;
    const auto add = [&byRate](int64_t bp, int64_t amount) { byRate[bp] = checkedAdd(byRate[bp], amount); };
    for (const OrderDetail& detail : orders) {
        const OrderRow& order = detail.order;
        if (isVoidedRow(order))
            continue;
        if (order.serviceTaxMinor > 0)
            add(order.serviceTaxBp, order.serviceTaxMinor);
        const bool lineRates = std::any_of(
            detail.items.begin(), detail.items.end(), [](const OrderItemRow& item) { return item.taxBp > 0; });
        if (lineRates) {
            for (const OrderItemRow& item : detail.items) {
                if (item.taxBp > 0 && item.taxMinor != 0)
                    add(item.taxBp, item.taxMinor);
            }
        } else if (const int64_t rest = checkedSub(order.taxMinor, order.serviceTaxMinor); rest > 0) {
            add(order.taxBp, rest);
        }
        out.totalMinor = checkedAdd(out.totalMinor, order.taxMinor);
    }
    for (const auto& [bp, amount] : byRate)
        out.byRate.push_back({ bp, amount });
    return out;
}

std::optional<int64_t> convertReportAmount(
    int64_t amountMinor, const QString& fromCode, const QString& toCode, const std::optional<RateContext>& rate)
{
    if (fromCode == toCode)
        return amountMinor;
    if (!tryGetCurrency(fromCode) || !tryGetCurrency(toCode))
        return std::nullopt;
    return convertBetween(amountMinor, fromCode, toCode, rate);
}

std::vector<PaymentShare> paymentShares(
    const std::vector<OrderDetail>& orders, const QString& primaryCode, const std::optional<RateContext>& rate)
{
    std::vector<ShiftOrder> shiftOrders;
    std::vector<ShiftPayment> cashPayments;
    for (const OrderDetail& detail : orders) {
        shiftOrders.push_back(toShiftOrder(detail));
        if (isVoidedRow(detail.order))
            continue;
        for (ShiftPayment& payment : toShiftPayments(detail))
            cashPayments.push_back(std::move(payment));
    }
    std::vector<PaymentShare> shares;
    // Cash as it stayed in the drawer: what was taken in, less the change given back.
    for (const CashExpectation& cash : expectedCash(cashPayments, {})) {
        const int64_t net = checkedSub(cash.cashInMinor, cash.changeGivenMinor);
        if (net != 0)
            shares.push_back({ QStringLiteral("cash"), cash.currencyCode, net });
    }
    for (const MethodTotal& total : summarize(shiftOrders, primaryCode).methodTotals) {
        if (total.methodKey != QLatin1String("cash") && total.amountMinor != 0)
            shares.push_back({ total.methodKey, total.currencyCode, total.amountMinor });
    }
    int64_t sum = 0;
    for (PaymentShare& share : shares) {
        share.primaryMinor = convertReportAmount(share.amountMinor, share.currencyCode, primaryCode, rate);
        if (share.primaryMinor && *share.primaryMinor > 0)
            sum = checkedAdd(sum, *share.primaryMinor);
    }
    for (PaymentShare& share : shares) {
        if (share.primaryMinor && sum > 0) {
            const int64_t clamped = std::clamp<int64_t>(*share.primaryMinor, 0, sum);
            share.percent = jsRound(double(clamped) * 100.0 / double(sum));
        }
    }
    std::stable_sort(shares.begin(), shares.end(), [](const PaymentShare& a, const PaymentShare& b) {
        if (a.primaryMinor.has_value() != b.primaryMinor.has_value())
            return a.primaryMinor.has_value();
        return a.primaryMinor && *a.primaryMinor > *b.primaryMinor;
    });
    return shares;
}

ReportSnapshot buildReportSnapshot(const ReportSnapshotInput& input)
{
    std::vector<OrderDetail> primary;
    int64_t liveAll = 0;
    int64_t livePrimary = 0;
    for (const OrderDetail& detail : input.orders) {
        const bool live = !isVoidedRow(detail.order);
        liveAll += live ? 1 : 0;
        if (detail.order.currencyCode == input.primaryCode) {
            primary.push_back(detail);
            livePrimary += live ? 1 : 0;
        }
    }
    ReportSnapshot snapshot;
    snapshot.range = input.range;
    snapshot.currencyCode = input.primaryCode;
    snapshot.rate = input.rate;
    snapshot.otherCurrencyOrders = liveAll - livePrimary;

    std::vector<SoldOrder> sold;
    sold.reserve(primary.size());
    for (const OrderDetail& detail : primary)
        sold.push_back(toSoldOrder(detail, input.mayReadProfit));
    const ProfitSummary summary = profitSummary(sold);
    int64_t lineCount = 0;
    for (const SoldOrder& order : sold)
        lineCount += order.isVoided() ? 0 : int64_t(order.lines.size());

    if (!input.mayReadProfit)
        snapshot.profitNote = ProfitNote::ownerOnly;
    else if (!input.costOnDevice)
        snapshot.profitNote = ProfitNote::costNotOnDevice;
    else if (lineCount >= 1 && summary.linesWithoutCost >= lineCount)
        snapshot.profitNote = ProfitNote::noCostRecorded;
    const bool showProfit = snapshot.profitNote == ProfitNote::none;

    for (const TopProduct& product : allProducts(sold)) {
        snapshot.products.push_back({ product.productId, product.nameI18n, product.quantity, product.revenueMinor,
            showProfit ? std::optional<int64_t>(product.profitMinor) : std::nullopt });
    }
    TaxCollected tax = taxCollected(primary);
    snapshot.taxByRate = std::move(tax.byRate);
    snapshot.taxMinor = tax.totalMinor;
    const DiscountTotals discounts = discountTotals(sold);
    snapshot.discountMinor = discounts.discountMinor;
    snapshot.promoDiscountMinor = discounts.promoMinor;
    snapshot.codeDiscountMinor = discounts.codeMinor;
    if (input.secondaryCode && *input.secondaryCode != input.primaryCode)
        snapshot.secondaryCurrencyCode = input.secondaryCode;
    snapshot.orderCount = summary.orderCount;
    snapshot.revenueMinor = summary.revenueMinor;
    snapshot.avgTicketMinor = summary.orderCount < 1 ? 0 : perPieceMinor(summary.revenueMinor, summary.orderCount);
    if (showProfit)
        snapshot.profit = summary;
    snapshot.byDay = revenueByDay(sold, utcIso(input.range.start), utcIso(input.range.lastInstant()), input.timeZone);
    snapshot.byHour = revenueByHour(sold, input.timeZone);
    snapshot.payments = paymentShares(primary, input.primaryCode, input.rate);
    std::vector<CouponUsageOrder> couponOrders;
    for (const OrderDetail& detail : primary) {
        couponOrders.push_back({ detail.order.promotionCodeId, detail.order.couponCode, detail.order.codeDiscountMinor,
            voidTextOf(detail.order) });
    }
    snapshot.coupons = couponUsage(couponOrders, input.couponCodes);
    snapshot.serviceMinor = summary.serviceFeeMinor;
    return snapshot;
}

} // namespace tarlex::reports
