/*
 * Turns sold orders into the figures of one snapshot by feeding a ReportTally and then finishing
 * it. Orders come in two ways: readReportSnapshot takes them from the database, by summed spans
 * first and order by order when those fail, while buildReportSnapshot takes orders already loaded
 * and adapts them with soldOrderFacts. The tally keeps sums per currency in one part, and hour and
 * day buckets for the primary currency beside it. Finishing moves data out of the tally, so it
 * comes last and once, after the coupon codes named by codeIds have been looked up.
 */
#include "features/reports/state/report_snapshot.h"

#include "core/catalog/pack.h"
#include "core/errors.h"
#include "core/money/checked_math.h"
#include "core/money/js_math.h"
#include "core/money/product_price.h"
#include "data/repositories/report_repository.h"
#include "data/repositories/report_summary.h"

#include <algorithm>
#include <limits>
#include <map>

namespace tarlex::reports {

namespace {

// An invalid time gives an empty text, since QDateTime formats it so; ReportTally::add relies on
// this to tell a void time that cannot be read.
QString utcIso(const QDateTime& at)
{
    return at.toUTC().toString(Qt::ISODateWithMs);
}

// A void time that is set but invalid yields a present, empty text, which is not the same as none.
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
    if (!secondaryCurrencyCode)
        return std::nullopt;
    return convertReportAmount(revenueMinor, currencyCode, *secondaryCurrencyCode, rate);
}

std::vector<TopRow> ReportSnapshot::top() const
{
    // The length is capped by the rows there are: 25 products give 10 rows, 3 give 3, and an empty
    // list gives none instead of an iterator past its end.
    return { products.begin(), products.begin() + std::min<std::ptrdiff_t>(10, std::ptrdiff_t(products.size())) };
}

SoldOrder toSoldOrder(const OrderDetail& detail, bool withCost)
{
    SoldOrder sold;
    toSoldOrder(soldOrderFacts(detail), sold, withCost);
    sold.soldAt = utcIso(detail.order.settledAt.value_or(detail.order.createdAt));
    // The facts carry no product names, so they are filled in afterwards by position. This needs
    // one sold line per item, in the order of the items, as soldOrderFacts writes them.
    for (size_t i = 0; i < detail.items.size(); ++i)
        sold.lines[i].nameI18n = detail.items[i].productNameI18n;
    return sold;
}

ShiftOrder toShiftOrder(const OrderDetail& detail)
{
    ShiftOrder order;
    order.totalMinor = detail.order.totalMinor;
    order.voidedAtIso = voidTextOf(detail.order);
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

// No order is held back here, whether voided or in another currency; what counts is left to the
// tally.
TaxCollected taxCollected(const std::vector<OrderDetail>& orders)
{
    TaxTally tally;
    for (const OrderDetail& detail : orders)
        tally.add(soldOrderFacts(detail));
    return tally.finish();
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
    // An invalid time is replaced by a marker instead of failing here, so that an order whose time
    // is never needed, such as a voided one, can still be added to a tally.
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

// The settings are moved into the first member, and the buckets are then built from that member,
// not from the emptied parameter. The declaration order in the class must therefore keep
// m_settings ahead of m_hours and m_days.
ReportTally::ReportTally(ReportSettings settings)
    : m_settings(std::move(settings))
    , m_hours(m_settings.timeZone)
    , m_days(m_settings.range.start.toMSecsSinceEpoch(), m_settings.range.lastInstant().toMSecsSinceEpoch(),
          m_settings.timeZone)
{
}

void ReportTally::add(const SoldOrderFacts& order, const SoldNames& names)
{
    // The part takes the order before any of the returns below, voided or foreign ones too,
    // because finish derives the count of other currencies from it.
    m_part.add(order, names);
    // The day and hour buckets count the valid orders of the primary currency; a void time
    // that reads as no text leaves the order valid, as it does in the shift's rules.
    if (order.currencyCode != m_settings.primaryCode)
        return;
    if (order.voidedAt && !utcIso(*order.voidedAt).isEmpty())
        return;
    // The part has already counted this order when the exception leaves, so a tally that threw
    // holds half an order and must be dropped, not finished.
    if (order.soldAtMs == kUnreadableTime)
        throw FormatException(QStringLiteral("Invalid date format"), QString());
    m_hours.add(order.soldAtMs, order.totalMinor);
    m_days.add(order.soldAtMs, order.totalMinor, order.taxMinor);
}

void ReportTally::addPart(const SalesPart& part)
{
    m_part.merge(part);
}

void ReportTally::addSoldTimes(
    int64_t soldAtMs, const QString& currencyCode, int64_t orders, int64_t totalMinor, int64_t taxMinor)
{
    if (currencyCode != m_settings.primaryCode)
        return;
    // The order count goes along with the sums, so one call with 3 orders totalling 4500 weighs as
    // three orders in the bucket, not as one.
    m_hours.add(soldAtMs, totalMinor, orders);
    m_days.add(soldAtMs, totalMinor, taxMinor, orders);
}

ReportSnapshot ReportTally::finish(const QHash<QString, CouponUsageCode>& couponCodes) &&
{
    const ReportSettings& in = m_settings;
    ReportSnapshot snapshot;
    snapshot.range = in.range;
    snapshot.currencyCode = in.primaryCode;
    snapshot.rate = in.rate;
    CurrencySales none;
    // When no order of the primary currency was added, an empty set of sums takes its place and
    // the report comes out as zeros. With 12 live orders, 9 of them in the primary currency, the
    // line below leaves 3 others.
    CurrencySales& sales = m_part.currency(in.primaryCode) ? *m_part.currency(in.primaryCode) : none;
    snapshot.otherCurrencyOrders = m_part.liveOrders() - sales.liveOrders;

    // The profit figures are summed with the lines' costs; they are shown only where they
    // may be.
    const ProfitSummary summary = sales.profit.finish();
    // The first reason that applies wins: the permission, then the device, then missing costs.
    // With 5 lines the last one needs all 5 without a cost; 4 of 5 still show a profit. A range
    // with no lines gets no such note, so its profit stays visible.
    if (!in.mayReadProfit)
        snapshot.profitNote = ProfitNote::ownerOnly;
    else if (!in.costOnDevice)
        snapshot.profitNote = ProfitNote::costNotOnDevice;
    else if (sales.lineCount >= 1 && summary.linesWithoutCost >= sales.lineCount)
        snapshot.profitNote = ProfitNote::noCostRecorded;
    const bool showProfit = snapshot.profitNote == ProfitNote::none;

    // Only the products may be taken out of the sums here: tax, discounts, payments and coupons
    // are read from the same object further down.
    std::vector<TopProduct> products = std::move(sales).finishProducts();
    snapshot.products.reserve(products.size());
    for (TopProduct& product : products) {
        snapshot.products.push_back({ std::move(product.productId), std::move(product.nameI18n), product.quantity,
            product.revenueMinor, showProfit ? std::optional<int64_t>(product.profitMinor) : std::nullopt });
    }
    TaxCollected tax = sales.tax.finish();
    snapshot.taxByRate = std::move(tax.byRate);
    snapshot.taxMinor = tax.totalMinor;
    const DiscountTotals discounts = sales.discounts.finish();
    snapshot.discountMinor = discounts.discountMinor;
    snapshot.promoDiscountMinor = discounts.promoMinor;
    snapshot.codeDiscountMinor = discounts.codeMinor;
    // A second currency equal to the primary one is left out, which also makes
    // revenueSecondaryMinor return none.
    if (in.secondaryCode && *in.secondaryCode != in.primaryCode)
        snapshot.secondaryCurrencyCode = in.secondaryCode;
    snapshot.orderCount = summary.orderCount;
    snapshot.revenueMinor = summary.revenueMinor;
    // Without orders the average is 0, which keeps the division from a zero count; 10000 over 4
    // orders gives 2500.
    snapshot.avgTicketMinor = summary.orderCount < 1 ? 0 : perPieceMinor(summary.revenueMinor, summary.orderCount);
    if (showProfit)
        snapshot.profit = summary;
    snapshot.byDay = m_days.finish();
    snapshot.byHour = m_hours.buckets();
    snapshot.payments = sales.payments.finish(in.primaryCode, in.rate);
    snapshot.coupons = std::move(sales.coupons).finish(couponCodes);
    snapshot.serviceMinor = summary.serviceFeeMinor;
    return snapshot;
}

ReportSnapshot readReportSnapshot(Database& db, const ReportSettings& settings, int64_t fromMs, int64_t toMs)
{
    // The codes are looked up only after the last order is in, since the tally does not know which
    // ones it needs before that.
    const auto finished = [&db](ReportTally& tally) {
        const QHash<QString, CouponUsageCode> codes = couponCodesIn(db, tally.codeIds());
        return std::move(tally).finish(codes);
    };
    try {
        // The summed days where the summary holds them in step, the orders elsewhere.
        ReportTally tally(settings);
        const bool summarized = visitSalesSummarized(db, fromMs, toMs, settings.timeZone,
            { .order = [&tally](const SoldOrderFacts& order, const SoldNames& names) { tally.add(order, names); },
                .part = [&tally](const SalesPart& part) { tally.addPart(part); },
                .soldTimes = [&tally](int64_t at, const QString& code, int64_t orders, int64_t total,
                                 int64_t tax) { tally.addSoldTimes(at, code, orders, total, tax); } });
        if (summarized)
            return finished(tally);
    } catch (const FormatException&) {
        // A summed span that does not read: the orders themselves, below.
    }
    // A fresh tally is needed, because the first attempt may have added some spans before it
    // stopped and those sales would count twice. A time that cannot be read in this second pass is
    // no longer caught and reaches the caller.
    ReportTally tally(settings);
    visitSalesInRange(
        db, fromMs, toMs, [&tally](const SoldOrderFacts& order, const SoldNames& names) { tally.add(order, names); });
    return finished(tally);
}

namespace {

// The names of a loaded order's lines.
class LoadedNames final : public SoldNames {
public:
    // Keeps a reference, not a copy, so the order must outlive this object; below it lasts for a
    // single call of add.
    explicit LoadedNames(const OrderDetail& detail)
        : m_detail(detail)
    {
    }
    LocalizedText nameOf(size_t line) const override { return m_detail.items.at(line).productNameI18n; }

private:
    const OrderDetail& m_detail;
};

} // namespace

ReportSnapshot buildReportSnapshot(const ReportSnapshotInput& input)
{
    // Designated initializers have to follow the order in which ReportSettings declares its
    // fields.
    ReportTally tally({ .mayReadProfit = input.mayReadProfit,
        .costOnDevice = input.costOnDevice,
        .primaryCode = input.primaryCode,
        .range = input.range,
        .rate = input.rate,
        .secondaryCode = input.secondaryCode,
        .timeZone = input.timeZone });
    for (const OrderDetail& detail : input.orders)
        tally.add(soldOrderFacts(detail), LoadedNames(detail));
    return std::move(tally).finish(input.couponCodes);
}

} // namespace tarlex::reports
