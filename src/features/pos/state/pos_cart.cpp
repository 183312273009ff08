/*
 * Prices single cart lines, folds them into cart totals and makes changed copies of lines and
 * carts. A total starts in PosCart::totals, which turns each line into a CartLine with its tax
 * rate settled, adds the coupon and the fee settings, and leaves the sum to computeTotals. Both
 * copyWith methods copy the whole value before they overwrite the named fields, so the source
 * stays untouched. The line lookups return pointers into the cart's own vector, valid only while
 * that cart lives.
 */
#include "features/pos/state/pos_cart.h"

#include "core/catalog/measure.h"
#include "core/money/checked_math.h"
#include "core/money/js_math.h"

#include <algorithm>

namespace tarlex::pos {

const PosTax& PosTax::none()
{
    static const PosTax value;
    return value;
}

int64_t PosTax::rateFor(std::optional<int64_t> lineTaxBp) const
{
    if (!enabled)
        return 0;
    // The default steps in only for an absent rate: with a default of 1200, an absent rate gives
    // 1200, an own 500 gives 500 and an own 0 stays 0.
    const int64_t rate = lineTaxBp.value_or(rateBp);
    return rate > 0 ? rate : 0;
}

PosTax PosTax::withoutService() const
{
    // The tax rate and the inclusive flag stay, so lines are taxed as before.
    PosTax copy = *this;
    copy.serviceFeeBp = 0;
    copy.serviceTaxBp = 0;
    copy.serviceFeeFixedMinor = 0;
    return copy;
}

TenderEntry TenderEntry::copyWith(const QString& nextInput, std::optional<bool> nextFresh) const
{
    return TenderEntry { id, method, currency, nextInput, nextFresh.value_or(fresh) };
}

int64_t PosCartLine::grossMinor() const
{
    // Thousandths become sold units: 1500 is 1.5, so a unit price of 250 gives 375. A negative
    // product ends as 0.
    const double quantity = static_cast<double>(quantityMilli) / 1000.0;
    return std::max<int64_t>(0, jsRound(static_cast<double>(unitPriceMinor) * quantity));
}

int64_t PosCartLine::discountMinorFor(int64_t bp, int64_t minor) const
{
    const int64_t gross = grossMinor();
    if (gross < 1)
        return 0;
    // A positive bp wins and minor is then ignored: 1000 bp on a gross of 2500 gives 250. With bp
    // 0, a fixed 3000 on the same line is cut to 2500 and a negative amount to 0.
    const int64_t raw = bp > 0 ? jsRound(static_cast<double>(bp) * static_cast<double>(gross) / 10000.0) : minor;
    return std::clamp<int64_t>(raw, 0, gross);
}

CartLine PosCartLine::toCartLine(const PosTax* tax) const
{
    CartLine line;
    line.id = id;
    // A custom-amount line goes into the totals with an empty product id, and an unknown cost
    // counts as 0.
    line.productId = productId.value_or(QString());
    line.nameI18n = nameI18n;
    line.unitPriceMinor = unitPriceMinor;
    line.quantity = static_cast<double>(quantityMilli) / 1000.0;
    line.discountMinor = discountMinor;
    line.costMinor = costMinor.value_or(0);
    if (tax)
        line.taxBp = tax->rateFor(taxBp);
    line.packQty = packQty;
    return line;
}

Levels levelsOf(const std::optional<PosPack>& pack, const std::optional<PosPack>& mid)
{
    Levels result;
    // Without an outer pack the result has no levels, even if a middle one was passed.
    if (!pack)
        return result;
    result.pack = pack->toPack();
    if (mid)
        result.mid = mid->toPack();
    return result;
}

Levels PosCartLine::levels() const
{
    return levelsOf(pack, mid);
}

std::optional<QString> PosCartLine::level() const
{
    // The order decides ties: a quantity of 1 is the base whatever the packs say, and an outer
    // pack wins over a middle one of equal size.
    if (packQty == 1)
        return kSaleUnitBase;
    if (pack && packQty == pack->qty)
        return kSaleUnitPack;
    if (pack && mid && packQty == mid->qty)
        return kSaleUnitMid;
    return std::nullopt;
}

bool PosCartLine::isMeasured() const
{
    return tarlex::isMeasured(unitKey);
}

bool PosCartLine::asksDecimal() const
{
    // Pack levels are excluded, so a unit that allows decimals asks for them only while sold by
    // the base unit.
    return unitDecimal && !isMeasured() && packQty == 1;
}

std::vector<StoreUnitRef> PosCartLine::unitCustoms() const
{
    if (!unitName)
        return {};
    StoreUnitRef ref;
    ref.id = unitKey;
    ref.name = unitName;
    ref.allowsDecimal = unitDecimal;
    ref.isActive = true;
    return { ref };
}

bool PosCartLine::sellsWithoutStock() const
{
    if (!stockTracked)
        return false;
    // Stock is in base units and the quantity in sold units, so the quantity is scaled by the
    // pack: 1000 of a 12-pack needs 12000, and a stock of 5000 falls short. A pack quantity
    // outside its range counts as 1. The 128-bit product cannot overflow, and stock equal to the
    // need is enough.
    const int64_t perUnit = packQty >= 1 && packQty <= 10000 ? packQty : 1;
    return static_cast<Int128>(stockMilli) < static_cast<Int128>(quantityMilli) * perUnit;
}

PosCartLine PosCartLine::copyWith(const PosCartLineChange& change) const
{
    // Nothing is recomputed: a new price or quantity keeps the old discountMinor unless the change
    // brings a new one too.
    PosCartLine line = *this;
    if (change.id)
        line.id = *change.id;
    if (change.unitPriceMinor)
        line.unitPriceMinor = *change.unitPriceMinor;
    if (change.quantityMilli)
        line.quantityMilli = *change.quantityMilli;
    if (change.discountMinor)
        line.discountMinor = *change.discountMinor;
    if (change.discountBp)
        line.discountBp = *change.discountBp;
    // One dereference removes just the outer optional, so an inner none is assigned and clears the
    // field.
    if (change.costMinor)
        line.costMinor = *change.costMinor;
    if (change.stockMilli)
        line.stockMilli = *change.stockMilli;
    if (change.packQty)
        line.packQty = *change.packQty;
    if (change.packNameKey)
        line.packNameKey = *change.packNameKey;
    if (change.packLabel)
        line.packLabel = *change.packLabel;
    if (change.promotionId)
        line.promotionId = *change.promotionId;
    if (change.promoUnitMinor)
        line.promoUnitMinor = *change.promoUnitMinor;
    return line;
}

const PosCartPtr& PosCart::empty()
{
    // Carts are compared by pointer, so every caller must get this same object for "already empty"
    // to be recognised.
    static const PosCartPtr cart = std::make_shared<const PosCart>();
    return cart;
}

const PosCartLine* PosCart::lineById(const QString& id) const
{
    for (const PosCartLine& line : lines) {
        if (line.id == id)
            return &line;
    }
    return nullptr;
}

const PosCartLine* PosCart::lastLine() const
{
    // The remembered id may name a line that has since left the cart; the newest position in the
    // vector then stands in.
    if (lastLineId) {
        if (const PosCartLine* line = lineById(*lastLineId))
            return line;
    }
    return lines.empty() ? nullptr : &lines.back();
}

std::vector<std::pair<QString, int64_t>> PosCart::milliByProduct() const
{
    std::vector<std::pair<QString, int64_t>> sums;
    for (const PosCartLine& line : lines) {
        if (!line.productId)
            continue;
        // The linear search keeps first-seen order: A 1000, B 2000, A 500 gives A 1500, B 2000.
        // Sold units are summed without scaling by packQty.
        auto found
            = std::find_if(sums.begin(), sums.end(), [&](const auto& entry) { return entry.first == *line.productId; });
        if (found == sums.end())
            sums.emplace_back(*line.productId, line.quantityMilli);
        else
            found->second = checkedAdd(found->second, line.quantityMilli);
    }
    return sums;
}

bool PosCart::needsSecondary() const
{
    return std::any_of(lines.begin(), lines.end(), [](const PosCartLine& line) { return line.foreignPriced; });
}

std::optional<int64_t> PosCart::kitchenSentFor(const QString& lineId) const
{
    for (const auto& [id, milli] : kitchenSentMilli) {
        if (id == lineId)
            return milli;
    }
    return std::nullopt;
}

CartTotals PosCart::totals(const PosTax* tax) const
{
    // With no tax value the lines' own rates are dropped too, since rateFor gives 0 while tax is
    // disabled.
    const PosTax& used = tax ? *tax : PosTax::none();
    std::vector<CartLine> cartLines;
    cartLines.reserve(lines.size());
    for (const PosCartLine& line : lines)
        cartLines.push_back(line.toCartLine(&used));
    CartSettings settings;
    settings.cartDiscountBp = cartDiscountBp;
    settings.cartDiscountMinor = cartDiscountMinor;
    // A cart at a table ignores a coupon it may still hold. The flags from applyTo match cartLines
    // by index, because both follow the order of lines.
    if (!tableId && coupon)
        settings.coupon = coupon->applyTo(lines);
    settings.serviceFeeBp = used.serviceFeeBp;
    settings.serviceFeeFixedMinor = used.serviceFeeFixedMinor;
    settings.serviceTaxBp = used.serviceTaxBp;
    settings.taxBp = used.rateBp;
    settings.taxInclusive = used.inclusive;
    return computeTotals(cartLines, settings);
}

PosCart PosCart::copyWith(const PosCartChange& change) const
{
    // Discounts, their approval and the table have no field in the change, so they always carry
    // over.
    PosCart cart = *this;
    if (change.lines)
        cart.lines = *change.lines;
    // A none in the change means "keep", so removal needs its own flag, which wins when both are
    // given.
    if (change.clearCustomer)
        cart.customer.reset();
    else if (change.customer)
        cart.customer = change.customer;
    if (change.lastLineId)
        cart.lastLineId = *change.lastLineId;
    if (change.flashSerial)
        cart.flashSerial = *change.flashSerial;
    if (change.kitchenSentMilli)
        cart.kitchenSentMilli = *change.kitchenSentMilli;
    if (change.clearFulfillment)
        cart.fulfillment.reset();
    else if (change.fulfillment)
        cart.fulfillment = change.fulfillment;
    if (change.clearCoupon)
        cart.coupon.reset();
    else if (change.coupon)
        cart.coupon = change.coupon;
    return cart;
}

} // namespace tarlex::pos
