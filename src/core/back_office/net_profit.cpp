/*
 * Starts from the sales profit and takes off expenses and payroll, each behind its own switch.
 * Each cost block sums its amounts in the base currency and appends one negated line, and the net
 * is the sum of the lines. Amounts that cannot be brought into the base currency are gathered per
 * currency and stay out of the totals.
 */
#include "core/back_office/net_profit.h"

#include "core/money/checked_math.h"
#include "core/money/product_price.h"

#include <algorithm>
#include <map>

namespace tarlex {

namespace {

// The sums per currency, sorted by code.
std::vector<UnconvertedAmount> byCode(const std::map<QString, int64_t>& sums)
{
    std::vector<UnconvertedAmount> out;
    for (const auto& [code, amount] : sums)
        out.push_back({ amount, code });
    return out;
}

QString categoryKeyText(const NetProfitExpense& e)
{
    // The prefixes keep an id apart from a category key with the same text. Expenses with neither
    // share the group "key:".
    if (e.categoryId)
        return QStringLiteral("id:") + *e.categoryId;
    return QStringLiteral("key:") + e.categoryKey.value_or(QString());
}

std::optional<int64_t> baseAmount(
    const NetProfitExpense& e, const QString& baseCode, const std::optional<RatePair>& ratePair)
{
    if (e.currencyCode == baseCode)
        return e.amountMinor;
    if (!ratePair || !e.rateMicros || *e.rateMicros < 1)
        return std::nullopt;
    // The pair supplies only the codes; the rate is the one recorded with the expense, so a later
    // rate does not change the result for it.
    return convertBetween(e.amountMinor, e.currencyCode, baseCode,
        RateContext { ratePair->baseCode, ratePair->quoteCode, *e.rateMicros });
}

} // namespace

NetProfitResult netProfit(const std::vector<NetProfitExpense>& expenses, bool includeExpenses,
    const std::vector<NetProfitPayout>& payouts, bool includePayroll, const QString& baseCode,
    const std::optional<RatePair>& ratePair, int64_t salesProfitMinor)
{
    NetProfitResult result;
    result.lines.push_back({ QStringLiteral("salesProfit"), salesProfitMinor });
    std::map<QString, int64_t> unconvertedExpenses;
    std::map<QString, int64_t> unconvertedPayroll;
    std::vector<std::pair<QString, NetProfitCategory>> categories;

    if (includeExpenses) {
        int64_t total = 0;
        for (const NetProfitExpense& e : expenses) {
            if (e.voided)
                continue;
            const auto amount = baseAmount(e, baseCode, ratePair);
            if (!amount) {
                // Unconverted expenses skip the categories too, so the category amounts add up to
                // the same total as the expenses line.
                addTo(unconvertedExpenses[e.currencyCode], e.amountMinor);
                continue;
            }
            const QString key = categoryKeyText(e);
            auto it
                = std::find_if(categories.begin(), categories.end(), [&key](const auto& c) { return c.first == key; });
            if (it == categories.end()) {
                NetProfitCategory category;
                category.id = e.categoryId;
                if (!e.categoryId)
                    category.key = e.categoryKey;
                // Inserting can reallocate the vector, so the returned iterator replaces the old
                // one before it is used below.
                it = categories.insert(categories.end(), { key, category });
            }
            addTo(it->second.amountMinor, *amount);
            addTo(total, *amount);
        }
        // Added even for a total of zero: the switch alone decides whether the line exists.
        result.lines.push_back({ QStringLiteral("expenses"), checkedNeg(total) });
    }
    if (includePayroll) {
        int64_t total = 0;
        for (const NetProfitPayout& p : payouts) {
            // Payouts carry no rate, so one in another currency stays unconverted even when a
            // ratePair is given.
            if (p.currencyCode == baseCode)
                addTo(total, p.amountMinor);
            else
                addTo(unconvertedPayroll[p.currencyCode], p.amountMinor);
        }
        result.lines.push_back({ QStringLiteral("payroll"), checkedNeg(total) });
    }

    // Largest amount first; equal amounts follow the prefixed key, which is unique per group, so
    // the order does not depend on the order of the expenses.
    std::stable_sort(categories.begin(), categories.end(), [](const auto& a, const auto& b) {
        if (a.second.amountMinor != b.second.amountMinor)
            return a.second.amountMinor > b.second.amountMinor;
        return QString::compare(a.first, b.first) < 0;
    });
    // The grouping key is dropped here, so sorting has to come before.
    for (auto& [key, category] : categories)
        result.categories.push_back(std::move(category));
    for (const NetProfitLine& line : result.lines)
        addTo(result.netMinor, line.amountMinor);
    result.unconvertedExpenses = byCode(unconvertedExpenses);
    result.unconvertedPayroll = byCode(unconvertedPayroll);
    // Tells which switches were on, not whether there was any cost.
    result.hasCosts = includeExpenses || includePayroll;
    return result;
}

} // namespace tarlex
