// The snapshot read row by row against the figures computed the straightforward way from the
// fully loaded orders (the reference below), on random months of a seeded file: several
// currencies, voids, open and settled table bills, tax on top and included, service charges,
// lines without product, coupons, change in another currency, costs hidden. Every figure
// must be equal, down to the order of products of equal revenue and the bits of the summed
// quantities (summed exactly in thousandths). The sales summary gives the same figures from
// its summed days.
#include "app_state/session/app_session.h"
#include "core/catalog/pack.h"
#include "core/format/datetime.h"
#include "core/format/timezone.h"
#include "core/money/checked_math.h"
#include "core/money/js_math.h"
#include "data/repositories/report_repository.h"
#include "data/repositories/report_summary.h"
#include "features/pos/till_fixture.h"
#include "features/reports/state/report_providers.h"
#include "features/reports/state/report_snapshot.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <random>

namespace report_snapshot_reference_test {

namespace {

using namespace tarlex;
using namespace tarlex::reports;

// ---- The reference: every figure from the whole list of loaded orders, searched linearly.

int64_t refMsOf(const QString& iso)
{
    // Text that can't be read as a time throws, so a bad timestamp stops the test instead of
    // slipping into some bucket.
    const auto instant = toInstant(QVariant(iso));
    if (!instant)
        throw FormatException(QStringLiteral("Invalid date format"), iso);
    return instant->toMSecsSinceEpoch();
}

// Cost is rounded line by line, before any summing. Two lines of cost 333 and quantity 1.25 come
// to 416.25 each, so they cost 416 + 416 = 832, not the 832.5 of an unrounded sum.
int64_t refLineCost(const SoldLine& line)
{
    return jsRound(static_cast<double>(line.costMinor) * line.quantity);
}

int64_t refFloorMod(int64_t a, int64_t b)
{
    // The % of C++ keeps the sign of its left side, so -1 % 86'400'000 is -1. Adding b turns it
    // into 86'399'999, hour 23, where the plain remainder could give a negative bucket index.
    const int64_t r = a % b;
    return r < 0 ? r + b : r;
}

std::vector<HourBucket> refByHour(const std::vector<SoldOrder>& orders, const std::optional<QString>& timeZone)
{
    const auto zone = StoreZone::resolve(timeZone);
    // All 24 hours are present from the start, so an hour without sales stays in the result with
    // zeros.
    std::vector<HourBucket> buckets(24);
    for (int h = 0; h < 24; ++h)
        buckets[static_cast<size_t>(h)].hour = h;
    for (const SoldOrder& order : orders) {
        if (order.isVoided())
            continue;
        const int64_t ms = refMsOf(order.soldAt);
        // The offset is asked for at the instant of the sale, so sales on either side of a clock
        // change use their own offset. A sale at 22:30 UTC with an offset of 180 minutes becomes
        // 25.5 hours into the UTC day, which the modulo brings to 01:30, hour 1.
        const int64_t local = ms + int64_t { zone->offsetMinutesAt(ms) } * 60'000;
        HourBucket& b = buckets[static_cast<size_t>(refFloorMod(local, 86'400'000) / 3'600'000)];
        b.revenueMinor += order.totalMinor;
        ++b.orders;
    }
    return buckets;
}

// Buckets are laid out first, from the range alone, and the orders are then added to them. Days
// without sales thus appear with zeros, and the orders can't add days of their own.
std::vector<DayBucket> refByDay(const std::vector<SoldOrder>& orders, const QString& startIso, const QString& lastIso,
    const std::optional<QString>& timeZone)
{
    std::vector<DayBucket> buckets;
    const auto bucketOf = [&buckets](const QString& day) {
        return std::find_if(buckets.begin(), buckets.end(), [&day](const DayBucket& b) { return b.day == day; });
    };
    const int64_t last = refMsOf(lastIso);
    // Steps are 24 hours long, whatever the length of the local day. From 00:00 on the 25-hour day
    // that ends summer time, the next step lands at 23:00 of the same day, so the key is looked up
    // before a bucket is added.
    for (int64_t t = refMsOf(startIso); t <= last; t += 86'400'000) {
        const QString day = storeDayKey(t, timeZone);
        if (bucketOf(day) == buckets.end())
            buckets.push_back({ day, 0, 0, 0 });
        if (last - t < 86'400'000)
            break;
    }
    for (const SoldOrder& order : orders) {
        if (order.isVoided())
            continue;
        const auto it = bucketOf(storeDayKey(refMsOf(order.soldAt), timeZone));
        // A sale whose day has no bucket is left out rather than widening the range.
        if (it == buckets.end())
            continue;
        it->revenueMinor += order.totalMinor;
        ++it->orders;
        it->taxMinor += order.taxMinor;
    }
    // QString::compare goes by character codes and not by the rules of a language, so the order of
    // the day keys doesn't change with the locale of the machine.
    std::sort(buckets.begin(), buckets.end(),
        [](const DayBucket& a, const DayBucket& b) { return QString::compare(a.day, b.day) < 0; });
    return buckets;
}

// Builds one record per product in the order of first sale. The name comes from the first line
// met, so later names of the same product are ignored. Lines without a product all meet in a
// single record, because two empty optionals compare equal.
std::vector<TopProduct> refAllProducts(const std::vector<SoldOrder>& orders)
{
    std::vector<TopProduct> records;
    std::vector<int64_t> milli; // each record's quantity in thousandths, summed exactly
    for (const SoldOrder& order : orders) {
        if (order.isVoided())
            continue;
        const std::vector<int64_t> tax = taxInLines(order);
        for (size_t i = 0; i < order.lines.size(); ++i) {
            const SoldLine& line = order.lines[i];
            auto it = std::find_if(
                records.begin(), records.end(), [&line](const TopProduct& r) { return r.productId == line.productId; });
            if (it == records.end()) {
                it = records.insert(records.end(), { line.productId, line.nameI18n, 0, 0, 0 });
                // records and milli grow together, so the position of a record is also the
                // position of its sum. Adding to one without the other would credit quantities to
                // the wrong product.
                milli.push_back(0);
            }
            int64_t& sum = milli[size_t(it - records.begin())];
            // Whole thousandths add up to the same sum in any order, which doubles don't promise.
            // A line of quantity 1.5 with a pack factor of 6 adds 6 * 1500 = 9000.
            sum += linePackQty(RawValue(line.packQty)) * jsRound(line.quantity * 1000);
            // The quantity is set anew from the exact sum rather than added to, so the result
            // carries the rounding of one division only: 9000 gives 9.
            it->quantity = static_cast<double>(sum) / 1000;
            it->revenueMinor += line.subtotalMinor;
            // tax[i] belongs to the line at the same index, so taxInLines must keep the order of
            // order.lines. Tax and cost both come off the subtotal before it counts as profit.
            it->profitMinor += line.subtotalMinor - tax[i] - refLineCost(line);
        }
    }
    // Products of equal revenue must keep the order of their first sale, since expectSame compares
    // the lists position by position. std::sort would be free to swap them.
    std::stable_sort(records.begin(), records.end(),
        [](const TopProduct& a, const TopProduct& b) { return a.revenueMinor > b.revenueMinor; });
    return records;
}

ProfitSummary refProfit(const std::vector<SoldOrder>& orders)
{
    int64_t revenue = 0;
    int64_t tax = 0;
    int64_t service = 0;
    int64_t cost = 0;
    ProfitSummary summary;
    for (const SoldOrder& order : orders) {
        if (order.isVoided())
            continue;
        revenue += order.totalMinor;
        tax += order.taxMinor;
        service += order.serviceFeeMinor;
        ++summary.orderCount;
        for (const SoldLine& line : order.lines) {
            // A cost of zero or less is taken as not recorded and adds nothing. Only lines with a
            // product are then counted as lacking a cost; a custom line without product is passed
            // over.
            if (line.costMinor > 0)
                cost += refLineCost(line);
            else if (line.productId)
                ++summary.linesWithoutCost;
        }
    }
    // The service fee stays within net revenue, as only tax is taken off here. It is reported
    // beside the profit, not subtracted from it.
    const int64_t net = revenue - tax;
    summary.revenueMinor = revenue;
    summary.grossProfitMinor = net - cost;
    // The margin is in basis points of net revenue: net 10000 and cost 6500 leave 3500, which is
    // 3500 basis points or 35 percent. A net below 1 gives 0, which keeps zero out of the divisor
    // and avoids a margin on negative revenue.
    summary.marginBp
        = net < 1 ? 0 : jsRound(static_cast<double>(summary.grossProfitMinor) / static_cast<double>(net) * 10000);
    summary.serviceFeeMinor = service;
    return summary;
}

std::optional<QString> refVoidText(const OrderRow& order)
{
    if (!order.voidedAt)
        return std::nullopt;
    return order.voidedAt->toUTC().toString(Qt::ISODateWithMs);
}

// Cash and other methods come from two sources: cash per currency from expectedCash, which sees
// the change given back, and the rest from the method totals of summarize. Both lists are then
// converted to the primary currency, given percentages and sorted.
std::vector<PaymentShare> refPayments(
    const std::vector<OrderDetail>& orders, const QString& primaryCode, const std::optional<RateContext>& rate)
{
    std::vector<ShiftOrder> shiftOrders;
    std::vector<ShiftPayment> cashPayments;
    for (const OrderDetail& detail : orders) {
        // Voided orders are still handed to summarize, while their payments are kept out of the
        // cash list by the check that follows.
        shiftOrders.push_back(toShiftOrder(detail));
        if (detail.order.voidedAt)
            continue;
        for (ShiftPayment& payment : toShiftPayments(detail))
            cashPayments.push_back(std::move(payment));
    }
    std::vector<PaymentShare> shares;
    for (const CashExpectation& cash : expectedCash(cashPayments, {})) {
        const int64_t net = cash.cashInMinor - cash.changeGivenMinor;
        // Only a net of exactly zero is dropped. A currency that left the till as change but
        // hardly came in has a negative net, and it keeps its own row.
        if (net != 0)
            shares.push_back({ QStringLiteral("cash"), cash.currencyCode, net });
    }
    for (const MethodTotal& total : summarize(shiftOrders, primaryCode).methodTotals) {
        // Cash is skipped here because the loop above has already added it, net of change; taking
        // it again would count it twice.
        if (total.methodKey != QLatin1String("cash") && total.amountMinor != 0)
            shares.push_back({ total.methodKey, total.currencyCode, total.amountMinor });
    }
    int64_t sum = 0;
    for (PaymentShare& share : shares) {
        share.primaryMinor = convertReportAmount(share.amountMinor, share.currencyCode, primaryCode, rate);
        // Negative amounts and those that couldn't be converted stay out of the base of the
        // percentages.
        if (share.primaryMinor && *share.primaryMinor > 0)
            sum += *share.primaryMinor;
    }
    for (PaymentShare& share : shares) {
        // The clamp holds a negative share at 0 percent. With converted amounts 7500, 2500 and
        // -500 the base is 10000, and the percentages are 75, 25 and 0. A share without a
        // converted amount gets no percentage.
        if (share.primaryMinor && sum > 0)
            share.percent = jsRound(double(std::clamp<int64_t>(*share.primaryMinor, 0, sum)) * 100.0 / double(sum));
    }
    // Converted shares come first, largest amount at the top, and unconverted ones follow in the
    // order they were added. The first test makes sure that both sides have a value, or neither,
    // before the amounts are compared.
    std::stable_sort(shares.begin(), shares.end(), [](const PaymentShare& a, const PaymentShare& b) {
        if (a.primaryMinor.has_value() != b.primaryMinor.has_value())
            return a.primaryMinor.has_value();
        return a.primaryMinor && *a.primaryMinor > *b.primaryMinor;
    });
    return shares;
}

// Puts the helpers above together into a whole snapshot. Orders in a currency other than the
// primary one are only counted; the remaining figures are taken from the primary orders alone.
ReportSnapshot reference(const ReportSnapshotInput& input)
{
    std::vector<OrderDetail> primary;
    int64_t liveAll = 0;
    int64_t livePrimary = 0;
    for (const OrderDetail& detail : input.orders) {
        const bool live = !detail.order.voidedAt;
        // Voided orders are kept out of both counts, so their difference is the number of valid
        // orders in other currencies.
        liveAll += live ? 1 : 0;
        if (detail.order.currencyCode == input.primaryCode) {
            primary.push_back(detail);
            livePrimary += live ? 1 : 0;
        }
    }
    ReportSnapshot s;
    s.range = input.range;
    s.currencyCode = input.primaryCode;
    s.rate = input.rate;
    s.otherCurrencyOrders = liveAll - livePrimary;
    std::vector<SoldOrder> sold;
    for (const OrderDetail& detail : primary)
        sold.push_back(toSoldOrder(detail, input.mayReadProfit));
    const ProfitSummary summary = refProfit(sold);
    // Lines without a product are part of this count but never of linesWithoutCost. Three products
    // without cost beside one custom line give 3 against 4, so noCostRecorded isn't set; it takes
    // an order list in which no line has a cost and none lacks a product.
    int64_t lineCount = 0;
    for (const SoldOrder& order : sold)
        lineCount += order.isVoided() ? 0 : int64_t(order.lines.size());
    // The first reason that applies wins: a reader who may not see profit gets ownerOnly even when
    // the costs aren't on the device either.
    if (!input.mayReadProfit)
        s.profitNote = ProfitNote::ownerOnly;
    else if (!input.costOnDevice)
        s.profitNote = ProfitNote::costNotOnDevice;
    else if (lineCount >= 1 && summary.linesWithoutCost >= lineCount)
        s.profitNote = ProfitNote::noCostRecorded;
    const bool showProfit = s.profitNote == ProfitNote::none;
    // The products keep their order by revenue whether or not profit is shown; hiding it only
    // empties the profit of each row.
    for (const TopProduct& p : refAllProducts(sold)) {
        s.products.push_back({ p.productId, p.nameI18n, p.quantity, p.revenueMinor,
            showProfit ? std::optional<int64_t>(p.profitMinor) : std::nullopt });
    }
    // The map is ordered by rate, so taxByRate comes out ascending without a sort of its own.
    std::map<int64_t, int64_t> byRate;
    for (const OrderDetail& detail : primary) {
        const OrderRow& order = detail.order;
        if (order.voidedAt)
            continue;
        // Tax on the service fee goes under its own rate, so it has to be taken out of the order's
        // tax below or it would appear twice.
        if (order.serviceTaxMinor > 0)
            byRate[order.serviceTaxBp] += order.serviceTaxMinor;
        // One line with a rate is enough to make the lines the source of the split; the rate
        // stored on the order is then not used.
        const bool lineRates = std::any_of(
            detail.items.begin(), detail.items.end(), [](const OrderItemRow& item) { return item.taxBp > 0; });
        if (lineRates) {
            for (const OrderItemRow& item : detail.items) {
                if (item.taxBp > 0 && item.taxMinor != 0)
                    byRate[item.taxBp] += item.taxMinor;
            }
        } else if (order.taxMinor - order.serviceTaxMinor > 0) {
            // Without line rates, what remains after the service tax goes under the order's rate.
            // Tax of 125 with 25 of service tax puts 25 under the service rate and 100 here. The
            // condition above drops a remainder of zero or less, which the seeded orders do
            // produce.
            byRate[order.taxBp] += order.taxMinor - order.serviceTaxMinor;
        }
        // The total is read from the order itself, not summed from the split, so it doesn't depend
        // on how the tax was divided among rates.
        s.taxMinor += order.taxMinor;
    }
    for (const auto& [bp, amount] : byRate)
        s.taxByRate.push_back({ bp, amount });
    for (const SoldOrder& order : sold) {
        if (order.isVoided())
            continue;
        // Promotion discounts are stored per line and the other two per order, so the lines have
        // to be walked as well.
        for (const SoldLine& line : order.lines)
            s.promoDiscountMinor += line.promoDiscountMinor;
        s.discountMinor += order.discountMinor;
        s.codeDiscountMinor += order.codeDiscountMinor;
    }
    // The overall discount includes the promotions, added once after the loop has finished their
    // sum. Code discounts are reported separately and aren't added here.
    s.discountMinor += s.promoDiscountMinor;
    if (input.secondaryCode && *input.secondaryCode != input.primaryCode)
        s.secondaryCurrencyCode = input.secondaryCode;
    s.orderCount = summary.orderCount;
    s.revenueMinor = summary.revenueMinor;
    // A range without orders has an average ticket of 0, and perPieceMinor is never asked to
    // divide by zero.
    s.avgTicketMinor = summary.orderCount < 1 ? 0 : perPieceMinor(summary.revenueMinor, summary.orderCount);
    if (showProfit)
        s.profit = summary;
    const QString startIso = input.range.start.toUTC().toString(Qt::ISODateWithMs);
    // refByDay still opens a day for its last instant, so it is given lastInstant() and not the
    // end of the range, which could open one day too many.
    const QString lastIso = input.range.lastInstant().toUTC().toString(Qt::ISODateWithMs);
    s.byDay = refByDay(sold, startIso, lastIso, input.timeZone);
    s.byHour = refByHour(sold, input.timeZone);
    s.payments = refPayments(primary, input.primaryCode, input.rate);
    std::vector<CouponUsageOrder> couponOrders;
    for (const OrderDetail& detail : primary) {
        // Voided orders are passed on too, with the time of the void, and the decision how they
        // count is left to couponUsage.
        couponOrders.push_back({ detail.order.promotionCodeId, detail.order.couponCode, detail.order.codeDiscountMinor,
            refVoidText(detail.order) });
    }
    s.coupons = couponUsage(couponOrders, input.couponCodes);
    s.serviceMinor = summary.serviceFeeMinor;
    return s;
}

// ---- Seeded months.

const QString IQD = QStringLiteral("IQD");
const QString USD = QStringLiteral("USD");
const QString EUR = QStringLiteral("EUR");

// 2024-03-01 09:30 UTC, the fixture's clock, minus whole days: the months before it.
class ReportSnapshotReferenceTest : public test::TillFixture {
protected:
    // Rates exist for USD only, so amounts in EUR have no rate to the primary currency. The
    // currencies and the rate must agree with settingsOf, because the provider test compares
    // figures read under both.
    void seedStore()
    {
        addStore();
        linkCurrency(IQD, true, 0);
        linkCurrency(USD, false, 1);
        linkCurrency(EUR, false, 2);
        addProduct({ QStringLiteral("p1"), QStringLiteral("Tea") });
        addPrice(QStringLiteral("p1"), USD, 100);
        addRate(QStringLiteral("r1"), USD, IQD, 1'310'000'000);
        // The provider test expects profit and costs to be readable, so the session is opened with
        // the owner's role.
        container->notifier(app_state::sessionProvider)
            .unlock({ QStringLiteral("m1"), QStringLiteral("Sara"), QStringLiteral("OWNER") });
        // Gives six codes, code00 to code21. The middle promotion has a usage limit of 3, and the
        // second code of each promotion is single use. seedOrdersNow builds the same ids from its
        // draws, so both patterns must change together.
        for (int i = 0; i < 3; ++i) {
            const QString promotion = QStringLiteral("promo%1").arg(i);
            PromotionsCompanion row = PromotionsCompanion::insert(
                promotion, QStringLiteral("s1"), QStringLiteral("code"), at(), at(), at());
            if (i == 1)
                row.usageLimit = std::optional<int64_t>(3);
            insert(db(), app().promotions(), row);
            for (int j = 0; j < 2; ++j) {
                PromotionCodesCompanion code = PromotionCodesCompanion::insert(QStringLiteral("code%1%2").arg(i).arg(j),
                    QStringLiteral("s1"), promotion, QStringLiteral("SAVE%1%2").arg(i).arg(j), at(), at());
                code.singleUse = j == 1;
                insert(db(), app().promotionCodes(), code);
            }
        }
    }

    // `count` random orders sold over the `days` days before the fixture's day, in one write.
    void seedOrders(uint32_t seed, int count, int days)
    {
        db().transaction([&] { seedOrdersNow(seed, count, days); });
    }
    void seedOrdersNow(uint32_t seed, int count, int days)
    {
        // A seed fixes the sequence of draws. Adding, removing or moving a draw changes the orders
        // that follow, and with them what the tests below find at their row offsets.
        std::mt19937 rng(seed);
        const auto pick = [&rng](int n) { return int(rng() % uint32_t(n)); };
        const int64_t dayMs = 86'400'000;
        for (int n = 0; n < count; ++n) {
            // The seed is part of the id, so several seeds can share one store, while using a seed
            // twice would produce the same ids again.
            const QString id = QStringLiteral("s%1-%2").arg(seed).arg(n);
            // Some orders share their time exactly: the row decides between them.
            const int64_t offset = pick(10) == 0
                ? -int64_t(pick(days)) * dayMs
                : -int64_t(rng() % uint32_t(days)) * dayMs - int64_t(rng() % uint32_t(dayMs));
            // Offsets reach from 0 to just under `days` days back. The whole-day ones all fall at
            // 09:30 UTC, the time of the fixture's clock, which is what makes exact ties likely.
            const QDateTime created = at(offset);
            const int currencyDraw = pick(20);
            // Of 20 draws 16 give IQD, 3 USD and 1 EUR, so the primary currency has most of the
            // orders but other currencies turn up as well.
            const QString currency = currencyDraw < 16 ? IQD : (currencyDraw < 19 ? USD : EUR);
            OrdersCompanion row = OrdersCompanion::insert(
                id, QStringLiteral("s1"), id, QStringLiteral("m1"), currency, created, created);
            // One draw decides the state, so an order is never both open and voided: 1 in 20 is
            // open, 1 in 20 voided and 3 in 20 settled later.
            const int status = pick(20);
            if (status == 0)
                row.paymentStatusKey = QStringLiteral("open");
            if (status == 1)
                row.voidedAt = std::optional<QDateTime>(created.addSecs(120));
            // The delay is up to 2999 minutes, just under 50 hours, so a bill can move across two
            // midnights; a draw of 0 settles it at the moment it was created.
            if (status >= 17) // a table bill settled later, perhaps in the next range
                row.settledAt = std::optional<QDateTime>(created.addSecs(60 * pick(3000)));

            // Zero lines is a valid draw: such an order still counts as an order but adds no
            // product.
            const int lineCount = pick(5);
            const int taxMode = pick(4); // none, on top, included with line rates, included without
            int64_t subtotal = 0;
            int64_t lineTax = 0;
            std::vector<OrderItemsCompanion> items;
            for (int l = 0; l < lineCount; ++l) {
                // Quantities are in thousandths: a third of the lines get an odd amount between
                // 0.001 and 2.5, the others 1, 2 or 3 whole pieces.
                const int64_t quantity = pick(3) == 0 ? 1 + pick(2500) : 1000 * (1 + pick(3));
                const int64_t unit = 50 * (1 + pick(200));
                // Integer division cuts the fraction off: a unit price of 150 and a quantity of
                // 333 give 49, not 49.95, and the smallest quantities can give 0.
                const int64_t amount = unit * quantity / 1000;
                OrderItemsCompanion item
                    = OrderItemsCompanion::insert(id + QStringLiteral("-%1").arg(l), id, quantity, unit, amount);
                const int product = pick(30);
                // Draws 0 to 2 make a custom line, and the other 27 make products prod3 to prod29.
                // With the shared record for custom lines a report can list at most 28 products,
                // which is what the expectation of more than 20 in the first test rests on.
                if (product > 2) {
                    item.productId = std::optional<QString>(QStringLiteral("prod%1").arg(product));
                    // The names of one product differ from sale to sale: the first one counts.
                    item.productNameI18n = LocalizedText { { QStringLiteral("en"),
                        QStringLiteral("Product %1 v%2").arg(product).arg(pick(3)) } };
                } else {
                    item.productNameI18n
                        = LocalizedText { { QStringLiteral("en"), QStringLiteral("Custom %1").arg(n) } };
                }
                // A quarter of the lines get no cost; the others cost 30 to 70 percent of their
                // unit price.
                if (pick(4) != 0)
                    item.costMinorSnapshot = std::optional<int64_t>(unit * (3 + pick(5)) / 10);
                item.packQty = std::vector<int64_t> { 1, 1, 6, 12, 0 }[size_t(pick(5))];
                // Three values for up to four lines make ties within an order, so the order of
                // lines, and with it the product name that counts, has to be settled by more than
                // this field.
                item.sortOrder = pick(3);
                if (pick(6) == 0)
                    item.promoDiscountMinor = 10 * (1 + pick(20));
                if (taxMode == 2) {
                    const int64_t bp = pick(2) == 0 ? 500 : 1500;
                    // The tax is contained in the amount, not added to it: 1150 at 1500 basis
                    // points holds 1150 * 1500 / 11500 = 150.
                    const int64_t tax = amount * bp / (10000 + bp);
                    item.taxBp = bp;
                    item.taxMinor = tax;
                    lineTax += tax;
                }
                subtotal += amount;
                items.push_back(std::move(item));
            }
            // The discount doesn't look at the subtotal, so a small or empty order can end up with
            // a negative total.
            const int64_t discount = pick(5) == 0 ? 10 * pick(30) : 0;
            const int64_t fee = pick(6) == 0 ? 250 : 0;
            const int64_t serviceTax = fee > 0 && pick(2) == 0 ? 25 : 0;
            // Only the two included modes count the service tax in the order's tax. In the other
            // modes the tax can be smaller than the service tax, which leaves the reference a
            // remainder of zero or less when it splits by rate.
            int64_t tax = 0;
            int64_t total = subtotal - discount + fee;
            if (taxMode == 1) {
                tax = (subtotal - discount) / 10;
                // Only tax on top raises the total; in the included modes the total already holds
                // it.
                total += tax;
            } else if (taxMode == 2) {
                tax = lineTax + serviceTax;
            } else if (taxMode == 3) {
                tax = subtotal / 12 + serviceTax;
            }
            row.subtotalMinor = subtotal;
            row.discountMinor = discount;
            row.serviceFeeMinor = fee;
            row.serviceTaxBp = serviceTax > 0 ? 1000 : 0;
            row.serviceTaxMinor = serviceTax;
            row.taxMinor = tax;
            // In mode 2 the order carries a rate of 1000 although its lines use 500 or 1500, so a
            // split that read the order's rate by mistake would show up as a difference.
            row.taxBp = taxMode == 0 ? 0 : (taxMode == 3 ? 800 : 1000);
            row.totalMinor = total;
            // A quarter of the orders use a known code, a third of those with no discount at all,
            // and one in twelve has a code text without an id. The discount isn't taken off the
            // total here.
            const int coupon = pick(12);
            if (coupon < 3) {
                const int promotion = pick(3);
                const int code = pick(2);
                row.promotionCodeId = std::optional<QString>(QStringLiteral("code%1%2").arg(promotion).arg(code));
                row.couponCode = std::optional<QString>(QStringLiteral("SAVE%1%2").arg(promotion).arg(code));
                row.codeDiscountMinor = coupon == 2 ? 0 : 100 * (1 + pick(5));
            } else if (coupon == 3) {
                row.couponCode = std::optional<QString>(QStringLiteral("LOOSE"));
                row.codeDiscountMinor = 150;
            }
            insert(db(), app().orders(), row);
            for (const OrderItemsCompanion& item : items)
                insert(db(), app().orderItems(), item);

            // Orders may have no payment at all. Up to 499 is added to each part, so the payments
            // needn't add up to the total.
            const int payments = pick(3);
            for (int p = 0; p < payments; ++p) {
                const QString method = std::vector<QString> { QStringLiteral("cash"), QStringLiteral("cash"),
                    QStringLiteral("card"), QStringLiteral("debt") }[size_t(pick(4))];
                // A quarter of the payments draw their currency freely. The number isn't
                // converted, which is enough for a comparison of figures.
                const QString paid = pick(4) == 0 ? std::vector<QString> { IQD, USD, EUR }[size_t(pick(3))] : currency;
                OrderPaymentsCompanion payment = OrderPaymentsCompanion::insert(
                    id + QStringLiteral("-pay%1").arg(p), id, method, paid, total / payments + pick(500));
                if (method == QLatin1String("cash") && pick(3) == 0) {
                    payment.changeMinor = 50 * pick(10);
                    // Change can be given in another currency than was paid, which can push the
                    // net cash of that currency below zero.
                    payment.changeCurrencyCode = std::optional<QString>(pick(3) == 0 ? USD : IQD);
                }
                insert(db(), app().orderPayments(), payment);
            }
        }
    }

    // The reference figures of a range, from the orders as the order loader gives them.
    ReportSnapshot referenceOf(const ReportSettings& settings)
    {
        // The reference loads the orders anew at each call, so it follows whatever a test has
        // changed in the meantime.
        ReportRepository repository(app());
        ReportSnapshotInput input;
        input.mayReadProfit = settings.mayReadProfit;
        input.costOnDevice = settings.costOnDevice;
        input.orders = repository.salesInRange(settings.range.start, settings.range.end);
        // Ids are collected from orders of all currencies and may repeat in the list.
        std::vector<QString> codeIds;
        for (const OrderDetail& detail : input.orders) {
            if (detail.order.promotionCodeId)
                codeIds.push_back(*detail.order.promotionCodeId);
        }
        input.couponCodes = repository.couponCodesFor(codeIds);
        input.primaryCode = settings.primaryCode;
        input.range = settings.range;
        input.rate = settings.rate;
        input.secondaryCode = settings.secondaryCode;
        input.timeZone = settings.timeZone;
        return reference(input);
    }

    static ReportSettings settingsOf(const ReportRange& range, bool mayReadProfit, bool costOnDevice,
        const std::optional<QString>& zone = QStringLiteral("Asia/Baghdad"))
    {
        return { .mayReadProfit = mayReadProfit,
            .costOnDevice = costOnDevice,
            .primaryCode = IQD,
            .range = range,
            .rate = RateContext { USD, IQD, 1'310'000'000 },
            .secondaryCode = USD,
            .timeZone = zone };
    }

    // Field by field first, so that a difference names its figure.
    static void expectSame(const ReportSnapshot& ours, const ReportSnapshot& ref)
    {
        EXPECT_EQ(ours.orderCount, ref.orderCount);
        EXPECT_EQ(ours.revenueMinor, ref.revenueMinor);
        EXPECT_EQ(ours.avgTicketMinor, ref.avgTicketMinor);
        EXPECT_EQ(ours.profit, ref.profit);
        EXPECT_EQ(ours.profitNote, ref.profitNote);
        EXPECT_EQ(ours.byDay, ref.byDay);
        EXPECT_EQ(ours.byHour, ref.byHour);
        EXPECT_EQ(ours.payments, ref.payments);
        EXPECT_EQ(ours.products, ref.products);
        EXPECT_EQ(ours.otherCurrencyOrders, ref.otherCurrencyOrders);
        EXPECT_EQ(ours.taxMinor, ref.taxMinor);
        EXPECT_EQ(ours.taxByRate, ref.taxByRate);
        EXPECT_EQ(ours.serviceMinor, ref.serviceMinor);
        EXPECT_EQ(ours.discountMinor, ref.discountMinor);
        EXPECT_EQ(ours.promoDiscountMinor, ref.promoDiscountMinor);
        EXPECT_EQ(ours.codeDiscountMinor, ref.codeDiscountMinor);
        EXPECT_EQ(ours.coupons, ref.coupons);
        // The whole comparison also covers what has no line above, such as the range, the rate and
        // the two currency codes.
        EXPECT_TRUE(ours == ref);
    }
};

// Random months, each read as the screens ask for it (a custom range of its days) and under
// each way of hiding profit.
TEST_F(ReportSnapshotReferenceTest, RandomMonthsEqualTheReference)
{
    seedStore();
    seedOrders(7, 400, 75);
    seedOrders(11, 300, 40);
    const QDateTime now = at();
    struct Month {
        const char* from;
        const char* to;
        std::optional<QString> zone;
    } months[] = {
        { "2024-01-01", "2024-01-31", QStringLiteral("Asia/Baghdad") },
        { "2024-02-01", "2024-02-29", QStringLiteral("Asia/Baghdad") },
        { "2024-02-10", "2024-03-01", QStringLiteral("Europe/Berlin") },
        { "2023-12-15", "2024-03-01", std::nullopt },
    };
    int products = 0;
    for (const Month& month : months) {
        // The days are resolved in the zone of the month itself, and the same zone goes into the
        // settings; two different zones would cut the range and its day buckets at different
        // midnights.
        const ReportRange range = resolveReportRange(
            { QStringLiteral("custom"), QString::fromLatin1(month.from), QString::fromLatin1(month.to) }, now,
            month.zone);
        // Covers the full view, profit withheld from the reader, and costs missing on the device.
        for (const auto& [profit, cost] : { std::pair(true, true), std::pair(false, true), std::pair(true, false) }) {
            SCOPED_TRACE(QStringLiteral("%1..%2 profit %3 cost %4")
                             .arg(QString::fromLatin1(month.from), QString::fromLatin1(month.to))
                             .arg(profit)
                             .arg(cost)
                             .toStdString());
            const ReportSettings settings = settingsOf(range, profit, cost, month.zone);
            const ReportSnapshot ours
                = readReportSnapshot(db(), settings, range.start.toMSecsSinceEpoch(), range.end.toMSecsSinceEpoch());
            expectSame(ours, referenceOf(settings));
            products = std::max(products, int(ours.products.size()));
            // Two empty snapshots would be equal as well, so each range must hold at least one
            // sale for the comparison to mean something.
            EXPECT_GT(ours.orderCount, 0);
        }
    }
    EXPECT_GT(products, 20) << "the months sell many products, with and without product";
}

// The figures read through the sales summary equal those read from the orders, figure by
// figure: over months, across the clock changes of Berlin and Beirut, in a zone whose offset
// keeps no quarter hour, after voids, late sales and changed lines (before and after the
// summary sums their days again), after a fill that stopped halfway, and without a trigger.
TEST_F(ReportSnapshotReferenceTest, TheSalesSummaryGivesTheFiguresOfTheOrders)
{
    seedStore();
    // 200 days before 1 March 2024 is 14 August 2023, so the earliest range, from 20 August, is
    // filled with sales from its start.
    seedOrders(31, 700, 200);
    seedOrders(37, 200, 30);
    const QDateTime now = at();
    struct Range {
        const char* from;
        const char* to;
        std::optional<QString> zone;
    };
    // Berlin and Beirut both leave summer time at the end of October 2023, within their ranges, so
    // one of the days there has 25 hours. The last range has only two days.
    const Range ranges[] = {
        { "2023-08-20", "2024-03-01", QStringLiteral("Asia/Baghdad") },
        { "2023-10-01", "2023-11-30", QStringLiteral("Europe/Berlin") },
        { "2023-10-25", "2023-10-31", QStringLiteral("Asia/Beirut") },
        { "2023-09-03", "2024-02-20", QStringLiteral("UTC+05:07") },
        { "2024-02-29", "2024-03-01", std::nullopt },
    };
    // Runs all ranges against the orders as they stand at the moment of the call. It is repeated
    // after each change of the summary's state, and `when` tells in a failure which state it was.
    const auto check = [&](const char* when) {
        for (const Range& r : ranges) {
            const ReportRange range = resolveReportRange(
                { QStringLiteral("custom"), QString::fromLatin1(r.from), QString::fromLatin1(r.to) }, now, r.zone);
            for (const bool profit : { true, false }) {
                SCOPED_TRACE(QStringLiteral("%1: %2..%3 in %4, profit %5")
                                 .arg(QString::fromLatin1(when), QString::fromLatin1(r.from), QString::fromLatin1(r.to),
                                     r.zone.value_or(QStringLiteral("-")))
                                 .arg(profit)
                                 .toStdString());
                const ReportSettings settings = settingsOf(range, profit, true, r.zone);
                expectSame(
                    readReportSnapshot(db(), settings, range.start.toMSecsSinceEpoch(), range.end.toMSecsSinceEpoch()),
                    referenceOf(settings));
            }
        }
    };
    // The spans a year's report takes over, counted.
    const auto partsOfYear = [&] {
        int parts = 0;
        // Only the part callback counts; orders and sold times read one by one are ignored.
        visitSalesSummarized(db(), at(-200 * 86'400'000LL).toMSecsSinceEpoch(), now.toMSecsSinceEpoch(),
            QStringLiteral("Asia/Baghdad"),
            { .order = [](const SoldOrderFacts&, const SoldNames&) {},
                .part = [&parts](const SalesPart&) { ++parts; },
                .soldTimes = [](int64_t, const QString&, int64_t, int64_t, int64_t) {} });
        return parts;
    };

    // A fill stopped after its first batch is not used; the next one resumes.
    int batches = 0;
    // The callback answers true the first time and false the second, which breaks the fill off
    // partway.
    ensureReportSummary(db(), [&] { return ++batches < 2; });
    EXPECT_FALSE(reportSummaryPresent(db()));
    check("half filled");
    ensureReportSummary(db());
    // The checks below are about a finished summary, so the test stops here if it isn't settled.
    ASSERT_TRUE(reportSummarySettled(db()));
    EXPECT_GT(partsOfYear(), 3);
    // Taking over single days would give close to 200 parts for these 200 days, so fewer than 40
    // shows that many days are read as one.
    EXPECT_LT(partsOfYear(), 40) << "whole runs of days are taken over at once";
    check("summed");

    // A void (a refund), a sale booked late on an old day, a line and a payment changed, an
    // order removed: their days are marked and read from the orders until summed again.
    const auto firstId = [&](const QString& sql) {
        // No matching row gives an empty id, and the statement using it would then change nothing.
        const std::vector<ResultRow> rows = db().select(sql);
        return rows.empty() ? QString() : std::get<QString>(rows.front().values()[0]);
    };
    // Open and already voided orders are left out, so the void takes a counted sale away from the
    // figures.
    const QString voided = firstId(QStringLiteral(
        "SELECT id FROM orders WHERE voided_at IS NULL AND payment_status_key <> 'open' ORDER BY created_at LIMIT 1 "
        "OFFSET 100"));
    // These changes go straight to the tables as SQL, without a call that tells the summary, so
    // its triggers have to notice them.
    db().execute(QStringLiteral("UPDATE orders SET voided_at = created_at + 1000 WHERE id = ?"), { voided });
    // The line changes but the order's total doesn't, so product figures move while revenue stays.
    db().execute(
        QStringLiteral("UPDATE order_items SET quantity_milli = quantity_milli + 500, subtotal_minor = "
                       "subtotal_minor + 7 WHERE id = (SELECT id FROM order_items ORDER BY id LIMIT 1 OFFSET 50)"));
    db().execute(QStringLiteral("DELETE FROM order_payments WHERE id = (SELECT id FROM order_payments ORDER BY id "
                                "LIMIT 1 OFFSET 70)"));
    db().execute(QStringLiteral("DELETE FROM orders WHERE id = ?"),
        { firstId(QStringLiteral("SELECT id FROM orders ORDER BY created_at LIMIT 1 OFFSET 300")) });
    db().transaction([&] { seedOrdersNow(41, 15, 180); });
    // Marked days don't make the summary unusable: it remains present but isn't settled until they
    // are summed again.
    EXPECT_TRUE(reportSummaryPresent(db()));
    EXPECT_FALSE(reportSummarySettled(db()));
    check("marked");
    ensureReportSummary(db());
    EXPECT_TRUE(reportSummarySettled(db()));
    check("summed again");

    // Without one of its triggers the summary is not used, and it is laid out afresh.
    db().execute(QStringLiteral("DROP TRIGGER perf_report_items_update"));
    // With one trigger missing, changes to lines could go unmarked and old sums would be taken as
    // current, so the summary must count as absent.
    EXPECT_FALSE(reportSummaryPresent(db()));
    // Changes all lines while nothing marks their days; a report that still used the old sums
    // would differ in its products.
    db().execute(QStringLiteral("UPDATE order_items SET subtotal_minor = subtotal_minor + 3"));
    check("without a trigger");
    ensureReportSummary(db());
    EXPECT_TRUE(reportSummarySettled(db()));
    check("laid out afresh");

    // Its triggers are ours, and nothing else of their kind; a copy leaves it behind.
    int triggers = 0;
    for (const ResultRow& row : db().select(QStringLiteral(
             "SELECT type, name, sql FROM sqlite_schema WHERE name LIKE 'perf_report_%' AND type = 'trigger'"))) {
        EXPECT_TRUE(isReportSummaryObject(std::get<QString>(row.values()[0]), std::get<QString>(row.values()[1]),
            std::get<QString>(row.values()[2])));
        ++triggers;
    }
    EXPECT_EQ(triggers, 9);
    // The name is one of ours but the body isn't, so recognising a trigger by name alone would
    // fail here.
    EXPECT_FALSE(isReportSummaryObject(QStringLiteral("trigger"), QStringLiteral("perf_report_orders_insert"),
        QStringLiteral("CREATE TRIGGER \"perf_report_orders_insert\" AFTER INSERT ON \"orders\" BEGIN SELECT 1; END")));
    dropReportSummary(db());
    EXPECT_FALSE(reportSummaryPresent(db()));
    check("dropped");
}

// The report of a request, read on a worker's connection, equals the reference of its range;
// and after a sale it equals the new reference.
TEST_F(ReportSnapshotReferenceTest, TheProviderGivesTheReferenceFigures)
{
    seedStore();
    seedOrders(23, 300, 35);
    const ReportRequest request { QStringLiteral("30d") };
    // The provider first has no value, and then may hold a null one, so both are tested before the
    // snapshot is read.
    const auto first = [&] {
        const auto value = container->read(reportProvider(request));
        return value.hasValue() && value.value() != nullptr;
    };
    std::vector<state::Subscription> kept;
    // The subscription is kept to the end of the test, so the provider has a listener when the
    // later sales arrive.
    kept.push_back(container->listen(reportProvider(request), [](const auto*, const auto&) {}));
    ASSERT_TRUE(test::processEventsUntil(first));
    // Copied, because the value of the provider is replaced once the new sales have been read.
    const ReportSnapshot shown = *container->read(reportProvider(request)).value();
    // The range is taken from the snapshot shown, not resolved again, so the reference covers
    // exactly the same span.
    const ReportSettings settings = settingsOf(shown.range, true, true);
    expectSame(shown, referenceOf(settings));

    seedOrders(29, 20, 3);
    const ReportSnapshot after = referenceOf(settings);
    // The wait below recognises the new snapshot by its order count. If the count hadn't changed,
    // the old snapshot would end the wait at once.
    ASSERT_NE(after.orderCount, shown.orderCount);
    EXPECT_TRUE(test::processEventsUntil([&] {
        const auto value = container->read(reportProvider(request));
        return value.hasValue() && value.value() && value.value()->orderCount == after.orderCount;
    }));
    // The count alone ends the wait; the remaining figures are compared only here.
    expectSame(*container->read(reportProvider(request)).value(), after);
}

} // namespace

} // namespace report_snapshot_reference_test
