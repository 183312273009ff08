/*
 * Works out what a sale costs, from the cart's lines and settings down to the totals per tax rate.
 * computeTotals runs the steps: line discounts, cart discount, coupon, tax per line, service fee,
 * then the tax buckets. The amounts per line link the steps: applyCartDiscount lowers them in
 * place, and the coupon and tax steps then read them by the same index as the lines. Discounts on
 * the whole cart are split by allocateLargestRemainder, so the shares add up to the discount
 * exactly. Sums and products of money mostly go through checked helpers.
 */
#include "core/sale/cart.h"

#include "core/errors.h"
#include "core/money/checked_math.h"
#include "core/money/js_math.h"

#include <QHashFunctions>

#include <algorithm>
#include <cmath>
#include <map>
#include <numeric>

namespace tarlex {

namespace {

// A rate-scaled quotient of a tax computation; a non-finite one cannot become money.
int64_t roundQuotient(double quotient)
{
    if (!std::isfinite(quotient)) {
        throw ArgumentError(QStringLiteral("x"), QString::number(quotient), QStringLiteral("Nicht rundbar"));
    }
    return jsRound(quotient);
}

// An inclusive amount already holds its tax, hence the larger divisor: at 1900 bp, 11900 holds
// 1900, while 10000 without tax gets 1900 added. Callers pass rates of at least 1, so the divisor
// stays positive.
int64_t taxOf(int64_t amountMinor, int64_t rateBp, bool inclusive)
{
    const double amount = static_cast<double>(amountMinor);
    const double rate = static_cast<double>(rateBp);
    return inclusive ? roundQuotient(amount * rate / (10000.0 + rate)) : roundQuotient(amount * rate / 10000.0);
}

// The vector has one entry per line even when the coupon gives nothing, because lineTaxes reads it
// by line index.
struct CouponShares {
    std::vector<int64_t> shares;
    bool belowMinimum = false;
};

CouponShares couponShares(const std::vector<CartLine>& lines, const std::vector<int64_t>& amounts, int64_t base,
    const std::optional<CouponApply>& coupon)
{
    CouponShares result { std::vector<int64_t>(lines.size(), 0), false };
    if (!coupon) {
        return result;
    }
    // A missing, zero or negative minimum counts as none.
    const int64_t minimum = coupon->minTotalMinor.value_or(0) >= 1 ? *coupon->minTotalMinor : 0;
    if (base < 1) {
        // With nothing left to discount, the flag is raised only if the coupon really sets a
        // minimum.
        result.belowMinimum = minimum > 0;
        return result;
    }
    if (base < minimum) {
        result.belowMinimum = true;
        return result;
    }

    const bool wholeInvoice = coupon->targetKey == QLatin1String("invoice");
    std::vector<int64_t> eligibleAmounts(lines.size(), 0);
    for (size_t i = 0; i < lines.size(); ++i) {
        // An invoice coupon covers every line. Any other needs a flag for the line; a missing list
        // or one that is too short leaves the line out.
        const bool eligible
            = wholeInvoice || (coupon->eligible && i < coupon->eligible->size() && (*coupon->eligible)[i]);
        if (eligible && amounts[i] >= 1) {
            eligibleAmounts[i] = amounts[i];
        }
    }
    const int64_t eligibleTotal = std::accumulate(eligibleAmounts.begin(), eligibleAmounts.end(), int64_t { 0 });
    if (eligibleTotal == 0) {
        return result;
    }

    const int64_t percent = coupon->percentBp.value_or(0);
    const int64_t amount = coupon->amountMinor.value_or(0);
    // A percentage takes precedence over an amount when a coupon carries both.
    if (percent >= 1) {
        // A half rounds up, in exact integers.
        const Int128 scaled = checkedAdd128(checkedMul128(eligibleTotal, percent), 5000);
        // Adding 5000 before dividing does the rounding: 1000 bp of 1005 is 1005000, plus 5000 is
        // 1010000, which gives 101. The cap keeps rates above 10000 bp from exceeding the eligible
        // total.
        const int64_t discount = std::min(eligibleTotal, narrowToInt64(scaled / 10000));
        if (discount != 0) {
            result.shares = allocateLargestRemainder(discount, eligibleAmounts);
        }
    } else if (amount >= 1 && wholeInvoice) {
        result.shares = allocateLargestRemainder(std::min(amount, eligibleTotal), eligibleAmounts);
    } else if (amount >= 1) {
        // An amount per piece: no allocation, each line is capped by its own amount.
        for (size_t i = 0; i < lines.size(); ++i) {
            // With amount 50, a pack of 6 and quantity 2, the line wants 600 and gets at most its
            // eligible amount. Lines that are not eligible hold 0 there, so their share is 0.
            const int64_t perPieces = checkedMul(amount, lines[i].packQty);
            const int64_t wanted = jsRound(static_cast<double>(perPieces) * lines[i].quantity);
            result.shares[i] = std::max<int64_t>(0, std::min(eligibleAmounts[i], wanted));
        }
    }
    return result;
}

struct LineAmounts {
    std::vector<int64_t> perLine; // each line's gross less its own discount, never below 0
    int64_t subtotal = 0; // the gross amounts
    int64_t lineDiscounts = 0; // each capped by its line's gross amount
};

LineAmounts lineAmounts(const std::vector<CartLine>& lines)
{
    LineAmounts result { std::vector<int64_t>(lines.size()), 0, 0 };
    for (size_t i = 0; i < lines.size(); ++i) {
        const int64_t gross = lineGross(lines[i]);
        result.subtotal = checkedAdd(result.subtotal, gross);
        // Capping the discount here matches the floor of 0 below: gross 500 with discount 700
        // counts 500 as discount and leaves 0. Subtotal less line discounts therefore equals the
        // sum of perLine, also for a negative gross, and the later steps depend on that.
        result.lineDiscounts = checkedAdd(result.lineDiscounts, std::min(lines[i].discountMinor, gross));
        result.perLine[i] = std::max<int64_t>(0, checkedSub(gross, lines[i].discountMinor));
    }
    return result;
}

// The cart discount (a percentage plus an amount, never more than what is left) is split
// over the lines by their amounts, so that each line's tax sees its own share of it.
int64_t applyCartDiscount(std::vector<int64_t>& amounts, int64_t afterLineDiscounts, const CartSettings& settings)
{
    int64_t percentPart = 0;
    if (settings.cartDiscountBp != 0) {
        const int64_t product = checkedMul(afterLineDiscounts, settings.cartDiscountBp);
        percentPart = jsRound(static_cast<double>(product) / 10000.0);
    }
    // Both parts are measured on the same base and then added: 1000 bp plus 300 on 2000 takes 200
    // + 300 = 500.
    const int64_t discount = std::min(afterLineDiscounts, checkedAdd(percentPart, settings.cartDiscountMinor));
    const std::vector<int64_t> shares = allocateLargestRemainder(discount, amounts);
    for (size_t i = 0; i < amounts.size(); ++i) {
        // As the discount is at most the sum of the amounts, a share never exceeds its own line's
        // amount.
        amounts[i] = checkedSub(amounts[i], shares[i]);
    }
    return discount;
}

struct LineTaxes {
    std::vector<LineTotals> lines;
    int64_t taxMinor = 0;
};

// Tax is levied per line, on what is left after every discount, at the line's own rate
// or the cart's default; a rate below 1 is no tax.
LineTaxes lineTaxes(const std::vector<CartLine>& lines, const std::vector<int64_t>& amounts,
    const std::vector<int64_t>& couponShares, const CartSettings& settings)
{
    LineTaxes result;
    result.lines.reserve(lines.size());
    for (size_t i = 0; i < lines.size(); ++i) {
        const int64_t amount = checkedSub(amounts[i], couponShares[i]);
        // A rate of 0 set on the line is a value of its own and keeps the cart's default from
        // applying.
        int64_t rate = lines[i].taxBp.value_or(settings.taxBp);
        if (rate < 1) {
            rate = 0;
        }
        const int64_t tax = rate >= 1 ? taxOf(amount, rate, settings.taxInclusive) : 0;
        // The first value is net of discounts, not of tax: with inclusive prices it still holds
        // the tax, which taxBuckets takes out.
        result.lines.push_back(LineTotals { amount, tax, rate });
        result.taxMinor = checkedAdd(result.taxMinor, tax);
    }
    return result;
}

struct ServiceFee {
    int64_t rateBp = 0;
    int64_t amountMinor = 0;
    int64_t taxBp = 0;
    int64_t taxMinor = 0;
};

// A fixed fee applies to any cart with a positive subtotal and wins over a percentage; a
// percentage is taken of the amount after all discounts. The fee carries its own tax.
ServiceFee serviceFee(int64_t subtotal, int64_t base, const CartSettings& settings)
{
    ServiceFee fee;
    if (settings.serviceFeeFixedMinor >= 1) {
        // Looks at the subtotal and not at the base, so a fixed fee stays due when discounts bring
        // the cart to 0, whereas a percentage then yields nothing. The rate stays 0 for a fixed
        // fee.
        fee.amountMinor = subtotal < 1 ? 0 : settings.serviceFeeFixedMinor;
    } else {
        fee.rateBp = settings.serviceFeeBp < 1 ? 0 : settings.serviceFeeBp;
        if (fee.rateBp >= 1 && base >= 1) {
            fee.amountMinor = jsRound(static_cast<double>(base) * static_cast<double>(fee.rateBp) / 10000.0);
        }
    }
    // Without a fee the tax rate stays 0 as well, so the totals show no fee tax rate that was not
    // applied.
    if (fee.amountMinor >= 1) {
        fee.taxBp = settings.serviceTaxBp < 1 ? 0 : settings.serviceTaxBp;
        if (fee.taxBp >= 1) {
            fee.taxMinor = taxOf(fee.amountMinor, fee.taxBp, settings.taxInclusive);
        }
    }
    return fee;
}

// One bucket per rate, ascending; the service fee joins the bucket of its own rate. A
// bucket's base never holds the tax, also when prices include it.
std::vector<TaxRateTotals> taxBuckets(const std::vector<LineTotals>& lines, const ServiceFee& fee, bool inclusive)
{
    // The map's key order gives the ascending rates. Rates below 1 were set to 0 earlier, so
    // untaxed lines share one bucket.
    std::map<int64_t, TaxRateTotals> buckets;
    const auto addToBucket = [&](int64_t rate, int64_t amount, int64_t tax) {
        TaxRateTotals& bucket = buckets[rate];
        bucket.rateBp = rate;
        // An inclusive line of 11900 with 1900 tax adds 10000 to the base.
        bucket.baseMinor = checkedAdd(bucket.baseMinor, inclusive ? checkedSub(amount, tax) : amount);
        bucket.taxMinor = checkedAdd(bucket.taxMinor, tax);
    };
    for (const LineTotals& line : lines) {
        addToBucket(line.taxBp, line.netMinor, line.taxMinor);
    }
    if (fee.amountMinor > 0) {
        addToBucket(fee.taxBp, fee.amountMinor, fee.taxMinor);
    }
    std::vector<TaxRateTotals> result;
    result.reserve(buckets.size());
    for (const auto& entry : buckets) {
        result.push_back(entry.second);
    }
    return result;
}

} // namespace

CartLine CartLine::copyWith(std::optional<int64_t> newUnitPriceMinor, std::optional<double> newQuantity,
    std::optional<int64_t> newDiscountMinor) const
{
    CartLine copy = *this;
    // An empty argument keeps the field, while 0 is a real value and is written.
    if (newUnitPriceMinor) {
        copy.unitPriceMinor = *newUnitPriceMinor;
    }
    if (newQuantity) {
        copy.quantity = *newQuantity;
    }
    if (newDiscountMinor) {
        copy.discountMinor = *newDiscountMinor;
    }
    return copy;
}

QString TaxRateTotals::toString() const
{
    return QStringLiteral("TaxRateTotals(%1 bp: base %2, tax %3)").arg(rateBp).arg(baseMinor).arg(taxMinor);
}

QString CartTotals::toString() const
{
    return QStringLiteral("CartTotals(subtotal: %1, discount: %2, tax: %3, total: %4)")
        .arg(subtotalMinor)
        .arg(discountMinor)
        .arg(taxMinor)
        .arg(totalMinor);
}

size_t qHash(const LineTotals& line, size_t seed) noexcept
{
    return qHashMulti(seed, line.netMinor, line.taxMinor, line.taxBp);
}

size_t qHash(const TaxRateTotals& bucket, size_t seed) noexcept
{
    return qHashMulti(seed, bucket.rateBp, bucket.baseMinor, bucket.taxMinor);
}

size_t qHash(const CartTotals& totals, size_t seed) noexcept
{
    size_t hash = qHashMulti(seed, totals.subtotalMinor, totals.lineDiscountMinor, totals.cartDiscountMinor,
        totals.discountMinor, totals.taxMinor, totals.totalMinor, totals.serviceFeeMinor, totals.serviceTaxMinor);
    // Each hash seeds the next, so the order of lines and buckets counts. Fields left out, such as
    // codeDiscountMinor, can only add collisions, as totals equal in every field still hash alike.
    for (const LineTotals& line : totals.lines) {
        hash = qHash(line, hash);
    }
    for (const TaxRateTotals& bucket : totals.taxes) {
        hash = qHash(bucket, hash);
    }
    return hash;
}

int64_t lineGross(const CartLine& line)
{
    // The quantity may be fractional, so the line is rounded once, before its discount: 399 times
    // 1.25 is 498.75 and becomes 499.
    return jsRound(static_cast<double>(line.unitPriceMinor) * line.quantity);
}

int64_t lineSubtotal(const CartLine& line)
{
    return std::max<int64_t>(0, checkedSub(lineGross(line), line.discountMinor));
}

std::optional<int64_t> singleTaxBp(const CartTotals& totals)
{
    // A service fee taxed at another rate than the lines adds a second bucket, and then there is
    // no single rate.
    if (totals.taxes.size() == 1) {
        return totals.taxes.front().rateBp;
    }
    return std::nullopt;
}

// Gives each weight its share rounded down, then hands the missing units to the largest
// remainders. For 10 over 3, 3, 1 the shares are 4, 4, 1 with remainders 2, 2, 3; the one unit
// left goes to the third, giving 4, 4, 2.
std::vector<int64_t> allocateLargestRemainder(int64_t amount, const std::vector<int64_t>& weights)
{
    std::vector<int64_t> result(weights.size(), 0);
    if (weights.empty() || amount == 0) {
        return result;
    }
    std::vector<int64_t> clamped(weights.size());
    // A negative weight counts as 0 and receives nothing while another weight is positive.
    std::transform(weights.begin(), weights.end(), clamped.begin(), [](int64_t w) { return std::max<int64_t>(w, 0); });
    Int128 weightSum = 0;
    for (int64_t w : clamped) {
        weightSum += w;
    }
    if (weightSum == 0) {
        // Without a positive weight there is no proportion, so the first element takes everything
        // and the sum still holds.
        result.front() = amount;
        return result;
    }

    // Working on the magnitude makes a negative amount split as the mirror image of the positive
    // one. It is widened first because the smallest 64-bit value has no positive counterpart.
    const Int128 magnitude = amount < 0 ? -static_cast<Int128>(amount) : static_cast<Int128>(amount);
    std::vector<Int128> remainders(weights.size());
    Int128 handedOut = 0;
    for (size_t i = 0; i < clamped.size(); ++i) {
        const Int128 product = magnitude * clamped[i]; // < 2^63 * 2^63: fits 128 bits
        result[i] = narrowToInt64(product / weightSum);
        remainders[i] = product % weightSum;
        handedOut += result[i];
    }

    std::vector<size_t> order(weights.size());
    std::iota(order.begin(), order.end(), size_t { 0 });
    // The sort is stable, so equal remainders favour the earlier element and the same cart gives
    // the same split each time.
    std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) { return remainders[a] > remainders[b]; });
    Int128 left = magnitude - handedOut; // fewer than the number of elements
    for (size_t k = 0; left > 0; ++k, --left) {
        // Fewer units are left than there are nonzero remainders, so an element of weight 0 is
        // never reached.
        ++result[order[k % order.size()]];
    }

    if (amount < 0) {
        for (int64_t& part : result) {
            part = -part;
        }
    }
    return result;
}

// One line of 2000 with a 1000 bp cart discount and an invoice coupon of 300 goes to 1800 and then
// 1500. At 1900 bp on top the tax is 285 and the total 1785; with inclusive tax 239 is contained
// and the total stays 1500.
CartTotals computeTotals(const std::vector<CartLine>& lines, const CartSettings& settings)
{
    // Each discount is measured against what the earlier ones left, so the order below is
    // part of the figures that receipts and synced orders carry.
    LineAmounts amounts = lineAmounts(lines);
    const int64_t afterLineDiscounts = checkedSub(amounts.subtotal, amounts.lineDiscounts);
    const int64_t cartDiscount = applyCartDiscount(amounts.perLine, afterLineDiscounts, settings);
    const int64_t afterCartDiscount = checkedSub(afterLineDiscounts, cartDiscount);

    // Must follow applyCartDiscount: both the coupon's minimum and its percentage are measured on
    // the amounts already lowered.
    const CouponShares coupon = couponShares(lines, amounts.perLine, afterCartDiscount, settings.coupon);
    const int64_t couponDiscount = std::accumulate(coupon.shares.begin(), coupon.shares.end(), int64_t { 0 });
    const int64_t base = checkedSub(afterCartDiscount, couponDiscount);

    const LineTaxes taxed = lineTaxes(lines, amounts.perLine, coupon.shares, settings);
    const ServiceFee fee = serviceFee(amounts.subtotal, base, settings);

    CartTotals totals;
    totals.lines = taxed.lines;
    totals.taxes = taxBuckets(taxed.lines, fee, settings.taxInclusive);
    totals.subtotalMinor = amounts.subtotal;
    totals.lineDiscountMinor = amounts.lineDiscounts;
    totals.cartDiscountMinor = cartDiscount;
    totals.codeDiscountMinor = couponDiscount;
    totals.couponBaseMinor = afterCartDiscount;
    totals.couponBelowMinimum = coupon.belowMinimum;
    // Holds all three kinds of discount, so the subtotal less this figure is the base that a
    // percentage fee is taken from.
    totals.discountMinor = checkedAdd(checkedAdd(amounts.lineDiscounts, cartDiscount), couponDiscount);
    totals.taxMinor = checkedAdd(fee.taxMinor, taxed.taxMinor);
    totals.serviceFeeBp = fee.rateBp;
    totals.serviceFeeMinor = fee.amountMinor;
    totals.serviceTaxBp = fee.taxBp;
    totals.serviceTaxMinor = fee.taxMinor;
    // With inclusive tax the prices already hold it; otherwise it comes on top.
    totals.totalMinor = checkedAdd(base, fee.amountMinor);
    if (!settings.taxInclusive) {
        totals.totalMinor = checkedAdd(totals.totalMinor, totals.taxMinor);
    }
    return totals;
}

int64_t effectiveServiceFeeBp(
    bool hasTablesModule, int64_t storeFeeBp, bool storeFeeEnabled, const QString& storeFeeMode)
{
    // The mode "fixed" belongs to effectiveServiceFeeFixedMinor and any other text to this
    // function, so for the same store settings at most one of the two returns a fee.
    if (!hasTablesModule || !storeFeeEnabled || storeFeeMode == QLatin1String("fixed")) {
        return 0;
    }
    return std::max<int64_t>(storeFeeBp, 0);
}

int64_t effectiveServiceFeeFixedMinor(
    bool hasTablesModule, bool storeFeeEnabled, int64_t storeFixedMinor, const QString& storeFeeMode)
{
    if (!hasTablesModule || !storeFeeEnabled || storeFeeMode != QLatin1String("fixed")) {
        return 0;
    }
    return storeFixedMinor < 1 ? 0 : storeFixedMinor;
}

} // namespace tarlex
