/*
 * Exercises the operations that turn one cart into the next: adding, changing quantity or unit,
 * discounting, removing, seating at a table and settling a paid sale. An operation takes a cart
 * pointer and returns one, leaving its input as it was, so the tests branch several results from a
 * single cart. Where nothing changes, they expect the very pointer they passed in. Operations that
 * may need a new line id are called on a PosCartOps object with a predictable id source; the
 * others are static. Times are passed in as plain numbers, which keeps offer checks independent of
 * the clock.
 */
#include "core/errors.h"
#include "features/pos/state/pos_cart_ops.h"

#include <gtest/gtest.h>

#include <functional>

namespace tarlex::pos {
namespace pos_cart_ops_test {
namespace {

// Ids "id1", "id2", … in the order they are asked for.
PosCartOps countingOps()
{
    // The count sits behind a shared pointer so that copies of the function go on with the same
    // sequence. Each call to countingOps starts again at "id1", so carts made by two different
    // objects can hold equal ids.
    auto counter = std::make_shared<int>(0);
    return PosCartOps([counter] { return QStringLiteral("id%1").arg(++*counter); });
}

// Base price 250, cost 200, a carton of 12 at 2700 costing 2400, optionally a box of 6.
PosProduct water(bool withMid = false)
{
    // The carton is cheaper than its pieces, 2700 against 12 * 250 = 3000, so a price taken from
    // the wrong level shows up. Stock is 10 pieces, fewer than one carton.
    PosProduct product;
    product.id = QStringLiteral("water");
    product.nameI18n = { { QStringLiteral("en"), QStringLiteral("Water") } };
    product.priceMinor = 250;
    product.costMinor = 200;
    product.stockMilli = 10000;
    product.stockTracked = true;
    product.pack = PosPack { 12, QStringLiteral("carton"), std::nullopt, 2700, 2400 };
    if (withMid)
        product.mid = PosPack { 6, QStringLiteral("box"), std::nullopt, 1400, 1200 };
    return product;
}

// Has no pack, no middle level and no offers, so a line of it has a single price of 300 and
// nothing to switch to.
PosProduct tea()
{
    PosProduct product;
    product.id = QStringLiteral("tea");
    product.priceMinor = 300;
    product.costMinor = 100;
    return product;
}

// Handed to the operations as the current time when the exact moment does not matter to the test.
constexpr int64_t kNow = 1000;

TEST(PosCartOpsAdd, PackLevelCarriesPiecePricesAndSwitchesBackToBase)
{
    const PosCartOps ops = countingOps();
    const PosCartPtr packed = ops.add(PosCart::empty(), water(), kNow, 1000, kSaleUnitPack);
    ASSERT_EQ(packed->lines.size(), 1u);
    // This reference points into the packed cart, which stays alive and unchanged while switchUnit
    // builds another one.
    const PosCartLine& line = packed->lines[0];
    EXPECT_EQ(line.packQty, 12);
    EXPECT_EQ(line.unitPriceMinor, 2700);
    EXPECT_EQ(line.costMinor, 2400);
    // The carton line keeps the base price and cost because switchUnit receives no product. All it
    // needs to price the new level must already be on the line.
    EXPECT_EQ(line.piecePriceMinor, 250);
    EXPECT_EQ(line.pieceCostMinor, 200);
    EXPECT_EQ(line.quantityMilli, 1000);
    EXPECT_EQ(line.packNameKey, QStringLiteral("carton"));
    EXPECT_TRUE(line.sellsWithoutStock()); // 10 pieces in stock, 12 sold

    const PosCartPtr based = ops.switchUnit(packed, line.id, std::nullopt, kNow, kSaleUnitBase);
    ASSERT_EQ(based->lines.size(), 1u);
    const PosCartLine& base = based->lines[0];
    // The switched line gets a fresh id, so callers must not go on using the old one; lastLineId
    // points to the new line.
    EXPECT_NE(base.id, line.id);
    EXPECT_EQ(base.packQty, 1);
    EXPECT_EQ(base.unitPriceMinor, 250);
    EXPECT_EQ(base.costMinor, 200);
    EXPECT_EQ(base.packNameKey, std::nullopt);
    // The number stays at 1000 and only the unit changes: one carton becomes one piece, not
    // twelve.
    EXPECT_EQ(base.quantityMilli, 1000);
    EXPECT_EQ(based->lastLineId, base.id);
    EXPECT_EQ(based->flashSerial, packed->flashSerial + 1);
}

TEST(PosCartOpsAdd, SameLevelAndPriceMergeAndRaiseTheFlash)
{
    const PosCartOps ops = countingOps();
    const PosCartPtr once = ops.add(PosCart::empty(), tea(), kNow);
    const PosCartPtr twice = ops.add(once, tea(), kNow);
    ASSERT_EQ(twice->lines.size(), 1u);
    EXPECT_EQ(twice->lines[0].quantityMilli, 2000);
    EXPECT_EQ(twice->lastLineId, twice->lines[0].id);
    // The empty cart starts at zero and each add raises the serial by one, even when it merges
    // into an existing line.
    EXPECT_EQ(twice->flashSerial, 2);

    // The catalog price given explicitly merges like a plain add.
    const PosCartPtr priced = ops.add(twice, tea(), kNow, 1000, std::nullopt, 300);
    // An explicit 300 equals the catalog price, so it does not count as a label price and joins
    // the same line.
    EXPECT_EQ(priced->lines.size(), 1u);
    EXPECT_FALSE(priced->lines[0].priceFromLabel);
}

TEST(PosCartOpsAdd, LabelPriceMakesItsOwnLineThatLaterAddsLeaveAlone)
{
    const PosCartOps ops = countingOps();
    const PosCartPtr label = ops.add(PosCart::empty(), tea(), kNow, 1000, std::nullopt, 450);
    ASSERT_EQ(label->lines.size(), 1u);
    EXPECT_TRUE(label->lines[0].priceFromLabel);
    const PosCartPtr again = ops.add(label, tea(), kNow, 1000, std::nullopt, 450);
    const PosCartPtr plain = ops.add(again, tea(), kNow);
    // Two label adds at the same 450 stay apart, and the plain add at 300 joins neither, which
    // gives three lines.
    ASSERT_EQ(plain->lines.size(), 3u);
    EXPECT_EQ(plain->lines[2].unitPriceMinor, 300);
    // A line priced from a label never changes level.
    PosProduct packed = water();
    const PosCartPtr labelled = ops.add(PosCart::empty(), packed, kNow, 1000, std::nullopt, 999);
    // The product does have a carton, so it is the label price of 999 that blocks the switch and
    // returns the same cart.
    EXPECT_EQ(ops.switchUnit(labelled, labelled->lines[0].id, std::nullopt, kNow, kSaleUnitPack), labelled);
}

TEST(PosCartOpsAdd, QuantityBelowOneAndCustomAmountsOutOfRangeChangeNothing)
{
    const PosCartOps ops = countingOps();
    const PosCartPtr cart = PosCart::empty();
    // A refused add returns its input pointer, so a caller can compare pointers to see whether
    // anything happened. For custom amounts, zero and one above the maximum are both refused.
    EXPECT_EQ(ops.add(cart, tea(), kNow, 0), cart);
    EXPECT_EQ(ops.addCustom(cart, {}, QStringLiteral("en"), QStringLiteral("x"), 0), cart);
    EXPECT_EQ(ops.addCustom(cart, {}, QStringLiteral("en"), QStringLiteral("x"), kMaxCustomAmountMinor + 1), cart);

    const LocalizedText defaults { { QStringLiteral("en"), QStringLiteral("Custom amount") } };
    const PosCartPtr typed
        = ops.addCustom(cart, defaults, QStringLiteral("de"), QStringLiteral("  Pfand \n Glas "), 150);
    ASSERT_EQ(typed->lines.size(), 1u);
    // The typed name is trimmed, inner runs of blanks and line breaks become one space, and it is
    // stored under the given language alone without the defaults.
    EXPECT_EQ(typed->lines[0].nameI18n, (LocalizedText { { QStringLiteral("de"), QStringLiteral("Pfand Glas") } }));
    EXPECT_EQ(typed->lines[0].productId, std::nullopt);
    const PosCartPtr blank = ops.addCustom(typed, defaults, QStringLiteral("de"), QStringLiteral("   "), 150);
    // Text made of blanks counts as no name, so all the default translations are used instead.
    EXPECT_EQ(blank->lines[1].nameI18n, defaults);
    // A custom line has no level to switch to.
    EXPECT_EQ(ops.switchUnit(blank, blank->lines[1].id, std::nullopt, kNow, std::nullopt), blank);
}

TEST(PosCartOpsAdd, OffersApplyByLevelAndEndExclusively)
{
    const PosCartOps ops = countingOps();
    PosProduct product = water(true);
    // The offer runs from 100 up to but not including 2000. The pack offer has no end.
    product.pieceOffers = { PromoOffer { QStringLiteral("p-base"), 100, 2000, 200 } };
    product.packOffers = { PromoOffer { QStringLiteral("p-pack"), 100, std::nullopt, 2500 } };

    struct Case {
        const char* name;
        std::optional<QString> unit;
        int64_t time;
        int64_t price;
        std::optional<QString> promotion;
    };
    // The first two cases sit exactly on the bounds: time 100 already gets 200, and time 2000 is
    // back at 250. At 1500 both offers are running, yet the middle level keeps its 1400 because
    // neither list applies to it.
    const Case cases[] = {
        { "base in the offer", kSaleUnitBase, 100, 200, QStringLiteral("p-base") },
        { "base at the offer's end", kSaleUnitBase, 2000, 250, std::nullopt },
        { "pack in its offer", kSaleUnitPack, 1500, 2500, QStringLiteral("p-pack") },
        { "no offer at the middle level", kSaleUnitMid, 1500, 1400, std::nullopt },
    };
    for (const Case& c : cases) {
        // The loop runs many cases in one test, so the trace adds the case name to a failure
        // message.
        SCOPED_TRACE(c.name);
        const PosCartPtr cart = ops.add(PosCart::empty(), product, c.time, 1000, c.unit);
        ASSERT_EQ(cart->lines.size(), 1u);
        EXPECT_EQ(cart->lines[0].unitPriceMinor, c.price);
        EXPECT_EQ(cart->lines[0].promotionId, c.promotion);
    }

    // Without a middle level, "mid" sells base units with the base offers.
    PosProduct noMid = water();
    noMid.pieceOffers = product.pieceOffers;
    const PosCartPtr mid = ops.add(PosCart::empty(), noMid, 100, 1000, kSaleUnitMid);
    EXPECT_EQ(mid->lines[0].packQty, 1);
    EXPECT_EQ(mid->lines[0].unitPriceMinor, 200);
    // Holds the saving per unit, 250 - 200 = 50, and not the offer price.
    EXPECT_EQ(mid->lines[0].promoUnitMinor, 50);

    // Before and after the offer ended: two lines.
    const PosCartPtr during = ops.add(PosCart::empty(), noMid, 100);
    const PosCartPtr after = ops.add(during, noMid, 2000);
    // The first add is priced at 200 and the second at 250, and lines with different prices do not
    // merge.
    EXPECT_EQ(after->lines.size(), 2u);
}

TEST(PosCartOpsQuantity, SetAndStepRederiveOrRemove)
{
    const PosCartOps ops = countingOps();
    PosCartPtr cart = ops.add(PosCart::empty(), tea(), kNow, 3000);
    const QString id = cart->lines[0].id;
    cart = PosCartOps::setLineDiscount(cart, id, 500, 0);
    // Three teas are worth 900, so 500 fits. At one tea the same amount is capped to the line's
    // 300.
    EXPECT_EQ(cart->lines[0].discountMinor, 500);
    const PosCartPtr one = PosCartOps::setQuantity(cart, id, 1000);
    EXPECT_EQ(one->lines[0].discountMinor, 300);

    // Starts again from the cart with the fixed 500 and replaces it by 10 percent: 90 of 900, then
    // 120 of 1200 after one step up. A percentage follows the quantity.
    PosCartPtr percent = PosCartOps::setLineDiscount(cart, id, 0, 1000);
    EXPECT_EQ(percent->lines[0].discountMinor, 90);
    percent = PosCartOps::step(percent, id, 1);
    EXPECT_EQ(percent->lines[0].quantityMilli, 4000);
    EXPECT_EQ(percent->lines[0].discountMinor, 120);

    // Zero and negative quantities remove the line, and so does a step down from a single unit.
    EXPECT_TRUE(PosCartOps::setQuantity(cart, id, 0)->lines.empty());
    EXPECT_TRUE(PosCartOps::setQuantity(cart, id, -5)->lines.empty());
    EXPECT_TRUE(PosCartOps::step(one, id, -1)->lines.empty());

    PosProduct meat = tea();
    meat.unitKey = QStringLiteral("kg");
    const PosCartPtr weighed = ops.add(PosCart::empty(), meat, kNow, 1250);
    // Goods sold by the kilogram are weighed, so a step of one unit does not apply and the cart
    // comes back as it was.
    EXPECT_EQ(PosCartOps::step(weighed, weighed->lines[0].id, 1), weighed);
}

TEST(PosCartOpsQuantity, QuantityThatNoLongerFitsIsRefused)
{
    const PosCartOps ops = countingOps();
    // One more unit adds 1000, which passes the largest int64_t. Both add and step must throw
    // before the sum wraps to a negative quantity.
    const PosCartPtr cart = ops.add(PosCart::empty(), tea(), kNow, INT64_MAX - 10);
    EXPECT_THROW(ops.add(cart, tea(), kNow, 1000), RangeError);
    EXPECT_THROW(PosCartOps::step(cart, cart->lines[0].id, 1), RangeError);
    EXPECT_EQ(cart->lines[0].quantityMilli, INT64_MAX - 10);
}

TEST(PosCartOpsRemove, LastLineClearsCartDiscountOnlyWithoutTable)
{
    const PosCartOps ops = countingOps();
    PosCartPtr cart = ops.add(PosCart::empty(), tea(), kNow);
    cart = PosCartOps::setCartDiscount(cart, 0, 100);
    cart = PosCartOps::approveDiscount(cart, QStringLiteral("boss"), 3300);
    const QString id = cart->lines[0].id;

    // Removing the last line of a cart without a table also ends its discount and approval, so
    // neither carries over to the next customer.
    const PosCartPtr plain = PosCartOps::remove(cart, id);
    EXPECT_EQ(plain->cartDiscountMinor, 0);
    EXPECT_EQ(plain->discountApprovedBy, std::nullopt);
    EXPECT_EQ(plain->lastLineId, std::nullopt);

    PosCartPtr atTable = PosCartOps::setTable(ops.add(PosCart::empty(), tea(), kNow), QStringLiteral("t1"));
    // The discount has to be set after the table, because moving a cart to a table clears its
    // discounts.
    atTable = PosCartOps::setCartDiscount(atTable, 0, 100);
    const PosCartPtr kept = PosCartOps::remove(atTable, atTable->lines[0].id);
    EXPECT_EQ(kept->cartDiscountMinor, 100);
    EXPECT_EQ(kept->tableId, QStringLiteral("t1"));
}

TEST(PosCartOpsRemove, RemoveSentLeavesOnlyTheNewPart)
{
    const PosCartOps ops = countingOps();
    PosCartPtr cart = ops.add(PosCart::empty(), tea(), kNow, 2000);
    cart = ops.add(cart, water(), kNow, 1000, kSaleUnitBase);
    cart = PosCartOps::setLineDiscount(cart, cart->lines[0].id, 200, 0);
    // A copy of the lines as they were sent; the changes below do not reach it.
    const std::vector<PosCartLine> sent = cart->lines;
    cart = PosCartOps::setQuantity(cart, sent[0].id, 5000);
    cart = PosCartOps::setLineDiscount(cart, sent[0].id, 350, 0);
    cart = PosCartOps::remove(cart, sent[1].id);

    const PosCartPtr rest = PosCartOps::removeSent(cart, sent);
    // The tea keeps what came later: 5000 - 2000 = 3000 in quantity and 350 - 200 = 150 in
    // discount. The water line was sent but is already gone from the cart, and is passed over.
    ASSERT_EQ(rest->lines.size(), 1u);
    EXPECT_EQ(rest->lines[0].quantityMilli, 3000);
    EXPECT_EQ(rest->lines[0].discountMinor, 150);
}

// A sale booked after the till's cart moved on (added to after an unlock): the paid lines and
// quantities leave, what was added since stays without the sale's customer and discount.
TEST(PosCartOpsTakePaid, WhatWasAddedSinceThePaymentStays)
{
    const PosCartOps ops = countingOps();
    PosCartPtr paid = ops.add(PosCart::empty(), tea(), kNow, 2000);
    paid = PosCartOps::setCustomer(paid, PosCustomerRef { QStringLiteral("c1"), QStringLiteral("Rana") });
    paid = PosCartOps::setCartDiscount(paid, 500);
    // copyWith replaces the named member and carries the rest over, so the customer and discount
    // set above remain. Two teas now count as sent to the kitchen.
    paid = makeCart(paid->copyWith({ .kitchenSentMilli = KitchenSent { { paid->lines[0].id, 2000 } } }));
    const QString teaLine = paid->lines[0].id;

    struct Case {
        const char* name;
        // Plays what happened to the cart between payment and booking; the remaining members
        // describe what takePaid should leave.
        std::function<PosCartPtr(const PosCartPtr&)> since;
        std::vector<std::pair<QString, int64_t>> stays; // product id, quantity
        bool customerStays = false;
        int64_t discountBp = 0;
        KitchenSent kitchenSent;
    };
    // Quantities are settled per line. Scanning tea again gives 3000, less the paid 2000 leaves
    // 1000, while stepping the paid line down to 1000 leaves nothing rather than a negative rest.
    const std::vector<Case> cases = {
        { "nothing", [](const PosCartPtr& cart) { return cart; }, {} },
        { "a copy of the same lines (the customer set again)",
            [](const PosCartPtr& cart) { return PosCartOps::setCustomer(cart, cart->customer); }, {} },
        { "the same tea scanned again", [&](const PosCartPtr& cart) { return ops.add(cart, tea(), kNow, 1000); },
            { { "tea", 1000 } } },
        { "a new line", [&](const PosCartPtr& cart) { return ops.add(cart, water(), kNow, 1000, kSaleUnitBase); },
            { { "water", 1000 } } },
        { "a paid line stepped down",
            [&](const PosCartPtr& cart) { return PosCartOps::setQuantity(cart, teaLine, 1000); }, {} },
        { "another customer and discount with a new line",
            [&](const PosCartPtr& cart) {
                PosCartPtr next = ops.add(cart, water(), kNow, 1000, kSaleUnitBase);
                // Both the customer and the 1000 basis points differ from those of the sale, so
                // they belong to the new goods and stay.
                next = PosCartOps::setCustomer(next, PosCustomerRef { QStringLiteral("c2"), QStringLiteral("Ali") });
                return PosCartOps::setCartDiscount(next, 1000);
            },
            { { "water", 1000 } }, true, 1000 },
        { "the tea scanned again after its kitchen ticket went out",
            [&](const PosCartPtr& cart) {
                const PosCartPtr more = ops.add(cart, tea(), kNow, 1000);
                // Of the 2500 sent to the kitchen, 2000 went with the sale and 500 stay on the
                // remaining tea. The empty id in the expected list is filled in below, since the
                // new id is not known here.
                return makeCart(more->copyWith({ .kitchenSentMilli = KitchenSent { { teaLine, 2500 } } }));
            },
            { { "tea", 1000 } }, false, 0, KitchenSent { { {}, 500 } } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const PosCartPtr rest = ops.takePaid(c.since(paid), *paid);
        std::vector<std::pair<QString, int64_t>> stays;
        for (const PosCartLine& line : rest->lines) {
            stays.emplace_back(line.productId.value_or(QString()), line.quantityMilli);
            // Even the rest of a partly paid line needs a new id; otherwise the open cart and the
            // booked sale would share one.
            EXPECT_EQ(paid->lineById(line.id), nullptr) << "a line id the booked sale holds";
        }
        EXPECT_EQ(stays, c.stays);
        if (c.stays.empty()) {
            // When nothing is left, the result is the shared empty cart itself, so no customer,
            // discount or kitchen entry can remain on it.
            EXPECT_EQ(rest, PosCart::empty());
            continue;
        }
        EXPECT_EQ(rest->customer.has_value(), c.customerStays);
        EXPECT_EQ(rest->cartDiscountBp, c.discountBp);
        // Copied first because the cases are const and the placeholder id has to be overwritten.
        KitchenSent expectedSent = c.kitchenSent;
        for (auto& entry : expectedSent)
            entry.first = rest->lines.front().id; // the renamed line
        EXPECT_EQ(rest->kitchenSentMilli, expectedSent);
    }
}

TEST(PosCartOpsSwitch, PiecesJoinAnExistingPackLine)
{
    const PosCartOps ops = countingOps();
    PosCartPtr cart = ops.add(PosCart::empty(), water(), kNow, 1000, kSaleUnitPack);
    cart = ops.add(cart, water(), kNow, 3000, kSaleUnitBase);
    // Both lines get a kitchen entry, to show what becomes of each when they merge.
    cart = makeCart(cart->copyWith(
        { .kitchenSentMilli = KitchenSent { { cart->lines[1].id, 3000 }, { cart->lines[0].id, 1000 } } }));
    const PosCartPtr switched = ops.switchUnit(cart, cart->lines[1].id, std::nullopt, kNow, kSaleUnitPack);
    ASSERT_EQ(switched->lines.size(), 1u);
    // The existing carton line survives with its id. The 3 pieces join as 3 cartons, 1000 + 3000 =
    // 4000, and the kitchen entry of the line that vanished is dropped instead of being added to
    // the other.
    EXPECT_EQ(switched->lines[0].id, cart->lines[0].id);
    EXPECT_EQ(switched->lines[0].quantityMilli, 4000);
    EXPECT_EQ(switched->lastLineId, cart->lines[0].id);
    EXPECT_EQ(switched->kitchenSentMilli, (KitchenSent { { cart->lines[0].id, 1000 } }));

    // Toggling: base goes to pack, the same level changes nothing.
    const PosCartPtr single = ops.add(PosCart::empty(), water(), kNow, 2000, kSaleUnitBase);
    // With no unit named, the call toggles, which takes a base line to the carton.
    const PosCartPtr toggled = ops.switchUnit(single, single->lines[0].id, std::nullopt, kNow, std::nullopt);
    EXPECT_EQ(toggled->lines[0].packQty, 12);
    EXPECT_EQ(toggled->lines[0].quantityMilli, 2000);
    EXPECT_EQ(ops.switchUnit(toggled, toggled->lines[0].id, std::nullopt, kNow, kSaleUnitPack), toggled);
    // A product without a pack level has nothing to switch to.
    const PosCartPtr loose = ops.add(PosCart::empty(), tea(), kNow);
    EXPECT_EQ(ops.switchUnit(loose, loose->lines[0].id, std::nullopt, kNow, kSaleUnitPack), loose);
}

TEST(PosCartOpsSwitch, OnlyLivePromotionsPriceTheNewLevel)
{
    const PosCartOps ops = countingOps();
    PosProduct product = water();
    product.packOffers = { PromoOffer { QStringLiteral("gone"), 0, std::nullopt, 2000 },
        PromoOffer { QStringLiteral("live"), 0, std::nullopt, 2600 } };
    const PosCartPtr cart = ops.add(PosCart::empty(), product, kNow, 1000, kSaleUnitBase);
    // An empty set of live promotions means no filter, so both offers are considered and "gone"
    // sets the price at 2000.
    const PosCartPtr all = ops.switchUnit(cart, cart->lines[0].id, std::nullopt, kNow, kSaleUnitPack);
    EXPECT_EQ(all->lines[0].unitPriceMinor, 2000);
    // With the filter, "gone" is ignored although its time window is open. The price is then 2600,
    // a saving of 2700 - 2600 = 100.
    const PosCartPtr live
        = ops.switchUnit(cart, cart->lines[0].id, QSet<QString> { QStringLiteral("live") }, kNow, kSaleUnitPack);
    EXPECT_EQ(live->lines[0].unitPriceMinor, 2600);
    EXPECT_EQ(live->lines[0].promotionId, QStringLiteral("live"));
    EXPECT_EQ(live->lines[0].promoUnitMinor, 100);
}

TEST(PosCartOpsDiscount, CartAndLineDiscountRules)
{
    const PosCartOps ops = countingOps();
    const PosCartPtr cart = ops.add(PosCart::empty(), tea(), kNow);
    // When both a percentage and an amount are given, the percentage wins and the amount is stored
    // as zero. The amount of 2000 takes effect in the later call where the percentage is zero.
    const PosCartPtr percent = PosCartOps::setCartDiscount(cart, 1500, 2000);
    EXPECT_EQ(percent->cartDiscountBp, 1500);
    EXPECT_EQ(percent->cartDiscountMinor, 0);
    EXPECT_EQ(PosCartOps::setCartDiscount(cart, 12000)->cartDiscountBp, 10000);
    EXPECT_EQ(PosCartOps::setCartDiscount(cart, 0, 2000)->cartDiscountMinor, 2000);
    // 15 percent off 300 leaves 255.
    EXPECT_EQ(percent->totals().totalMinor, 255);

    PosProduct locked = tea();
    // A separate id makes this a product of its own; with the id "tea" it would be taken for the
    // same goods.
    locked.id = QStringLiteral("locked");
    locked.isDiscountAllowed = false;
    const PosCartPtr two = ops.add(cart, locked, kNow);
    const PosCartPtr refused = PosCartOps::setLineDiscount(two, two->lines[1].id, 100, 0);
    EXPECT_EQ(refused->lines[1].discountMinor, 0);
    EXPECT_EQ(refused->lastLineId, two->lines[1].id);
    const PosCartPtr capped = PosCartOps::setLineDiscount(two, two->lines[0].id, 900, 0);
    // The requested 900 exceeds the single tea's price, so it is capped at 300.
    EXPECT_EQ(capped->lines[0].discountMinor, 300);

    EXPECT_EQ(PosCartOps::withoutApproval(cart), cart);
    const PosCartPtr approved = PosCartOps::approveDiscount(percent, QStringLiteral("boss"), 1500);
    const PosCartPtr cleared = PosCartOps::withoutApproval(approved);
    EXPECT_EQ(cleared->discountApprovedBy, std::nullopt);
    // Withdrawing the approval leaves the discount itself in place. A cart that has no approval is
    // returned as the same pointer.
    EXPECT_EQ(cleared->cartDiscountBp, 1500);
}

TEST(PosCartOpsTable, MovingToATableDropsCouponFulfillmentAndDiscounts)
{
    const PosCartOps ops = countingOps();
    // Takes a copy of the cart so its members can be set directly, then wraps it again with
    // makeCart.
    PosCart start = *ops.add(PosCart::empty(), tea(), kNow);
    start.customer = PosCustomerRef { QStringLiteral("k1"), QStringLiteral("Dana"), std::nullopt, 0, std::nullopt };
    start.coupon = PosCoupon { QStringLiteral("c"), QStringLiteral("X"), QStringLiteral("p") };
    start.fulfillment = Fulfillment {};
    start.cartDiscountBp = 500;
    const PosCartPtr cart = makeCart(start);

    const PosCartPtr seated = PosCartOps::setTable(cart, QStringLiteral("t1"));
    // The first move from no table to a table keeps the customer, and setting the same table again
    // changes nothing. Going on from one table to another drops the customer.
    EXPECT_EQ(seated->customer, start.customer);
    EXPECT_EQ(seated->coupon, std::nullopt);
    EXPECT_EQ(seated->fulfillment, std::nullopt);
    EXPECT_EQ(seated->cartDiscountBp, 0);
    EXPECT_EQ(seated->lines.size(), 1u);
    EXPECT_EQ(PosCartOps::setTable(seated, QStringLiteral("t1")), seated);
    const PosCartPtr moved = PosCartOps::setTable(seated, QStringLiteral("t2"));
    EXPECT_EQ(moved->customer, std::nullopt);
    EXPECT_EQ(moved->tableId, QStringLiteral("t2"));
}

TEST(PosCartOpsJson, CartBuiltByTheOperationsReadsBackUnchanged)
{
    const PosCartOps ops = countingOps();
    PosProduct product = water(true);
    product.pieceOffers = { PromoOffer { QStringLiteral("promo"), 0, std::nullopt, 200 } };
    // The three lines cover a base line with an offer, a middle-level line and a custom amount, so
    // values derived by the operations go through the reader and not just hand-filled ones.
    PosCartPtr cart = ops.add(PosCart::empty(), product, kNow);
    cart = ops.add(cart, product, kNow, 2000, kSaleUnitMid);
    cart = ops.addCustom(cart, {}, QStringLiteral("en"), QStringLiteral("Deposit"), 100);
    cart = PosCartOps::setLineDiscount(cart, cart->lines[1].id, 0, 500);
    cart = PosCartOps::setCartDiscount(cart, 0, 50);
    const nlohmann::ordered_json written = cart->toJson();
    // The JSON value is passed on directly without becoming text. Equal totals show that no value
    // used for pricing is lost, while the last line and flash serial start afresh.
    const PosCart back = PosCart::fromJson(written);
    EXPECT_EQ(back.toJson(), written);
    EXPECT_EQ(back.totals().totalMinor, cart->totals().totalMinor);
    EXPECT_EQ(back.lastLineId, std::nullopt);
    EXPECT_EQ(back.flashSerial, 0);
    EXPECT_EQ(back.lines[0].promotionId, QStringLiteral("promo"));
}

} // namespace
} // namespace pos_cart_ops_test
} // namespace tarlex::pos
