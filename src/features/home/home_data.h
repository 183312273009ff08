#pragma once

#include "core/back_office/reports.h"
#include "data/repositories/customer_repository.h"
#include "data/repositories/order_models.h"

#include <QString>

#include <cstdint>
#include <map>
#include <optional>
#include <vector>

namespace tarlex::home {

// The open debt of the store's customers: per currency (only positive totals) and the number
// of customers who owe.
struct DebtTotals {
    std::map<QString, int64_t> byCurrency {};
    int debtors = 0;
    bool operator==(const DebtTotals&) const = default;
};

// Sums the positive balances of the customers who owe, currency by currency.
DebtTotals debtTotalsOf(const std::vector<CustomerWithBalance>& owing);

// The currencies to show, the primary one first when it has a total, then the others by
// ascending code.
std::vector<QString> debtCurrencyOrder(const DebtTotals& totals, const QString& primary);

// Today's key figures from the day's sold orders: the revenue in the store's currency and
// the number of receipts.
struct TodayFigures {
    int64_t revenueMinor = 0;
    int receipts = 0;
    bool operator==(const TodayFigures&) const = default;
};
TodayFigures todayFiguresOf(const std::vector<OrderDetail>& sold, const QString& currencyCode);

// The day's average receipt and gross profit in the store's currency. The profit is none
// while no sold line carries its cost (costs unknown, or hidden from this member), since it
// would only repeat the revenue.
struct TodayEarnings {
    int64_t averageMinor = 0;
    std::optional<int64_t> grossProfitMinor {};
    int64_t marginBp = 0;
    // Line offers and receipt discounts given today; the tile shows only when some were.
    int64_t discountMinor = 0;
    bool operator==(const TodayEarnings&) const = default;
};
TodayEarnings todayEarningsOf(const std::vector<OrderDetail>& sold, const QString& currencyCode);

// A sold order as the report rules read it.
SoldOrder soldOrderOf(const OrderDetail& detail);

// The first word of the trimmed name (words split at runs of white space); empty without one.
QString greetingWord(const QString& name);

} // namespace tarlex::home
