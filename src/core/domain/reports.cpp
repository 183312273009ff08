/*
 * Sums sold orders into discount totals, figures per product and a profit summary, leaving out
 * voided orders. Product profit is the line subtotal less the tax contained in it and its cost,
 * with taxInLines supplying that tax; the summary starts from the order totals instead. Money
 * stays in integer minor units and is added through checked arithmetic.
 */
#include "core/domain/reports.h"

#include "core/domain/cart.h"
#include "core/domain/pack.h"
#include "core/money/checked_math.h"
#include "core/money/js_math.h"

#include <algorithm>

namespace tarlex {

namespace {

void add(int64_t& sum, int64_t amount)
{
    sum = checkedAdd(sum, amount);
}

int64_t lineCost(const SoldLine& line)
{
    // Quantities can be fractional, so the cost is rounded for each line before it is summed: 199
    // at 0.25 is 49.75 and counts as 50.
    return jsRound(static_cast<double>(line.costMinor) * line.quantity);
}

} // namespace

DiscountTotals discountTotals(const std::vector<SoldOrder>& orders)
{
    int64_t promo = 0;
    int64_t manual = 0;
    int64_t code = 0;
    for (const SoldOrder& order : orders) {
        if (order.isVoided())
            continue;
        for (const SoldLine& line : order.lines)
            add(promo, line.promoDiscountMinor);
        add(manual, order.discountMinor);
        add(code, order.codeDiscountMinor);
    }
    // The first figure is promo plus manual; the code discounts are returned beside it and not
    // added in.
    return {checkedAdd(promo, manual), promo, code};
}

std::vector<int64_t> taxInLines(const SoldOrder& order)
{
    std::vector<int64_t> out(order.lines.size(), 0);
    if (order.taxMinor < 1)
        return out;
    // The total the order would have if its tax came on top of the prices. With a subtotal of 1000
    // and tax of 100, a total of 1100 means the lines contain no tax and stay at 0, while a total
    // of 1000 means the tax is inside them.
    const int64_t onTop = checkedSub(
        checkedAdd(checkedAdd(order.subtotalMinor, order.serviceFeeMinor), order.taxMinor), order.discountMinor);
    if (order.totalMinor == onTop)
        return out;
    // One line with a rate is enough for every line's own tax figure to be used.
    const bool lineRates = std::any_of(order.lines.begin(), order.lines.end(),
                                       [](const SoldLine& l) { return l.taxBp > 0; });
    if (lineRates) {
        for (size_t i = 0; i < order.lines.size(); ++i)
            out[i] = order.lines[i].taxMinor;
        return out;
    }
    if (order.lines.empty())
        return out;
    std::vector<int64_t> weights;
    weights.reserve(order.lines.size());
    for (const SoldLine& l : order.lines)
        weights.push_back(l.subtotalMinor);
    // Without line rates, the order's tax less the service fee's part is spread by line subtotal.
    // Plain rounding could miss the sum by a unit; this method hands the leftover units out, so
    // three equal lines sharing 10 get 3, 3 and 4 in some order.
    return allocateLargestRemainder(checkedSub(order.taxMinor, order.serviceTaxMinor), weights);
}

std::vector<TopProduct> allProducts(const std::vector<SoldOrder>& orders)
{
    std::vector<TopProduct> records; // in the order products were first sold
    for (const SoldOrder& order : orders) {
        if (order.isVoided())
            continue;
        const std::vector<int64_t> tax = taxInLines(order);
        for (size_t i = 0; i < order.lines.size(); ++i) {
            const SoldLine& line = order.lines[i];
            auto it = std::find_if(records.begin(), records.end(),
                                   [&line](const TopProduct& r) { return r.productId == line.productId; });
            // The record keeps the name from the first line seen for the product; later lines add
            // only to the figures.
            if (it == records.end())
                it = records.insert(records.end(), {line.productId, line.nameI18n, 0, 0, 0});
            const double packs = static_cast<double>(linePackQty(RawValue(line.packQty)));
            // The quantity is rounded to thousandths before the packs multiply it: 0.3336 in packs
            // of 6 becomes 0.334 and adds 2.004.
            it->quantity += packs * static_cast<double>(jsRound(line.quantity * 1000)) / 1000;
            add(it->revenueMinor, line.subtotalMinor);
            add(it->profitMinor, checkedSub(checkedSub(line.subtotalMinor, tax[i]), lineCost(line)));
        }
    }
    // Products with equal revenue stay in the order they were first sold.
    std::stable_sort(records.begin(), records.end(),
                     [](const TopProduct& a, const TopProduct& b) { return a.revenueMinor > b.revenueMinor; });
    return records;
}

ProfitSummary profitSummary(const std::vector<SoldOrder>& orders)
{
    int64_t revenue = 0;
    int64_t tax = 0;
    int64_t service = 0;
    int64_t cost = 0;
    ProfitSummary summary;
    for (const SoldOrder& order : orders) {
        if (order.isVoided())
            continue;
        add(revenue, order.totalMinor);
        add(tax, order.taxMinor);
        add(service, order.serviceFeeMinor);
        ++summary.orderCount;
        for (const SoldLine& line : order.lines) {
            // A cost of 0 or less counts as unknown: nothing is deducted, so the line's revenue
            // goes fully into the profit, and linesWithoutCost tells how many product lines did
            // so.
            if (line.costMinor > 0)
                add(cost, lineCost(line));
            else if (line.productId)
                ++summary.linesWithoutCost;
        }
    }
    const int64_t net = checkedSub(revenue, tax);
    summary.revenueMinor = revenue;
    summary.grossProfitMinor = checkedSub(net, cost);
    // The margin is in basis points of the net revenue: 500 of 2000 gives 2500. A net below 1
    // gives 0, which also avoids dividing by zero.
    summary.marginBp = net < 1 ? 0
                               : jsRound(static_cast<double>(summary.grossProfitMinor) / static_cast<double>(net)
                                         * 10000);
    summary.serviceFeeMinor = service;
    return summary;
}

} // namespace tarlex
