#pragma once

#include "data/repositories/customer_repository.h"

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

// The first word of the trimmed name (words split at runs of white space); empty without one.
QString greetingWord(const QString& name);

} // namespace tarlex::home
