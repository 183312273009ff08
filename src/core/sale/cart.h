#pragma once

#include "core/i18n_field.h"
#include "core/sale/payment.h" // tenders and settlement belong to the cart rules as well

#include <QString>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

namespace tarlex {

// One cart line as the totals computation sees it. The till's richer line converts itself
// into this form.
struct CartLine {
    QString id;
    QString productId;
    LocalizedText nameI18n; // carried, not used by the computation
    int64_t unitPriceMinor = 0; // one unit, or one pack when sold by pack
    double quantity = 0; // in units: the till's thousandths divided by 1,000
    int64_t discountMinor = 0; // granted on this line
    int64_t costMinor = 0; // carried, not used by the computation
    std::optional<int64_t> taxBp; // none: the cart's default rate applies
    int64_t packQty = 1; // pieces in one unit of this line

    // Optional slots: leave a field as it is when its argument is std::nullopt.
    CartLine copyWith(std::optional<int64_t> unitPriceMinor = std::nullopt,
        std::optional<double> quantity = std::nullopt, std::optional<int64_t> discountMinor = std::nullopt) const;

    friend bool operator==(const CartLine&, const CartLine&) = default;
};

struct LineTotals {
    int64_t netMinor = 0; // after every discount; still holds the tax when tax is inclusive
    int64_t taxMinor = 0;
    int64_t taxBp = 0; // the rate applied, 0 for untaxed lines

    friend bool operator==(const LineTotals&, const LineTotals&) = default;
};

struct TaxRateTotals {
    int64_t rateBp = 0;
    int64_t baseMinor = 0; // what the tax is levied on, tax excluded
    int64_t taxMinor = 0;

    friend bool operator==(const TaxRateTotals&, const TaxRateTotals&) = default;
    // "TaxRateTotals(1500 bp: base 8696, tax 1304)"
    QString toString() const;
};

struct CartTotals {
    int64_t subtotalMinor = 0;
    int64_t lineDiscountMinor = 0;
    int64_t cartDiscountMinor = 0;
    int64_t discountMinor = 0; // line + cart + coupon discounts
    int64_t taxMinor = 0; // lines plus service fee
    int64_t totalMinor = 0;
    std::vector<LineTotals> lines; // in the order of the input lines
    std::vector<TaxRateTotals> taxes; // one per rate, ascending
    int64_t serviceFeeBp = 0;
    int64_t serviceFeeMinor = 0;
    int64_t serviceTaxBp = 0;
    int64_t serviceTaxMinor = 0;
    int64_t codeDiscountMinor = 0;
    int64_t couponBaseMinor = 0;
    bool couponBelowMinimum = false;

    friend bool operator==(const CartTotals&, const CartTotals&) = default;
    // "CartTotals(subtotal: 1000, discount: 0, tax: 0, total: 1000)"
    QString toString() const;
};

size_t qHash(const LineTotals& line, size_t seed = 0) noexcept;
size_t qHash(const TaxRateTotals& bucket, size_t seed = 0) noexcept;
size_t qHash(const CartTotals& totals, size_t seed = 0) noexcept;

// A coupon as the computation needs it.
struct CouponApply {
    QString targetKey; // "invoice" for the whole cart, "items" for selected products
    std::optional<int64_t> percentBp;
    std::optional<int64_t> amountMinor;
    std::optional<int64_t> minTotalMinor;
    std::optional<std::vector<bool>> eligible; // per cart line, only for "items"

    friend bool operator==(const CouponApply&, const CouponApply&) = default;
};

// The cart-level settings of computeTotals; absent numbers count as 0.
struct CartSettings {
    int64_t cartDiscountBp = 0;
    int64_t cartDiscountMinor = 0;
    std::optional<CouponApply> coupon;
    int64_t serviceFeeBp = 0;
    int64_t serviceFeeFixedMinor = 0;
    int64_t serviceTaxBp = 0;
    int64_t taxBp = 0; // default rate of lines without their own
    bool taxInclusive = false;
};

// The money of a sale: subtotal, every discount, the taxes per line and per rate, the
// service fee and the total, in minor units of the cart's currency. The order of the
// steps and every rounding are binding: booked sales, receipts and synced orders carry
// exactly these figures.
CartTotals computeTotals(const std::vector<CartLine>& lines, const CartSettings& settings = {});

// jsRound(unitPriceMinor × quantity).
int64_t lineGross(const CartLine& line);

// The line's gross amount minus its discount, never below 0.
int64_t lineSubtotal(const CartLine& line);

// The rate of the only tax bucket, or none when there are several or none.
std::optional<int64_t> singleTaxBp(const CartTotals& totals);

// Splits `amount` over `weights` in proportion, exactly: the parts sum to the amount.
// Leftover units go to the largest remainders, ties to the lower index; negative weights
// count as 0; all-zero weights put the whole amount on the first element; a negative
// amount is split as its magnitude and mirrored.
std::vector<int64_t> allocateLargestRemainder(int64_t amount, const std::vector<int64_t>& weights);

// A service fee exists only for business types with tables and only when switched on.
int64_t effectiveServiceFeeBp(
    bool hasTablesModule, int64_t storeFeeBp, bool storeFeeEnabled, const QString& storeFeeMode);
int64_t effectiveServiceFeeFixedMinor(
    bool hasTablesModule, bool storeFeeEnabled, int64_t storeFixedMinor, const QString& storeFeeMode);

} // namespace tarlex
