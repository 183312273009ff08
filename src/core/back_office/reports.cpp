/*
 * Sums sold orders into back-office figures: revenue by store hour and day, products ranked by
 * revenue, gross profit, and discounts. The functions over order lists each fill one tally and
 * return its result; a caller can also feed the tallies directly, with amounts already summed. For
 * products, taxInLines first works on the whole order, and its entries then go to
 * ProductTally::add line by line. Amounts stay in integer minor units; doubles come in only for
 * quantities and ratios.
 */
#include "core/back_office/reports.h"

#include "core/catalog/pack.h"
#include "core/errors.h"
#include "core/format/calendar_days.h"
#include "core/format/datetime.h"
#include "core/format/timezone.h"
#include "core/money/checked_math.h"
#include "core/money/js_math.h"
#include "core/sale/cart.h"

#include <algorithm>

namespace tarlex {

namespace {

// The product is rounded to whole minor units: 1250 at quantity 0.5 gives 625. packQty does not
// enter, so costMinor has to be the cost of one unit of the line's level.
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

// C++ gives the remainder the sign of the dividend, so a time before 1970 would yield a negative
// bucket index. With b positive, -1 ms in a day becomes 86399999, which is hour 23.
int64_t floorMod(int64_t a, int64_t b)
{
    const int64_t r = a % b;
    return r < 0 ? r + b : r;
}

} // namespace

HourTally::HourTally(const std::optional<QString>& timeZone)
    : m_zone(StoreZone::resolve(timeZone))
    , m_buckets(24)
{
    for (int h = 0; h < 24; ++h)
        m_buckets[static_cast<size_t>(h)].hour = h;
}

void HourTally::add(int64_t soldAtMs, int64_t totalMinor, int64_t orders)
{
    // The offset is taken at the sale's own instant, so sales on both sides of a clock change land
    // in the right hours. At 180 minutes, 22:30 UTC becomes 01:30 and goes to bucket 1.
    const int64_t local = checkedAdd(soldAtMs, int64_t { m_zone->offsetMinutesAt(soldAtMs) } * 60'000);
    HourBucket& b = m_buckets[static_cast<size_t>(floorMod(local, kMsPerDay) / kMsPerHour)];
    addTo(b.revenueMinor, totalMinor);
    addTo(b.orders, orders);
}

namespace {

// The store-local day number of an instant: days since 1970-01-01 on the store's wall clock.
int64_t localDayOf(int64_t epochMs, const StoreZone& zone)
{
    const Int128 local = Int128 { epochMs } + Int128 { zone.offsetMinutesAt(epochMs) } * 60'000;
    Int128 day = local / kMsPerDay;
    // Division truncates toward zero, which would put the last hours before 1970 on day 0; a
    // negative remainder moves them to day -1.
    if (local % kMsPerDay < 0)
        --day;
    return static_cast<int64_t>(day);
}

// More days than any report range spans (ten years and a margin); a wider pair of instants
// is refused rather than allocated.
constexpr int64_t kMaxReportDays = 4000;

} // namespace

DayTally::DayTally(int64_t rangeStartMs, int64_t rangeLastMs, const std::optional<QString>& timeZone)
    : m_zone(StoreZone::resolve(timeZone))
{
    // Whole calendar days, so that a change of the clock (a 23- or 25-hour day, or one that
    // begins at 01:00) neither skips nor repeats a day.
    m_firstDay = localDayOf(rangeStartMs, *m_zone);
    const int64_t lastDay = localDayOf(rangeLastMs, *m_zone);
    if (lastDay < m_firstDay)
        return;
    if (lastDay - m_firstDay >= kMaxReportDays)
        throw RangeError(QStringLiteral("rangeLast"), QString::number(rangeLastMs), QStringLiteral("Zu viele Tage"));
    m_buckets.reserve(static_cast<size_t>(lastDay - m_firstDay + 1));
    for (int64_t day = m_firstDay; day <= lastDay; ++day)
        m_buckets.push_back({ calendar_days::dayKeyText(calendar_days::ymdOf(day)), 0, 0, 0 });
}

void DayTally::add(int64_t soldAtMs, int64_t totalMinor, int64_t taxMinor, int64_t orders)
{
    // Buckets are consecutive days, so a subtraction finds the index; days before the range come
    // out negative, days after it past the end.
    const int64_t index = localDayOf(soldAtMs, *m_zone) - m_firstDay;
    if (index < 0 || index >= int64_t(m_buckets.size()))
        return;
    DayBucket& b = m_buckets[static_cast<size_t>(index)];
    addTo(b.revenueMinor, totalMinor);
    addTo(b.orders, orders);
    addTo(b.taxMinor, taxMinor);
}

bool ProductTally::add(const SoldLine& line, int64_t taxOut)
{
    const int64_t packs = linePackQty(RawValue(line.packQty));
    // Rounding to thousandths comes before multiplying by packs, so the pack size cannot magnify a
    // double's error: quantity 1.5 with packs 12 gives 1500 x 12 = 18000, or 18 base units. A line
    // whose cost is 0 counts its whole amount after tax as profit.
    return addSums(line.productId, checkedMul(packs, jsRound(line.quantity * 1000)), line.subtotalMinor,
        checkedSub(checkedSub(line.subtotalMinor, taxOut), lineCost(line)));
}

bool ProductTally::addSums(
    const std::optional<QString>& productId, int64_t quantityMilli, int64_t revenueMinor, int64_t profitMinor)
{
    qsizetype at = -1;
    bool opened = false;
    if (!productId) {
        if (m_noProduct < 0) {
            m_noProduct = qsizetype(m_records.size());
            opened = true;
        }
        at = m_noProduct;
    } else {
        const auto found = m_byProduct.constFind(*productId);
        if (found == m_byProduct.constEnd()) {
            at = qsizetype(m_records.size());
            m_byProduct.insert(*productId, at);
            opened = true;
        } else {
            at = *found;
        }
    }
    if (opened) {
        // Both vectors grow together, so one index serves a record and its exact quantity.
        // References are taken only afterwards, since push_back may move the elements.
        m_records.push_back({ productId, {}, 0, 0, 0 });
        m_milli.push_back(0);
        m_opened = at;
    }
    const auto i = static_cast<size_t>(at);
    TopProduct& r = m_records[i];
    addTo(m_milli[i], quantityMilli);
    r.quantity = static_cast<double>(m_milli[i]) / 1000;
    addTo(r.revenueMinor, revenueMinor);
    addTo(r.profitMinor, profitMinor);
    return opened;
}

// Names the record opened last, so it has to be called before another product opens one. Before
// the first record it does nothing.
void ProductTally::nameOpened(LocalizedText name)
{
    if (m_opened >= 0)
        m_records[static_cast<size_t>(m_opened)].nameI18n = std::move(name);
}

std::vector<TopProduct> ProductTally::finish() &&
{
    // The records leave while the product index stays behind, so the tally is not to be fed again.
    std::vector<TopProduct> records = std::move(m_records);
    std::stable_sort(records.begin(), records.end(),
        [](const TopProduct& a, const TopProduct& b) { return a.revenueMinor > b.revenueMinor; });
    return records;
}

void ProfitTally::add(const SoldOrder& order)
{
    if (order.isVoided())
        return;
    addTo(m_sums.revenue, order.totalMinor);
    addTo(m_sums.tax, order.taxMinor);
    addTo(m_sums.service, order.serviceFeeMinor);
    ++m_sums.orders;
    for (const SoldLine& line : order.lines) {
        // A product line without a cost lowers no profit but is counted, so the summary can show
        // how many lines its profit leaves uncosted. Lines with neither cost nor product enter
        // neither figure.
        if (line.costMinor > 0)
            addTo(m_sums.cost, lineCost(line));
        else if (line.productId)
            ++m_sums.withoutCost;
    }
}

void ProfitTally::merge(const Sums& other)
{
    addTo(m_sums.revenue, other.revenue);
    addTo(m_sums.tax, other.tax);
    addTo(m_sums.service, other.service);
    addTo(m_sums.cost, other.cost);
    addTo(m_sums.orders, other.orders);
    addTo(m_sums.withoutCost, other.withoutCost);
}

ProfitSummary ProfitTally::finish() const
{
    // Revenue 11000, tax 1000 and cost 6000 give net 10000, gross profit 4000 and a margin of 4000
    // basis points, or 40 %.
    const int64_t net = checkedSub(m_sums.revenue, m_sums.tax);
    ProfitSummary summary;
    summary.revenueMinor = m_sums.revenue;
    summary.grossProfitMinor = checkedSub(net, m_sums.cost);
    // Without a positive net the margin is 0, which also avoids dividing by zero.
    summary.marginBp
        = net < 1 ? 0 : jsRound(static_cast<double>(summary.grossProfitMinor) / static_cast<double>(net) * 10000);
    summary.orderCount = m_sums.orders;
    summary.linesWithoutCost = m_sums.withoutCost;
    summary.serviceFeeMinor = m_sums.service;
    return summary;
}

void DiscountTally::add(const SoldOrder& order)
{
    if (order.isVoided())
        return;
    for (const SoldLine& line : order.lines)
        addTo(m_sums.promo, line.promoDiscountMinor);
    addTo(m_sums.manual, order.discountMinor);
    addTo(m_sums.code, order.codeDiscountMinor);
}

void DiscountTally::merge(const Sums& other)
{
    addTo(m_sums.promo, other.promo);
    addTo(m_sums.manual, other.manual);
    addTo(m_sums.code, other.code);
}

DiscountTotals DiscountTally::finish() const
{
    // The code discount stays out of the first figure: promo 300, manual 500 and code 200 give
    // 800, 300 and 200.
    return { checkedAdd(m_sums.promo, m_sums.manual), m_sums.promo, m_sums.code };
}

std::vector<HourBucket> revenueByHour(const std::vector<SoldOrder>& orders, const std::optional<QString>& timeZone)
{
    HourTally tally(timeZone);
    for (const SoldOrder& order : orders) {
        // The tally sees only a time and amounts, so voided orders have to be held back here.
        if (!order.isVoided())
            tally.add(epochMsOf(order.soldAt), order.totalMinor);
    }
    return tally.buckets();
}

std::vector<DayBucket> revenueByDay(const std::vector<SoldOrder>& orders, const QString& rangeStartIso,
    const QString& rangeLastIso, const std::optional<QString>& timeZone)
{
    const int64_t last = epochMsOf(rangeLastIso);
    DayTally tally(epochMsOf(rangeStartIso), last, timeZone);
    for (const SoldOrder& order : orders) {
        if (!order.isVoided())
            tally.add(epochMsOf(order.soldAt), order.totalMinor, order.taxMinor);
    }
    return tally.finish();
}

DiscountTotals discountTotals(const std::vector<SoldOrder>& orders)
{
    DiscountTally tally;
    for (const SoldOrder& order : orders)
        tally.add(order);
    return tally.finish();
}

std::vector<int64_t> taxInLines(const SoldOrder& order)
{
    std::vector<int64_t> out(order.lines.size(), 0);
    if (order.taxMinor < 1)
        return out;
    // The total the order would have with tax added on top, say 10000 + 500 service + 1000 tax - 0
    // discount = 11500. If the real total matches, the line amounts hold no tax to take out;
    // otherwise it is treated as contained.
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
    // Tax on the service fee belongs to no line and comes off first. Tax 1000 with 100 on service
    // leaves 900, which subtotals of 2000 and 1000 split into 600 and 300.
    return allocateLargestRemainder(checkedSub(order.taxMinor, order.serviceTaxMinor), weights);
}

std::vector<TopProduct> allProducts(const std::vector<SoldOrder>& orders)
{
    ProductTally tally;
    for (const SoldOrder& order : orders) {
        if (order.isVoided())
            continue;
        const std::vector<int64_t> tax = taxInLines(order);
        for (size_t i = 0; i < order.lines.size(); ++i) {
            if (tally.add(order.lines[i], tax[i]))
                tally.nameOpened(order.lines[i].nameI18n);
        }
    }
    return std::move(tally).finish();
}

ProfitSummary profitSummary(const std::vector<SoldOrder>& orders)
{
    ProfitTally tally;
    for (const SoldOrder& order : orders)
        tally.add(order);
    return tally.finish();
}

} // namespace tarlex
