#include "features/home/state/home_data.h"

#include "core/money/checked_math.h"

#include <QRegularExpression>

#include <algorithm>

namespace tarlex::home {

DebtTotals debtTotalsOf(const std::vector<CustomerWithBalance>& owing)
{
    DebtTotals totals;
    for (const CustomerWithBalance& customer : owing) {
        for (const auto& [currency, amount] : customer.balances) {
            // Saturated as the balances are: rows beyond what the program writes never wrap
            // into a negative debt.
            if (amount > 0) {
                int64_t& total = totals.byCurrency[currency];
                total = saturatedAdd(total, amount);
            }
        }
    }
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

QString greetingWord(const QString& name)
{
    static const QRegularExpression space(QStringLiteral("\\s+"), QRegularExpression::UseUnicodePropertiesOption);
    const QStringList words = name.trimmed().split(space, Qt::SkipEmptyParts);
    return words.isEmpty() ? QString() : words.first();
}

} // namespace tarlex::home
