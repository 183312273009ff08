/*
 * Changes the open sale without touching the cart passed in: an operation copies it, edits the
 * copy and wraps that with makeCart, or hands back the same pointer when its early checks find
 * nothing to do. Quantities are in thousandths of a unit, so 1000 is one piece, and a change of
 * quantity has the line's discount worked out again. Lines are addressed by id, and the record of
 * what the kitchen was sent and the last touched line use the same ids, so whatever removes or
 * renames a line has to update both. Adding a line and switching its unit also raise flashSerial.
 * Paying builds on removeSent, which in turn builds on remove.
 */
#include "features/pos/state/pos_cart_ops.h"

#include "core/catalog/measure.h"
#include "core/money/checked_math.h"
#include "core/money/js_math.h"
#include "core/pos/custom_line.h"

#include <algorithm>

namespace tarlex::pos {

namespace {

// After a quantity or price change a percentage discount follows the new gross and a fixed
// one stays, capped at the new gross.
PosCartLine rederivedDiscount(PosCartLine line)
{
    line.discountMinor = line.discountMinorFor(line.discountBp, line.discountMinor);
    return line;
}

// An applied promotion: priceMinor is the reduced price of one unit and savingMinor the difference
// per unit, which ends up in the line's promoUnitMinor.
struct Offer {
    QString promotionId;
    int64_t priceMinor = 0;
    int64_t savingMinor = 0;
};

// None means that no offer applies to this price at this time, and callers then use the regular
// price.
std::optional<Offer> bestOffer(int64_t regularMinor, const std::vector<PromoOffer>& offers, int64_t now)
{
    const std::optional<AppliedPromo> applied = applyOffer(regularMinor, offers, now);
    if (!applied)
        return std::nullopt;
    return Offer { applied->promotionId, applied->promoPriceMinor, applied->unitDiscountMinor };
}

// The product's level that counts: "mid" only with both levels, "pack" only with a pack.
QString countedLevel(const PosProduct& product, const QString& asked)
{
    if (asked == kSaleUnitMid && product.pack && product.mid)
        return kSaleUnitMid;
    if (asked == kSaleUnitPack && product.pack)
        return kSaleUnitPack;
    // A level the product lacks falls back to the single piece, not to the next smaller pack:
    // "mid" asked of a product with only a pack gives the base.
    return kSaleUnitBase;
}

// Drops entries whose line is gone. Since it compares ids, a line that got a new id loses its
// entry too.
KitchenSent keptKitchenSent(const KitchenSent& sent, const std::vector<PosCartLine>& lines)
{
    KitchenSent kept;
    for (const auto& entry : sent) {
        const bool present
            = std::any_of(lines.begin(), lines.end(), [&](const PosCartLine& line) { return line.id == entry.first; });
        if (present && entry.second > 0)
            kept.push_back(entry);
    }
    return kept;
}

// The level a line switches to: the one asked for where the line has it, else from a pack
// to its pieces and from pieces to the pack.
QString unitSwitchTarget(const PosCartLine& line, const std::optional<QString>& to)
{
    // An unset request equals none of the levels and falls through to the toggle. So does "mid" on
    // a line without one: with packQty 12 it goes to pieces, with packQty 1 to the pack.
    if (to == kSaleUnitMid && line.mid)
        return kSaleUnitMid;
    if (to == kSaleUnitPack)
        return kSaleUnitPack;
    if (to == kSaleUnitBase || line.packQty > 1)
        return kSaleUnitBase;
    return kSaleUnitPack;
}

// The best live offer on the target level; the middle level has none of its own.
std::optional<Offer> unitSwitchOffer(const PosCartLine& line, const QString& target, int64_t regularMinor,
    const std::optional<QSet<QString>>& livePromotions, int64_t now)
{
    if (target == kSaleUnitMid)
        return std::nullopt;
    std::vector<PromoOffer> offers = target == kSaleUnitPack ? line.packOffers : line.pieceOffers;
    // No set means the offers are not filtered by promotion, while an empty set removes them all.
    // The list is a copy, so the line keeps its offers for a later switch.
    if (livePromotions)
        std::erase_if(offers, [&](const PromoOffer& o) { return !livePromotions->contains(o.promotionId); });
    return bestOffer(regularMinor, offers, now);
}

// The cart's lines as the unit switch rule reads them; a line priced from its label goes in
// without its product.
std::vector<UnitLine> unitLinesOf(const PosCart& cart)
{
    std::vector<UnitLine> entries;
    entries.reserve(cart.lines.size());
    for (const PosCartLine& each : cart.lines) {
        // An unknown cost goes in as 0 here, so the cost must not be read back from these entries
        // as if it were known.
        entries.push_back(UnitLine { each.id, each.priceFromLabel ? std::nullopt : each.productId, each.quantityMilli,
            each.unitPriceMinor, each.discountMinor, each.costMinor.value_or(0), each.packQty, each.packNameKey,
            each.packLabel });
    }
    return entries;
}

} // namespace

PosCartOps::PosCartOps(NewId newId)
    : m_newId(std::move(newId))
{
}

// Settles level, price and promotion first, then looks for a line to add to, and makes a new line
// only when none matches. An explicit unitPriceMinor stands for a price read from a label.
PosCartPtr PosCartOps::add(const PosCartPtr& cart, const PosProduct& product, int64_t now, int64_t quantityMilli,
    const std::optional<QString>& unit, std::optional<int64_t> unitPriceMinor) const
{
    if (quantityMilli < 1)
        return cart;
    const QString level = countedLevel(product, unit.value_or(product.saleUnit));
    // The pack is unset for the base level, and packQty, price, cost and names below all follow
    // from that.
    const std::optional<PosPack> soldPack
        = level == kSaleUnitMid ? product.mid : (level == kSaleUnitPack ? product.pack : std::nullopt);
    const int64_t packQty = soldPack ? soldPack->qty : 1;
    const int64_t regularMinor = soldPack ? soldPack->priceMinor : product.priceMinor;

    std::optional<Offer> offer;
    // A price given by the caller rules out promotions, and the middle level has no offers to
    // search.
    if (!unitPriceMinor && level != kSaleUnitMid)
        offer = bestOffer(regularMinor, level == kSaleUnitPack ? product.packOffers : product.pieceOffers, now);
    const int64_t priceMinor = unitPriceMinor ? *unitPriceMinor : (offer ? offer->priceMinor : regularMinor);
    // A given price equal to the regular one counts as normal: with a regular price of 500, a
    // given 500 may join an existing line, while 450 marks the line as priced from its label.
    const bool priceFromLabel = unitPriceMinor && *unitPriceMinor != regularMinor;
    const std::optional<QString> promotionId = offer ? std::optional<QString>(offer->promotionId) : std::nullopt;

    PosCart next = *cart;
    // Goods priced from a label get a line of their own every time, even beside a line with the
    // same price.
    if (!priceFromLabel) {
        for (PosCartLine& line : next.lines) {
            // Price and promotion are part of the match, so pieces added after an offer has ended
            // start a new line and the earlier ones keep their reduced price.
            if (line.productId == product.id && line.packQty == packQty && line.unitPriceMinor == priceMinor
                && line.promotionId == promotionId && !line.priceFromLabel) {
                line.quantityMilli = checkedAdd(line.quantityMilli, quantityMilli);
                // Has to follow the new quantity: a 10 percent discount on 2 pieces at 500 is 100
                // and becomes 150 with the third.
                line = rederivedDiscount(line);
                line.stockMilli = product.stockMilli;
                next.lastLineId = line.id;
                next.flashSerial = cart->flashSerial + 1;
                return makeCart(std::move(next));
            }
        }
    }

    PosCartLine line;
    line.id = m_newId();
    line.productId = product.id;
    line.nameI18n = product.nameI18n;
    line.unitKey = product.unitKey;
    line.unitPriceMinor = priceMinor;
    line.quantityMilli = quantityMilli;
    line.isDiscountAllowed = product.isDiscountAllowed;
    line.costMinor = soldPack ? soldPack->costMinor : product.costMinor;
    line.stockMilli = product.stockMilli;
    line.priceFromLabel = priceFromLabel;
    line.foreignPriced = product.foreignPriced;
    line.taxBp = product.taxBp;
    line.stockTracked = product.stockTracked;
    line.categoryId = product.categoryId;
    line.printStationId = product.printStationId;
    line.packQty = packQty;
    if (soldPack) {
        line.packNameKey = soldPack->nameKey;
        line.packLabel = soldPack->label;
    }
    // The line takes along both packs, the piece price and cost and both offer lists, whichever
    // level was sold, because switchUnit works from the line alone and doesn't see the product.
    // Without a piece price it refuses to switch.
    line.pack = product.pack;
    if (product.pack) {
        line.mid = product.mid;
        line.piecePriceMinor = product.priceMinor;
        line.pieceCostMinor = product.costMinor;
    }
    line.unitDecimal = product.unitDecimal;
    line.unitName = product.unitName;
    line.pharmacy = product.pharmacy;
    line.promotionId = promotionId;
    line.promoUnitMinor = offer ? offer->savingMinor : 0;
    line.pieceOffers = product.pieceOffers;
    line.packOffers = product.packOffers;
    // Taken before the line is moved into the list, since its id can't be relied on afterwards.
    next.lastLineId = line.id;
    // Changes even when the same line is touched twice in a row, where lastLineId alone would look
    // unchanged.
    next.flashSerial = cart->flashSerial + 1;
    next.lines.push_back(std::move(line));
    return makeCart(std::move(next));
}

// Adds a line without a product. Each call makes a new line, so two equal amounts stay apart, and
// an amount below 1 or above the limit leaves the cart as it is.
PosCartPtr PosCartOps::addCustom(const PosCartPtr& cart, const LocalizedText& defaultNames, const QString& languageCode,
    const QString& typedName, int64_t amountMinor) const
{
    if (amountMinor < 1 || amountMinor > kMaxCustomAmountMinor)
        return cart;
    PosCartLine line;
    line.id = m_newId();
    line.nameI18n = customLineNames(typedName, languageCode, defaultNames);
    line.unitKey = QStringLiteral("piece");
    line.unitPriceMinor = amountMinor;
    line.quantityMilli = 1000;
    // The cost is a known 0 rather than unset, and with no product behind the line there is no
    // stock to follow.
    line.costMinor = 0;
    line.stockTracked = false;
    PosCart next = *cart;
    next.lastLineId = line.id;
    next.flashSerial = cart->flashSerial + 1;
    next.lines.push_back(std::move(line));
    return makeCart(std::move(next));
}

// Sets an absolute quantity. Anything below 1 becomes a removal, so no line is left standing at 0.
PosCartPtr PosCartOps::setQuantity(const PosCartPtr& cart, const QString& lineId, int64_t quantityMilli)
{
    if (quantityMilli < 1)
        return remove(cart, lineId);
    PosCart next = *cart;
    for (PosCartLine& line : next.lines) {
        if (line.id == lineId) {
            line.quantityMilli = quantityMilli;
            line = rederivedDiscount(line);
        }
    }
    next.lastLineId = lineId;
    return makeCart(std::move(next));
}

// Counts in whole units, with delta negative to go down: -1 on a quantity of 1000 gives 0, and
// setQuantity then removes the line. Measured lines are left alone, as is an unknown id.
PosCartPtr PosCartOps::step(const PosCartPtr& cart, const QString& lineId, int64_t delta)
{
    const PosCartLine* line = cart->lineById(lineId);
    if (!line || line->isMeasured())
        return cart;
    return setQuantity(cart, lineId, checkedAdd(line->quantityMilli, checkedMul(delta, 1000)));
}

PosCartPtr PosCartOps::remove(const PosCartPtr& cart, const QString& lineId)
{
    PosCart next = *cart;
    next.lines.clear();
    for (const PosCartLine& line : cart->lines) {
        if (line.id != lineId)
            next.lines.push_back(line);
    }
    // An emptied cart gives up its discount and approval so they don't carry over to the next
    // goods, but a cart on a table keeps them.
    if (next.lines.empty() && !next.tableId) {
        next.cartDiscountMinor = 0;
        next.cartDiscountBp = 0;
        next.discountApprovedBy.reset();
        next.discountApprovedBp = 0;
    }
    // The last touched line moves to the last one that remains, or to none.
    next.lastLineId = next.lines.empty() ? std::nullopt : std::optional<QString>(next.lines.back().id);
    // Without this the record would keep a quantity for a line that no longer exists.
    std::erase_if(next.kitchenSentMilli, [&](const auto& entry) { return entry.first == lineId; });
    return makeCart(std::move(next));
}

PosCartPtr PosCartOps::removeLines(const PosCartPtr& cart, const std::vector<QString>& lineIds)
{
    PosCartPtr current = cart;
    for (const QString& id : lineIds)
        current = remove(current, id);
    return current;
}

// Takes away exactly the quantities in sentLines, so what was added in the meantime stays: 5000 in
// the cart less 3000 sent leaves 2000. Lines already gone from the cart are skipped.
PosCartPtr PosCartOps::removeSent(const PosCartPtr& cart, const std::vector<PosCartLine>& sentLines)
{
    PosCartPtr current = cart;
    for (const PosCartLine& sent : sentLines) {
        // Looked up in the current cart and not in the original, because each round may replace
        // it. The pointer is not used again once current has been reassigned.
        const PosCartLine* now = current->lineById(sent.id);
        if (!now)
            continue;
        const int64_t rest = checkedSub(now->quantityMilli, sent.quantityMilli);
        if (rest <= 0) {
            current = remove(current, sent.id);
            continue;
        }
        PosCart next = *current;
        for (PosCartLine& line : next.lines) {
            if (line.id != sent.id)
                continue;
            line.quantityMilli = rest;
            // Taken after the quantity has been reduced, so it limits a fixed discount to the
            // value of what remains.
            const int64_t gross = line.grossMinor();
            // A fixed discount gives up the part that went with the sent goods: 300 less 200
            // leaves 100, within 0 and the gross. A percentage is simply worked out again for the
            // rest.
            if (line.discountBp == 0)
                line.discountMinor = std::clamp<int64_t>(checkedSub(line.discountMinor, sent.discountMinor), 0, gross);
            else
                line.discountMinor = line.discountMinorFor(line.discountBp);
            break;
        }
        current = makeCart(std::move(next));
    }
    return current;
}

// Gives the cart that remains after a sale, where paid is the state that was paid for and cart the
// present one. Whatever still equals the paid state is taken to have gone with the sale; whatever
// differs was changed since and stays.
PosCartPtr PosCartOps::takePaid(const PosCartPtr& cart, const PosCart& paid) const
{
    // The very same object means nothing changed during payment, so nothing can remain.
    if (cart.get() == &paid)
        return PosCart::empty();
    const PosCartPtr rest = removeSent(cart, paid.lines);
    if (!cartWorthSaving(*rest))
        return PosCart::empty();
    PosCart next = *rest;
    // What the kitchen was sent of a paid line went with the sale; the quantity added to it
    // since is still to be sent.
    for (const PosCartLine& sold : paid.lines) {
        // Has to run before the ids change below, because it finds entries by the sold line's id.
        // With 2000 sent and 2000 sold the entry falls to 0 and is erased, so a quantity added
        // later counts as not yet sent.
        for (auto& [lineId, sentMilli] : next.kitchenSentMilli) {
            if (lineId == sold.id)
                sentMilli = checkedSub(sentMilli, sold.quantityMilli);
        }
    }
    std::erase_if(next.kitchenSentMilli, [](const auto& entry) { return entry.second <= 0; });
    for (PosCartLine& line : next.lines) {
        if (!paid.lineById(line.id))
            continue;
        // The remainder of a paid line gets a new id, since the sale already holds the old one.
        // The kitchen record and lastLineId are moved along first, while line.id still has the old
        // value to compare with.
        const QString renamed = m_newId();
        for (auto& entry : next.kitchenSentMilli) {
            if (entry.first == line.id)
                entry.first = renamed;
        }
        if (next.lastLineId == line.id)
            next.lastLineId = renamed;
        line.id = renamed;
    }
    if (next.customer == paid.customer)
        next.customer.reset();
    // Amount and percentage are compared together: if either was changed, both stay as they are
    // now. The approval below follows the same rule.
    if (next.cartDiscountMinor == paid.cartDiscountMinor && next.cartDiscountBp == paid.cartDiscountBp) {
        next.cartDiscountMinor = 0;
        next.cartDiscountBp = 0;
    }
    if (next.discountApprovedBy == paid.discountApprovedBy && next.discountApprovedBp == paid.discountApprovedBp) {
        next.discountApprovedBy.reset();
        next.discountApprovedBp = 0;
    }
    if (next.coupon == paid.coupon)
        next.coupon.reset();
    if (next.fulfillment == paid.fulfillment)
        next.fulfillment.reset();
    return makeCart(std::move(next));
}

// Moves a line between piece, middle and pack. This needs the pack and piece price stored on the
// line, and a line priced from its label is refused because that price fits no level.
// switchLineUnit decides over the whole cart which lines remain and with what quantity; the loop
// below carries its answer over to the full lines.
PosCartPtr PosCartOps::switchUnit(const PosCartPtr& cart, const QString& lineId,
    const std::optional<QSet<QString>>& livePromotions, int64_t now, const std::optional<QString>& to) const
{
    const PosCartLine* found = cart->lineById(lineId);
    if (!found || !found->pack || !found->piecePriceMinor || found->priceFromLabel)
        return cart;
    const PosCartLine& line = *found;

    const QString target = unitSwitchTarget(line, to);
    if (line.level() == target)
        return cart;

    const std::optional<PosPack> targetPack
        = target == kSaleUnitMid ? line.mid : (target == kSaleUnitPack ? line.pack : std::nullopt);
    const int64_t regularMinor = targetPack ? targetPack->priceMinor : *line.piecePriceMinor;
    const std::optional<Offer> offer = unitSwitchOffer(line, target, regularMinor, livePromotions, now);
    const int64_t priceMinor = offer ? offer->priceMinor : regularMinor;

    const std::vector<UnitLine> entries = unitLinesOf(*cart);
    // Going to pieces still passes the names of the full pack, with a count of 1.
    const PosPack& namePack = targetPack ? *targetPack : *line.pack;
    const UnitChoice choice { targetPack ? targetPack->qty : 1, namePack.nameKey, namePack.label, priceMinor };
    const std::pair<std::optional<QString>, std::vector<UnitLine>> rule = switchLineUnit(entries, lineId, choice);
    const std::vector<UnitLine>& switched = rule.second;
    // The rule changed nothing, so the caller gets its own cart back, without a new id or flash.
    if (switched == entries)
        return cart;

    const auto entryFor = [&](const QString& id) -> const UnitLine* {
        for (const UnitLine& entry : switched) {
            if (entry.id == id)
                return &entry;
        }
        return nullptr;
    };
    PosCart next = *cart;
    next.lines.clear();
    std::optional<QString> named = rule.first;
    for (const PosCartLine& each : cart->lines) {
        const UnitLine* entry = entryFor(each.id);
        // Lines the rule left out of its answer are dropped here.
        if (!entry)
            continue;
        if (each.id == lineId) {
            PosCartLine moved = each;
            // Under the new id the old kitchen entry no longer matches, so keptKitchenSent drops
            // it and the switched line counts as not yet sent.
            moved.id = m_newId();
            moved.unitPriceMinor = priceMinor;
            // Taken from the pack or the line and not from the entry, where an unknown cost has
            // turned into 0.
            moved.costMinor = targetPack ? targetPack->costMinor : line.pieceCostMinor;
            // A discount given at the old unit and price doesn't carry over to the new one.
            moved.discountMinor = 0;
            moved.discountBp = 0;
            moved.packQty = entry->packQty;
            moved.packNameKey = entry->packNameKey;
            moved.packLabel = entry->packLabel;
            moved.promotionId = offer ? std::optional<QString>(offer->promotionId) : std::nullopt;
            moved.promoUnitMinor = offer ? offer->savingMinor : 0;
            // If the rule named the switched line, the name has to follow its new id, or
            // lastLineId would point at nothing.
            if (named == lineId)
                named = moved.id;
            next.lines.push_back(std::move(moved));
        } else if (entry->quantityMilli != each.quantityMilli) {
            // Another line whose quantity the rule changed keeps its id, price and kitchen entry,
            // and only its discount is worked out again.
            PosCartLine grown = each;
            grown.quantityMilli = entry->quantityMilli;
            next.lines.push_back(rederivedDiscount(std::move(grown)));
        } else {
            next.lines.push_back(each);
        }
    }
    next.kitchenSentMilli = keptKitchenSent(cart->kitchenSentMilli, next.lines);
    next.lastLineId = named;
    next.flashSerial = cart->flashSerial + 1;
    return makeCart(std::move(next));
}

// The percentage is limited to 0 to 10000 and the fixed amount is passed beside it;
// discountMinorFor settles the amount that is stored. A line that doesn't allow discounts is left
// unchanged.
PosCartPtr PosCartOps::setLineDiscount(const PosCartPtr& cart, const QString& lineId, int64_t minor, int64_t bp)
{
    const int64_t percent = std::clamp<int64_t>(bp, 0, 10000);
    PosCart next = *cart;
    for (PosCartLine& line : next.lines) {
        if (line.id != lineId || !line.isDiscountAllowed)
            continue;
        line.discountBp = percent;
        line.discountMinor = line.discountMinorFor(percent, minor);
    }
    next.lastLineId = lineId;
    return makeCart(std::move(next));
}

PosCartPtr PosCartOps::setCartDiscount(const PosCartPtr& cart, int64_t bp, int64_t minor)
{
    PosCart next = *cart;
    next.cartDiscountBp = std::clamp<int64_t>(bp, 0, 10000);
    // The percentage wins, so at most one of the two is set: 500 with an amount of 300 stores only
    // the 500, while 0 with 300 stores the 300.
    next.cartDiscountMinor = bp <= 0 && minor > 0 ? minor : 0;
    return makeCart(std::move(next));
}

PosCartPtr PosCartOps::approveDiscount(const PosCartPtr& cart, const QString& approverId, int64_t approvedBp)
{
    PosCart next = *cart;
    next.discountApprovedBy = approverId;
    next.discountApprovedBp = approvedBp;
    return makeCart(std::move(next));
}

// Returns the same pointer when there is no approval to clear, so callers can see that nothing
// changed.
PosCartPtr PosCartOps::withoutApproval(const PosCartPtr& cart)
{
    if (!cart->discountApprovedBy && cart->discountApprovedBp == 0)
        return cart;
    PosCart next = *cart;
    next.discountApprovedBy.reset();
    next.discountApprovedBp = 0;
    return makeCart(std::move(next));
}

PosCartPtr PosCartOps::setCustomer(const PosCartPtr& cart, const std::optional<PosCustomerRef>& customer)
{
    PosCart next = *cart;
    next.customer = customer;
    return makeCart(std::move(next));
}

// Lines and the kitchen record move along with the cart, while discounts, approval, fulfillment
// and coupon are cleared. Setting the table it already has changes nothing.
PosCartPtr PosCartOps::setTable(const PosCartPtr& cart, const std::optional<QString>& tableId)
{
    if (cart->tableId == tableId)
        return cart;
    PosCart next = *cart;
    // The customer is dropped only when the cart leaves a table, for another or for none. Seating
    // a cart that had no table keeps its customer.
    if (cart->tableId)
        next.customer.reset();
    next.cartDiscountMinor = 0;
    next.cartDiscountBp = 0;
    next.discountApprovedBy.reset();
    next.discountApprovedBp = 0;
    next.fulfillment.reset();
    next.coupon.reset();
    next.tableId = tableId;
    return makeCart(std::move(next));
}

} // namespace tarlex::pos
