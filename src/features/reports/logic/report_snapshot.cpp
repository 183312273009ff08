/*
 * Folds orders one at a time into the figures of a report. Loaded orders are flattened by
 * soldOrderFacts, database sales arrive in the same form, and both go through ReportTally::add
 * into separate tallies for profit, products, hours, days, tax and payments. ReportTally::finish
 * then assembles the snapshot, and must come last and once because it moves the products out.
 * Orders in a currency other than the primary one reach only the order count and the list of
 * promotion codes. Voided orders are passed on to several tallies, which apply their own tests.
 */
#include "features/reports/logic/report_snapshot.h"

#include "core/catalog/pack.h"
#include "core/errors.h"
#include "core/money/checked_math.h"
#include "core/money/js_math.h"
#include "core/money/product_price.h"

#include <algorithm>
#include <limits>
#include <map>

namespace tarlex::reports {

namespace {

// An invalid time gives an empty string, which the payment tally uses to recognise a void time
// that cannot be read.
QString utcIso(const QDateTime& at)
{
    return at.toUTC().toString(Qt::ISODateWithMs);
}

// None means not voided, while an empty text means voided at a time that cannot be read. Callers
// must keep the two apart.
std::optional<QString> voidTextOf(const OrderRow& order)
{
    if (!order.voidedAt)
        return std::nullopt;
    return utcIso(*order.voidedAt);
}

// The sale time of a loaded order whose time cannot be read; the day and hour figures refuse
// it as the rules do an unreadable time.
constexpr int64_t kUnreadableTime = std::numeric_limits<int64_t>::min();

} // namespace

std::optional<int64_t> ReportSnapshot::revenueSecondaryMinor() const
{
    // There is no second amount without a second currency, nor when convertReportAmount finds no
    // conversion.
    if (!secondaryCurrencyCode)
        return std::nullopt;
    return convertReportAmount(revenueMinor, currencyCode, *secondaryCurrencyCode, rate);
}

std::vector<TopRow> ReportSnapshot::top() const
{
    // The minimum keeps the end iterator inside the list when fewer than ten products were sold.
    return { products.begin(), products.begin() + std::min<std::ptrdiff_t>(10, std::ptrdiff_t(products.size())) };
}

SoldOrder toSoldOrder(const OrderDetail& detail, bool withCost)
{
    const OrderRow& order = detail.order;
    SoldOrder sold;
    // The settlement time counts as the sale time; the creation time stands in for orders without
    // one.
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
        // Quantities are stored in thousandths, so 2500 becomes 2.5. A cost that is withheld and a
        // cost that was never recorded both become 0, so the figures alone cannot tell them apart.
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
    // The fields are filled by position, and here the amount comes before the currency, the
    // reverse of toShiftPayments.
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

// Splits an order's tax by rate in basis points. The service tax goes under its own rate, and the
// rest is taken either from the lines or from the order, never from both.
void TaxTally::add(const SoldOrderFacts& order)
{
    if (order.voidedAt)
        return;
    const auto add = [this](int64_t bp, int64_t amount) { m_byRate[bp] = checkedAdd(m_byRate[bp], amount); };
    if (order.serviceTaxMinor > 0)
        add(order.serviceTaxBp, order.serviceTaxMinor);
    // One line with a rate is enough to use the lines. With none, the order's tax less its service
    // tax goes under the order's rate: 230 with 30 of service tax books 200.
    const bool lineRates
        = std::any_of(order.lines.begin(), order.lines.end(), [](const SoldLineFacts& line) { return line.taxBp > 0; });
    if (lineRates) {
        for (const SoldLineFacts& line : order.lines) {
            if (line.taxBp > 0 && line.taxMinor != 0)
                add(line.taxBp, line.taxMinor);
        }
    } else if (const int64_t rest = checkedSub(order.taxMinor, order.serviceTaxMinor); rest > 0) {
        add(order.taxBp, rest);
    }
    // The total adds the order's own tax and not the split, so tax that found no rate is still in
    // it.
    m_total = checkedAdd(m_total, order.taxMinor);
}

TaxCollected TaxTally::finish() const
{
    TaxCollected out;
    for (const auto& [bp, amount] : m_byRate)
        out.byRate.push_back({ bp, amount });
    out.totalMinor = m_total;
    return out;
}

TaxCollected taxCollected(const std::vector<OrderDetail>& orders)
{
    TaxTally tally;
    for (const OrderDetail& detail : orders)
        tally.add(soldOrderFacts(detail));
    return tally.finish();
}

std::optional<int64_t> convertReportAmount(
    int64_t amountMinor, const QString& fromCode, const QString& toCode, const std::optional<RateContext>& rate)
{
    // Tested before the currency lookup, so an amount in an unknown currency still converts to
    // itself, without any rate.
    if (fromCode == toCode)
        return amountMinor;
    // An unknown code gives no amount here and never reaches convertBetween.
    if (!tryGetCurrency(fromCode) || !tryGetCurrency(toCode))
        return std::nullopt;
    return convertBetween(amountMinor, fromCode, toCode, rate);
}

void PaymentTally::add(const SoldOrderFacts& order)
{
    // An order whose void time cannot be read stays in the sums by method; only a readable void
    // time drops it here.
    if (order.voidedAt && !utcIso(*order.voidedAt).isEmpty())
        return;
    for (const SoldPaymentFacts& payment : order.payments) {
        // Sums are kept per method and currency in the order first met. The list is searched from
        // the start, which suits the few pairs a shop uses.
        auto it = std::find_if(m_byMethod.begin(), m_byMethod.end(), [&payment](const Sum& sum) {
            return sum.methodKey == payment.methodKey && sum.currencyCode == payment.currencyCode;
        });
        // Inserting may move the list's storage, so the iterator is taken from insert and not
        // reused from the search.
        if (it == m_byMethod.end())
            it = m_byMethod.insert(m_byMethod.end(), { payment.methodKey, payment.currencyCode, 0 });
        addTo(it->amountMinor, payment.amountMinor);
    }
    // The cash sums leave out voided orders of either kind, readable time or not.
    if (order.voidedAt)
        return;
    for (const SoldPaymentFacts& payment : order.payments) {
        if (payment.methodKey != QLatin1String("cash"))
            continue;
        addTo(m_cashIn[payment.currencyCode], payment.amountMinor);
        // The change handed back did not stay with the shop. A row without a change currency
        // (an older or a pulled one) gave it in the tender's own currency, as its receipt
        // says; left out, the change would count as cash taken.
        if (payment.changeMinor > 0)
            addTo(m_changeGiven[payment.changeCurrencyCode.value_or(payment.currencyCode)], payment.changeMinor);
    }
}

std::vector<PaymentShare> PaymentTally::finish(const QString& primaryCode, const std::optional<RateContext>& rate) const
{
    // The sums stand in for the payments they add up, so that the shift's rules order and
    // net them as they would the payments themselves.
    ShiftOrder methods;
    for (const Sum& sum : m_byMethod)
        methods.payments.push_back({ sum.methodKey, sum.amountMinor, sum.currencyCode });
    // Takings and change enter as separate entries, because change may be given in another
    // currency than the one tendered.
    std::vector<ShiftPayment> cash;
    for (const auto& [code, amount] : m_cashIn)
        cash.push_back({ QStringLiteral("cash"), code, amount, 0, std::nullopt });
    for (const auto& [code, amount] : m_changeGiven)
        cash.push_back({ QStringLiteral("cash"), code, 0, amount, code });

    std::vector<PaymentShare> shares;
    // Cash as it stayed in the drawer: what was taken in, less the change given back.
    for (const CashExpectation& drawer : expectedCash(cash, {})) {
        // The net can be negative: 2000 taken in one currency with 300 of change in another gives
        // 2000 and -300.
        const int64_t net = checkedSub(drawer.cashInMinor, drawer.changeGivenMinor);
        if (net != 0)
            shares.push_back({ QStringLiteral("cash"), drawer.currencyCode, net });
    }
    // Cash is skipped because its net shares were added above; taking it again would count it
    // twice and without its change.
    for (const MethodTotal& total : summarize({ methods }, primaryCode).methodTotals) {
        if (total.methodKey != QLatin1String("cash") && total.amountMinor != 0)
            shares.push_back({ total.methodKey, total.currencyCode, total.amountMinor });
    }
    int64_t sum = 0;
    for (PaymentShare& share : shares) {
        share.primaryMinor = convertReportAmount(share.amountMinor, share.currencyCode, primaryCode, rate);
        // Only positive shares make up the whole, so a negative one does not inflate the
        // percentages of the others.
        if (share.primaryMinor && *share.primaryMinor > 0)
            sum = checkedAdd(sum, *share.primaryMinor);
    }
    for (PaymentShare& share : shares) {
        if (share.primaryMinor && sum > 0) {
            // The clamp turns a negative share into 0 percent. Shares of 7500, 2500 and -300 have
            // the sum 10000 and show 75, 25 and 0. Each is rounded by itself, so three equal
            // shares show 33 each and add up to 99.
            const int64_t clamped = std::clamp<int64_t>(*share.primaryMinor, 0, sum);
            share.percent = jsRound(double(clamped) * 100.0 / double(sum));
        }
    }
    // Shares that could be converted come first, largest first. Those without a primary amount
    // compare as equal, and the stable sort keeps them in the order they were added.
    std::stable_sort(shares.begin(), shares.end(), [](const PaymentShare& a, const PaymentShare& b) {
        if (a.primaryMinor.has_value() != b.primaryMinor.has_value())
            return a.primaryMinor.has_value();
        // Past the test above both sides have an amount or neither has, so b can be read whenever
        // a has one.
        return a.primaryMinor && *a.primaryMinor > *b.primaryMinor;
    });
    return shares;
}

std::vector<PaymentShare> paymentShares(
    const std::vector<OrderDetail>& orders, const QString& primaryCode, const std::optional<RateContext>& rate)
{
    PaymentTally tally;
    for (const OrderDetail& detail : orders)
        tally.add(soldOrderFacts(detail));
    return tally.finish(primaryCode, rate);
}

SoldOrderFacts soldOrderFacts(const OrderDetail& detail)
{
    const OrderRow& row = detail.order;
    const QDateTime soldAt = row.settledAt.value_or(row.createdAt);
    SoldOrderFacts order;
    // An invalid time is marked here and not refused yet, because a voided order or one in another
    // currency may carry it without harm to the report.
    order.soldAtMs = soldAt.isValid() ? soldAt.toMSecsSinceEpoch() : kUnreadableTime;
    order.voidedAt = row.voidedAt;
    order.currencyCode = row.currencyCode;
    order.totalMinor = row.totalMinor;
    order.subtotalMinor = row.subtotalMinor;
    order.discountMinor = row.discountMinor;
    order.taxMinor = row.taxMinor;
    order.taxBp = row.taxBp;
    order.serviceFeeMinor = row.serviceFeeMinor;
    order.serviceTaxBp = row.serviceTaxBp;
    order.serviceTaxMinor = row.serviceTaxMinor;
    order.codeDiscountMinor = row.codeDiscountMinor;
    order.promotionCodeId = row.promotionCodeId;
    order.couponCode = row.couponCode;
    // Lines are copied in the order of the items; LoadedNames relies on this when it looks up a
    // name by line index.
    for (const OrderItemRow& item : detail.items) {
        order.lines.push_back({ item.productId, item.quantityMilli, item.subtotalMinor, item.costMinorSnapshot,
            item.taxMinor, item.taxBp, item.packQty, item.promoDiscountMinor });
    }
    for (const OrderPaymentRow& payment : detail.payments) {
        order.payments.push_back({ payment.methodKey, payment.currencyCode, payment.amountMinor, payment.changeMinor,
            payment.changeCurrencyCode });
    }
    return order;
}

// The hour and day tallies read m_settings and not the parameter, which has been moved from by
// then. Members are initialised in the order of their declaration, so m_settings must be declared
// before both.
ReportTally::ReportTally(ReportSettings settings)
    : m_settings(std::move(settings))
    , m_hours(m_settings.timeZone)
    , m_days(m_settings.range.start.toMSecsSinceEpoch(), m_settings.range.lastInstant().toMSecsSinceEpoch(),
          m_settings.timeZone)
{
}

void ReportTally::add(const SoldOrderFacts& order, const SoldNames& names)
{
    const bool live = !order.voidedAt;
    // Counted ahead of the currency test, so that finish can tell how many live orders were left
    // out of the amounts.
    m_liveAll += live ? 1 : 0;
    // Each code is listed once, in the order first met, and voided orders and those in other
    // currencies contribute theirs too.
    if (order.promotionCodeId && !m_codeSeen.contains(*order.promotionCodeId)) {
        m_codeSeen.insert(*order.promotionCodeId);
        m_codeIds.push_back(*order.promotionCodeId);
    }
    // Minor units of different currencies cannot be added up, so the order goes no further.
    if (order.currencyCode != m_settings.primaryCode)
        return;
    m_livePrimary += live ? 1 : 0;

    // The order as the domain's report rules read it; a void time that reads as no text
    // leaves the order valid for them, as it does in the shift's rules.
    SoldOrder& sold = m_sold;
    // The order object is reused from call to call, so a field that a tally reads must be set here
    // each time or it would keep the previous order's value. Sale time and line names are not set:
    // they travel as soldAtMs and through `names`.
    sold.voidedAt = order.voidedAt ? std::optional<QString>(utcIso(*order.voidedAt)) : std::nullopt;
    sold.totalMinor = order.totalMinor;
    sold.taxMinor = order.taxMinor;
    sold.subtotalMinor = order.subtotalMinor;
    sold.discountMinor = order.discountMinor;
    sold.serviceFeeMinor = order.serviceFeeMinor;
    sold.serviceTaxMinor = order.serviceTaxMinor;
    sold.codeDiscountMinor = order.codeDiscountMinor;
    // Resizing keeps the lines already there, so each field of a line is overwritten below as
    // well.
    sold.lines.resize(order.lines.size());
    const bool withCost = m_settings.mayReadProfit;
    for (size_t i = 0; i < order.lines.size(); ++i) {
        const SoldLineFacts& from = order.lines[i];
        SoldLine& line = sold.lines[i];
        line.productId = from.productId;
        line.quantity = double(from.quantityMilli) / 1000.0;
        line.subtotalMinor = from.subtotalMinor;
        // Without the right to read profit no real cost enters the tallies at all; finish
        // withholds the resulting profit too.
        line.costMinor = withCost ? from.costMinorSnapshot.value_or(0) : 0;
        line.packQty = from.packQty;
        line.taxMinor = from.taxMinor;
        line.taxBp = from.taxBp;
        line.promoDiscountMinor = from.promoDiscountMinor;
    }

    // Both receive voided orders as well, with the void text set.
    m_profit.add(sold);
    m_discounts.add(sold);
    if (!sold.isVoided()) {
        m_lineCount += int64_t(sold.lines.size());
        // The taxes are matched to the lines by index.
        const std::vector<int64_t> tax = taxInLines(sold);
        for (size_t i = 0; i < sold.lines.size(); ++i) {
            // The name is asked for only when the product tally returns true, which spares reading
            // names for the other lines.
            if (m_products.add(sold.lines[i], tax[i]))
                m_products.nameOpened(names.nameOf(i));
        }
        // Only a valid order in the primary currency is refused for its time. Some tallies already
        // hold the order by now, so this object must not be used after the exception.
        if (order.soldAtMs == kUnreadableTime)
            throw FormatException(QStringLiteral("Invalid date format"), QString());
        m_hours.add(order.soldAtMs, order.totalMinor);
        m_days.add(order.soldAtMs, order.totalMinor, order.taxMinor);
    }
    // These two take the order's facts and test the void time themselves, so they are called
    // outside the check above.
    m_tax.add(order);
    m_payments.add(order);
    // Voided orders are kept with their void text, so that couponUsage can distinguish them.
    if (order.couponCode && !order.couponCode->isEmpty()) {
        m_couponOrders.push_back({ order.promotionCodeId, order.couponCode, order.codeDiscountMinor,
            order.voidedAt ? std::optional<QString>(utcIso(*order.voidedAt)) : std::nullopt });
    }
}

ReportSnapshot ReportTally::finish(const QHash<QString, CouponUsageCode>& couponCodes) &&
{
    const ReportSettings& in = m_settings;
    ReportSnapshot snapshot;
    snapshot.range = in.range;
    snapshot.currencyCode = in.primaryCode;
    snapshot.rate = in.rate;
    snapshot.otherCurrencyOrders = m_liveAll - m_livePrimary;

    const ProfitSummary summary = m_profit.finish();
    // The first reason that applies wins: no permission, then costs absent from the device, then
    // no cost recorded on any line. With 12 lines, 12 without cost hide the profit and 11 do not.
    // A report without lines gets no note from the last test.
    if (!in.mayReadProfit)
        snapshot.profitNote = ProfitNote::ownerOnly;
    else if (!in.costOnDevice)
        snapshot.profitNote = ProfitNote::costNotOnDevice;
    else if (m_lineCount >= 1 && summary.linesWithoutCost >= m_lineCount)
        snapshot.profitNote = ProfitNote::noCostRecorded;
    const bool showProfit = snapshot.profitNote == ProfitNote::none;

    std::vector<TopProduct> products = std::move(m_products).finish();
    snapshot.products.reserve(products.size());
    // The profit per product is withheld under the same condition as the summary, otherwise it
    // would show zero costs as full profit.
    for (TopProduct& product : products) {
        snapshot.products.push_back({ std::move(product.productId), std::move(product.nameI18n), product.quantity,
            product.revenueMinor, showProfit ? std::optional<int64_t>(product.profitMinor) : std::nullopt });
    }
    TaxCollected tax = m_tax.finish();
    snapshot.taxByRate = std::move(tax.byRate);
    snapshot.taxMinor = tax.totalMinor;
    const DiscountTotals discounts = m_discounts.finish();
    snapshot.discountMinor = discounts.discountMinor;
    snapshot.promoDiscountMinor = discounts.promoMinor;
    snapshot.codeDiscountMinor = discounts.codeMinor;
    // A second currency equal to the primary one is dropped, as it would only repeat the revenue.
    if (in.secondaryCode && *in.secondaryCode != in.primaryCode)
        snapshot.secondaryCurrencyCode = in.secondaryCode;
    snapshot.orderCount = summary.orderCount;
    snapshot.revenueMinor = summary.revenueMinor;
    // The average is 0 without orders, which keeps a count of zero out of the division.
    snapshot.avgTicketMinor = summary.orderCount < 1 ? 0 : perPieceMinor(summary.revenueMinor, summary.orderCount);
    if (showProfit)
        snapshot.profit = summary;
    snapshot.byDay = m_days.finish();
    snapshot.byHour = m_hours.buckets();
    snapshot.payments = m_payments.finish(in.primaryCode, in.rate);
    snapshot.coupons = couponUsage(m_couponOrders, couponCodes);
    snapshot.serviceMinor = summary.serviceFeeMinor;
    return snapshot;
}

ReportSnapshot readReportSnapshot(Database& db, const ReportSettings& settings, int64_t fromMs, int64_t toMs)
{
    ReportTally tally(settings);
    visitSalesInRange(
        db, fromMs, toMs, [&tally](const SoldOrderFacts& order, const SoldNames& names) { tally.add(order, names); });
    // The codes are looked up after the visit, since only then is it known which ones the sales
    // used.
    const QHash<QString, CouponUsageCode> codes = couponCodesIn(db, tally.codeIds());
    return std::move(tally).finish(codes);
}

namespace {

// The names of a loaded order's lines.
class LoadedNames final : public SoldNames {
public:
    explicit LoadedNames(const OrderDetail& detail)
        : m_detail(detail)
    {
    }
    LocalizedText nameOf(size_t line) const override { return m_detail.items.at(line).productNameI18n; }

private:
    // Only a reference is held, so the order must outlive this object.
    const OrderDetail& m_detail;
};

} // namespace

ReportSnapshot buildReportSnapshot(const ReportSnapshotInput& input)
{
    ReportTally tally({ .mayReadProfit = input.mayReadProfit,
        .costOnDevice = input.costOnDevice,
        .primaryCode = input.primaryCode,
        .range = input.range,
        .rate = input.rate,
        .secondaryCode = input.secondaryCode,
        .timeZone = input.timeZone });
    // The names object is a temporary that lives until add returns, so the tally must not keep a
    // reference to it.
    for (const OrderDetail& detail : input.orders)
        tally.add(soldOrderFacts(detail), LoadedNames(detail));
    return std::move(tally).finish(input.couponCodes);
}

} // namespace tarlex::reports
