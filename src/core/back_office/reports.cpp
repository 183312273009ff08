#include "core/back_office/reports.h"

#include "core/catalog/pack.h"
#include "core/errors.h"
#include "core/format/datetime.h"
#include "core/format/timezone.h"
#include "core/money/checked_math.h"
#include "core/money/js_math.h"
#include "core/sale/cart.h"

#include <algorithm>

namespace tarlex {

namespace {

int64_t lineCost(const SoldLine& line)
{
    return jsRound(static_cast<double>(line.costMinor) * line.quantity);
}

int64_t epochMsOf(const QString& iso)
{
    const auto instant = toInstant(QVariant(iso));
    if (!instant)
        throw FormatException(QStringLiteral("Invalid date format"), iso);
    return instant->toMSecsSinceEpoch();
}

constexpr int64_t kMsPerHour = 3'600'000;
constexpr int64_t kMsPerDay = 86'400'000;

int64_t floorMod(int64_t a, int64_t b)
{
    const int64_t r = a % b;
    return r < 0 ? r + b : r;
}

} // namespace

std::vector<HourBucket> revenueByHour(const std::vector<SoldOrder>& orders, const std::optional<QString>& timeZone)
{
    const auto zone = StoreZone::resolve(timeZone);
    std::vector<HourBucket> buckets(24);
    for (int h = 0; h < 24; ++h)
        buckets[static_cast<size_t>(h)].hour = h;
    for (const SoldOrder& order : orders) {
        if (order.isVoided())
            continue;
        const int64_t ms = epochMsOf(order.soldAt);
        const int64_t local = checkedAdd(ms, int64_t { zone->offsetMinutesAt(ms) } * 60'000);
        HourBucket& b = buckets[static_cast<size_t>(floorMod(local, kMsPerDay) / kMsPerHour)];
        addTo(b.revenueMinor, order.totalMinor);
        ++b.orders;
    }
    return buckets;
}

std::vector<DayBucket> revenueByDay(const std::vector<SoldOrder>& orders, const QString& rangeStartIso,
    const QString& rangeLastIso, const std::optional<QString>& timeZone)
{
    std::vector<DayBucket> buckets;
    const auto bucketOf = [&buckets](const QString& day) {
        return std::find_if(buckets.begin(), buckets.end(), [&day](const DayBucket& b) { return b.day == day; });
    };
    const int64_t last = epochMsOf(rangeLastIso);
    for (int64_t t = epochMsOf(rangeStartIso); t <= last; t += kMsPerDay) {
        const QString day = storeDayKey(t, timeZone);
        if (bucketOf(day) == buckets.end())
            buckets.push_back({ day, 0, 0, 0 });
        if (last - t < kMsPerDay)
            break;
    }
    for (const SoldOrder& order : orders) {
        if (order.isVoided())
            continue;
        const auto it = bucketOf(storeDayKey(epochMsOf(order.soldAt), timeZone));
        if (it == buckets.end())
            continue;
        addTo(it->revenueMinor, order.totalMinor);
        ++it->orders;
        addTo(it->taxMinor, order.taxMinor);
    }
    std::sort(buckets.begin(), buckets.end(),
        [](const DayBucket& a, const DayBucket& b) { return QString::compare(a.day, b.day) < 0; });
    return buckets;
}

DiscountTotals discountTotals(const std::vector<SoldOrder>& orders)
{
    int64_t promo = 0;
    int64_t manual = 0;
    int64_t code = 0;
    for (const SoldOrder& order : orders) {
        if (order.isVoided())
            continue;
        for (const SoldLine& line : order.lines)
            addTo(promo, line.promoDiscountMinor);
        addTo(manual, order.discountMinor);
        addTo(code, order.codeDiscountMinor);
    }
    return { checkedAdd(promo, manual), promo, code };
}

std::vector<int64_t> taxInLines(const SoldOrder& order)
{
    std::vector<int64_t> out(order.lines.size(), 0);
    if (order.taxMinor < 1)
        return out;
    const int64_t onTop = checkedSub(
        checkedAdd(checkedAdd(order.subtotalMinor, order.serviceFeeMinor), order.taxMinor), order.discountMinor);
    if (order.totalMinor == onTop)
        return out;
    const bool lineRates
        = std::any_of(order.lines.begin(), order.lines.end(), [](const SoldLine& l) { return l.taxBp > 0; });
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
            auto it = std::find_if(
                records.begin(), records.end(), [&line](const TopProduct& r) { return r.productId == line.productId; });
            if (it == records.end())
                it = records.insert(records.end(), { line.productId, line.nameI18n, 0, 0, 0 });
            const double packs = static_cast<double>(linePackQty(RawValue(line.packQty)));
            it->quantity += packs * static_cast<double>(jsRound(line.quantity * 1000)) / 1000;
            addTo(it->revenueMinor, line.subtotalMinor);
            addTo(it->profitMinor, checkedSub(checkedSub(line.subtotalMinor, tax[i]), lineCost(line)));
        }
    }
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
        addTo(revenue, order.totalMinor);
        addTo(tax, order.taxMinor);
        addTo(service, order.serviceFeeMinor);
        ++summary.orderCount;
        for (const SoldLine& line : order.lines) {
            if (line.costMinor > 0)
                addTo(cost, lineCost(line));
            else if (line.productId)
                ++summary.linesWithoutCost;
        }
    }
    const int64_t net = checkedSub(revenue, tax);
    summary.revenueMinor = revenue;
    summary.grossProfitMinor = checkedSub(net, cost);
    summary.marginBp
        = net < 1 ? 0 : jsRound(static_cast<double>(summary.grossProfitMinor) / static_cast<double>(net) * 10000);
    summary.serviceFeeMinor = service;
    return summary;
}

} // namespace tarlex
