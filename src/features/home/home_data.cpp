/*
 * Turns customers and sold orders into the figures the home page shows, without touching widgets
 * or providers. Amounts stay in integer minor units and different currencies are not added
 * together: debts are kept per currency, and revenue and earnings take a single currency and leave
 * the others out. For the earnings, orders are first reshaped by soldOrderOf and then passed to
 * the shared report rules.
 */
#include "features/home/home_data.h"

#include "core/money/js_math.h"

#include <QRegularExpression>

#include <algorithm>

namespace tarlex::home {

DebtTotals debtTotalsOf(const std::vector<CustomerWithBalance>& owing)
{
    DebtTotals totals;
    for (const CustomerWithBalance& customer : owing) {
        for (const auto& [currency, amount] : customer.balances) {
            // A credit in one customer's account must not reduce what another owes: balances of
            // 500 and -200 give a debt of 500, not 300.
            if (amount > 0) {
                totals.byCurrency[currency] += amount;
            }
        }
    }
    // Counts every customer passed in, even one without a positive balance, so the list must
    // already hold only those who owe.
    totals.debtors = int(owing.size());
    return totals;
}

std::vector<QString> debtCurrencyOrder(const DebtTotals& totals, const QString& primary)
{
    std::vector<QString> order;
    if (totals.byCurrency.contains(primary)) {
        order.push_back(primary);
    }
    // The map keeps its codes in ascending order already.
    for (const auto& [currency, amount] : totals.byCurrency) {
        if (currency != primary) {
            order.push_back(currency);
        }
    }
    return order;
}

TodayFigures todayFiguresOf(const std::vector<OrderDetail>& sold, const QString& currencyCode)
{
    TodayFigures figures;
    for (const OrderDetail& detail : sold) {
        ++figures.receipts;
        if (detail.order.currencyCode == currencyCode) {
            figures.revenueMinor += detail.order.totalMinor;
        }
    }
    return figures;
}

SoldOrder soldOrderOf(const OrderDetail& detail)
{
    SoldOrder sold;
    // The settling time wins over the creation time, as in dayRevenueOf, so both place an order at
    // the same moment.
    const QDateTime at = detail.order.settledAt.value_or(detail.order.createdAt);
    sold.soldAt = at.toUTC().toString(Qt::ISODateWithMs);
    sold.totalMinor = detail.order.totalMinor;
    if (detail.order.voidedAt) {
        sold.voidedAt = detail.order.voidedAt->toUTC().toString(Qt::ISODateWithMs);
    }
    sold.taxMinor = detail.order.taxMinor;
    sold.subtotalMinor = detail.order.subtotalMinor;
    sold.discountMinor = detail.order.discountMinor;
    sold.codeDiscountMinor = detail.order.codeDiscountMinor;
    for (const OrderItemRow& item : detail.items) {
        // Thousandths become units, so 1500 is a quantity of 1.5. A missing cost becomes 0, which
        // todayEarningsOf reads as unknown, and a pack size below 1 is raised to 1.
        sold.lines.push_back({ .productId = item.productId,
            .nameI18n = item.productNameI18n,
            .quantity = double(item.quantityMilli) / 1000.0,
            .subtotalMinor = item.subtotalMinor,
            .costMinor = item.costMinorSnapshot.value_or(0),
            .packQty = item.packQty < 1 ? 1 : item.packQty,
            .taxMinor = item.taxMinor,
            .taxBp = item.taxBp,
            .promoDiscountMinor = item.promoDiscountMinor });
    }
    return sold;
}

TodayEarnings todayEarningsOf(const std::vector<OrderDetail>& sold, const QString& currencyCode)
{
    std::vector<SoldOrder> orders;
    bool costed = false;
    for (const OrderDetail& detail : sold) {
        if (detail.order.currencyCode != currencyCode) {
            continue;
        }
        orders.push_back(soldOrderOf(detail));
        for (const SoldLine& line : orders.back().lines) {
            // One line with a positive cost is enough to show a profit for the whole day; lines
            // without a cost then count as costing nothing.
            costed = costed || line.costMinor > 0;
        }
    }
    TodayEarnings earnings;
    // Without an order in this currency the default figures stand, and the average below is not
    // divided by a count of zero.
    if (orders.empty()) {
        return earnings;
    }
    const ProfitSummary summary = profitSummary(orders);
    earnings.averageMinor = jsRound(double(summary.revenueMinor) / double(summary.orderCount));
    earnings.discountMinor = discountTotals(orders).discountMinor;
    if (costed) {
        earnings.grossProfitMinor = summary.grossProfitMinor;
        earnings.marginBp = summary.marginBp;
    }
    return earnings;
}

QString greetingWord(const QString& name)
{
    // Built once and reused. The Unicode option makes it split at spaces beyond the ASCII ones
    // too.
    static const QRegularExpression space(QStringLiteral("\\s+"), QRegularExpression::UseUnicodePropertiesOption);
    const QStringList words = name.trimmed().split(space, Qt::SkipEmptyParts);
    return words.isEmpty() ? QString() : words.first();
}

} // namespace tarlex::home
