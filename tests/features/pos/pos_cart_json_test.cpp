/*
 * Checks how a cart is written to JSON and read back, along with a few values that carts and lines
 * compute. The round trip runs a well-filled cart through toJson, text and fromJson, and shows
 * which keys appear, in which order, and which state is left behind. Two parameterized suites then
 * feed hand-written text to the reader: one holds damage it absorbs by dropping or defaulting a
 * part, the other damage that makes the whole read throw FormatException. Moving a field from one
 * behaviour to the other breaks a case here. The last two tests work on the structs without JSON.
 */
#include "core/errors.h"
#include "core/json_text.h"
#include "features/pos/state/pos_cart.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

namespace tarlex::pos {
namespace pos_cart_json_test {
namespace {

using json = nlohmann::ordered_json;

// ordered_json iterates in insertion order, so comparing this vector pins the order in which
// toJson writes its keys. A plain nlohmann::json would give them sorted and hide a reordering.
std::vector<std::string> keysOf(const json& object)
{
    std::vector<std::string> keys;
    for (const auto& [key, value] : object.items())
        keys.push_back(key);
    return keys;
}

// Text that is not JSON is reported with EXPECT, because ASSERT works only in functions returning
// void. The caller then carries on with a null value, so later failures of the same test may just
// follow from this one.
json parsed(const char* text)
{
    std::optional<json> value = readJsonText(std::string_view(text));
    EXPECT_TRUE(value.has_value()) << text;
    return value.value_or(json());
}

// The numbers agree with each other: 2 cartons at 2700 make 5400, and 1000 basis points of that
// are the 540 in discountMinor. Keep them in step when changing one.
PosCartLine packLine()
{
    PosCartLine line;
    line.id = QStringLiteral("l1");
    line.productId = QStringLiteral("p1");
    line.nameI18n
        = { { QStringLiteral("en"), QStringLiteral("Water") }, { QStringLiteral("ar"), QStringLiteral("ماء") } };
    line.unitPriceMinor = 2700;
    line.quantityMilli = 2000;
    line.discountMinor = 540;
    line.discountBp = 1000;
    line.costMinor = 2400;
    line.stockMilli = 30000;
    line.taxBp = 500;
    line.categoryId = QStringLiteral("c1");
    line.printStationId = QStringLiteral("bar");
    line.packQty = 12;
    line.packNameKey = QStringLiteral("carton");
    // The line's packQty, unit price and cost repeat this level's 12, 2700 and 2400, so the carton
    // is the level being sold. The mid level differs in every value, which lets a mix-up of the
    // two show.
    line.pack = PosPack { 12, QStringLiteral("carton"), std::nullopt, 2700, 2400 };
    line.mid = PosPack { 6, QStringLiteral("custom"), QStringLiteral("Six"), 1400, 1200 };
    line.piecePriceMinor = 250;
    line.pieceCostMinor = 200;
    line.unitDecimal = true;
    line.unitName = QStringLiteral("Flasche");
    PharmacyAttrs pharmacy;
    pharmacy.prescription = true;
    pharmacy.strength = QStringLiteral("500 mg");
    line.pharmacy = pharmacy;
    line.promotionId = QStringLiteral("promo");
    line.promoUnitMinor = 300;
    line.pieceOffers = { PromoOffer { QStringLiteral("promo"), 10, std::nullopt, 200 } };
    line.packOffers = { PromoOffer { QStringLiteral("promo"), 10, 99, 2400 } };
    return line;
}

// Pairs a product line with a custom one, so a single round trip covers both shapes. The custom
// line is the one whose productId stays unset.
PosCart fullCart()
{
    PosCart cart;
    PosCartLine custom;
    custom.id = QStringLiteral("l2");
    custom.nameI18n = { { QStringLiteral("de"), QStringLiteral("Betrag") } };
    custom.unitPriceMinor = 1500;
    custom.quantityMilli = 1000;
    custom.costMinor = 0;
    custom.stockTracked = false;
    cart.lines = { packLine(), custom };
    cart.customer
        = PosCustomerRef { QStringLiteral("k1"), QStringLiteral("Dana"), std::nullopt, 50000, QStringLiteral("IQD") };
    cart.cartDiscountBp = 500;
    // These two values are set so the round trip can prove they are not stored. Left at their
    // defaults, the later checks for them would pass either way.
    cart.lastLineId = QStringLiteral("l2");
    cart.flashSerial = 7;
    cart.discountApprovedBy = QStringLiteral("m1");
    cart.discountApprovedBp = 1500;
    cart.tableId = QStringLiteral("t1");
    cart.kitchenSentMilli = { { QStringLiteral("l1"), 1000 } };
    cart.fulfillment
        = Fulfillment { FulfillmentType::delivery, QStringLiteral("Dana"), std::nullopt, QStringLiteral("Street 1") };
    cart.coupon = PosCoupon { QStringLiteral("cc1"), QStringLiteral("SAVE10"), QStringLiteral("pr1"),
        QStringLiteral("items"), 1000, std::nullopt, 5000, { QStringLiteral("p1") } };
    return cart;
}

// An unset customer is written as null, while an unset approval, table, kitchen list, fulfillment
// or coupon gets no key. The text must match to the character, as dump() without arguments adds no
// spaces.
TEST(PosCartJson, EmptyCartWritesOnlyTheFixedKeys)
{
    EXPECT_EQ(PosCart::empty()->toJson().dump(),
        R"({"v":1,"lines":[],"customer":null,"cartDiscountMinor":0,"cartDiscountBp":0})");
}

TEST(PosCartJson, FullCartKeepsKeyOrderAndReadsBackEveryStoredField)
{
    const json written = fullCart().toJson();
    EXPECT_EQ(keysOf(written),
        (std::vector<std::string> { "v", "lines", "customer", "cartDiscountMinor", "cartDiscountBp",
            "discountApprovedBy", "discountApprovedBp", "tableId", "kitchenSent", "fulfillment", "coupon" }));
    // The packLabel key is expected although packLine never sets a label. The piece price and
    // piece cost are absent at this level because they are written inside the pack object.
    EXPECT_EQ(keysOf(written["lines"][0]),
        (std::vector<std::string> { "id", "productId", "nameI18n", "unitKey", "unitPriceMinor", "quantityMilli",
            "discountMinor", "discountBp", "isDiscountAllowed", "costMinor", "stockMilli", "priceFromLabel",
            "foreignPriced", "taxBp", "stockTracked", "categoryId", "printStationId", "packQty", "packNameKey",
            "packLabel", "pack", "mid", "unitDecimal", "unitName", "pharmacy", "promotionId", "promoUnitMinor",
            "pieceOffers", "packOffers" }));
    EXPECT_EQ(keysOf(written["lines"][0]["pack"]),
        (std::vector<std::string> {
            "qty", "nameKey", "label", "priceMinor", "costMinor", "piecePriceMinor", "pieceCostMinor" }));
    // A custom line keeps its productId key, which matters because the reader drops a line that
    // lacks the key. Its zero discountBp and its pack, unit and promotion values leave no keys.
    EXPECT_EQ(keysOf(written["lines"][1]),
        (std::vector<std::string> { "id", "productId", "nameI18n", "unitKey", "unitPriceMinor", "quantityMilli",
            "discountMinor", "isDiscountAllowed", "costMinor", "stockMilli", "priceFromLabel", "foreignPriced", "taxBp",
            "stockTracked" }));
    // The value between percentBp and minTotalMinor is empty in this coupon and so has no key.
    EXPECT_EQ(keysOf(written["coupon"]),
        (std::vector<std::string> {
            "codeId", "code", "promotionId", "targetKey", "percentBp", "minTotalMinor", "productIds" }));

    // Through the stored text, as the autosave and the parked carts keep it.
    const PosCart back = PosCart::fromJson(parsed(written.dump().c_str()));
    // Equality of ordered_json objects also depends on key order, so the second writing must
    // repeat the first one exactly.
    EXPECT_EQ(back.toJson(), written);
    EXPECT_EQ(back.lastLineId, std::nullopt);
    EXPECT_EQ(back.flashSerial, 0);
    ASSERT_EQ(back.lines.size(), 2u);
    EXPECT_EQ(back.lines[1].productId, std::nullopt);
    // Comparing structs catches a field that toJson forgets and fromJson therefore loses; the JSON
    // comparison above would be equal on both sides and miss it.
    EXPECT_EQ(back.lines[0].mid, fullCart().lines[0].mid);
    EXPECT_EQ(back.customer, fullCart().customer);
    EXPECT_EQ(back.coupon, fullCart().coupon);
}

// The name ends up in the generated test name, so it has to be unique within the suite and made of
// letters, digits and underscores. A failing ASSERT inside check leaves just that lambda.
struct ReadCase {
    const char* name;
    const char* text;
    std::function<void(const PosCart&)> check;
};

class PosCartJsonRead : public ::testing::TestWithParam<ReadCase> { };

TEST_P(PosCartJsonRead, ToleratesFieldByField)
{
    GetParam().check(PosCart::fromJson(parsed(GetParam().text)));
}

// Has no productId on purpose: each case adds its own, and a line without that key would be
// dropped instead of being read through to the bad field.
const char* const kLine = R"("id":"a","unitPriceMinor":100,"quantityMilli":1000)";

// The fields argument must start with a comma, since it is pasted straight after kLine. For
// example, a value of ,"unitKey":3 yields a line object ending in
// "quantityMilli":1000,"unitKey":3.
std::string lineCart(const std::string& fields)
{
    return std::string(R"({"lines":[{)") + kLine + fields + "}]}";
}

// The rule behind these cases is that damage stays local: a bad line, offer, coupon or customer
// disappears and its neighbours are still read.
INSTANTIATE_TEST_SUITE_P(Cases, PosCartJsonRead,
    ::testing::Values(
        ReadCase { "LineWithoutProductIdIsDropped", R"({"lines":[{"id":"a","unitPriceMinor":1,"quantityMilli":1}]})",
            [](const PosCart& cart) { EXPECT_TRUE(cart.lines.empty()); } },
        ReadCase { "NullProductIsACustomLineWithoutPackOrOffers",
            R"({"lines":[{"id":"a","productId":null,"unitPriceMinor":1,"quantityMilli":1000,"packQty":6,
                "unitDecimal":true,"promotionId":"x","promoUnitMinor":5,
                "pieceOffers":[{"promotionId":"x","startsAt":0,"priceMinor":1}]}]})",
            [](const PosCart& cart) {
                // The size is asserted first in these checks because indexing an empty vector is
                // undefined and could end the whole test program.
                ASSERT_EQ(cart.lines.size(), 1u);
                // The text says packQty 6, but a line with a null product has no pack, so the
                // count falls back to 1 and the decimal and promotion data are ignored too.
                EXPECT_EQ(cart.lines[0].packQty, 1);
                EXPECT_FALSE(cart.lines[0].unitDecimal);
                EXPECT_EQ(cart.lines[0].promotionId, std::nullopt);
                EXPECT_TRUE(cart.lines[0].pieceOffers.empty());
            } },
        ReadCase { "LinesOfTheWrongShapeAreDroppedTheRestKept",
            R"({"lines":[3,{"id":1,"productId":"p","unitPriceMinor":1,"quantityMilli":1},
                {"id":"b","productId":"p","unitPriceMinor":1.5,"quantityMilli":1},
                {"id":"c","productId":"p","unitPriceMinor":1,"quantityMilli":1}]})",
            [](const PosCart& cart) {
                // The bare 3 is no object, the next entry has a numeric id and the third a price
                // of 1.5. Each costs its own line, and only "c" is left.
                ASSERT_EQ(cart.lines.size(), 1u);
                EXPECT_EQ(cart.lines[0].id, QStringLiteral("c"));
                // These keys are missing from the text, so the values are the reader's defaults.
                // Both flags default to true.
                EXPECT_EQ(cart.lines[0].unitKey, QStringLiteral("piece"));
                EXPECT_TRUE(cart.lines[0].isDiscountAllowed);
                EXPECT_TRUE(cart.lines[0].stockTracked);
            } },
        ReadCase { "LinesThatAreNoArrayGiveNoLines", R"({"lines":{"a":1}})",
            [](const PosCart& cart) { EXPECT_TRUE(cart.lines.empty()); } },
        ReadCase { "DiscountPercentIsClampedAndPackQtyOutsideRangeReadsOne",
            R"({"lines":[{"id":"a","productId":"p","unitPriceMinor":1,"quantityMilli":1,"discountBp":25000,"packQty":0},
                {"id":"b","productId":"p","unitPriceMinor":1,"quantityMilli":1,"packQty":20000}]})",
            [](const PosCart& cart) {
                ASSERT_EQ(cart.lines.size(), 2u);
                // 25000 is cut to 10000, which is 100 percent. The pack counts 0 and 20000 are not
                // cut to the nearest bound but both become 1.
                EXPECT_EQ(cart.lines[0].discountBp, 10000);
                EXPECT_EQ(cart.lines[0].packQty, 1);
                EXPECT_EQ(cart.lines[1].packQty, 1);
            } },
        ReadCase { "PackOfOneIsNoPackButItsPiecePricesStay",
            R"({"lines":[{"id":"a","productId":"p","unitPriceMinor":1,"quantityMilli":1,
                "pack":{"qty":1,"priceMinor":5,"piecePriceMinor":7},"mid":{"qty":2,"priceMinor":3}}]})",
            [](const PosCart& cart) {
                ASSERT_EQ(cart.lines.size(), 1u);
                // A quantity of 1 cannot form a pack, yet the same object still supplies the piece
                // price 7 and still allows mid to be read. The mid entry names no nameKey and gets
                // "carton".
                EXPECT_EQ(cart.lines[0].pack, std::nullopt);
                EXPECT_EQ(cart.lines[0].piecePriceMinor, 7);
                ASSERT_TRUE(cart.lines[0].mid.has_value());
                EXPECT_EQ(cart.lines[0].mid->nameKey, QStringLiteral("carton"));
            } },
        ReadCase { "MidWithoutPackObjectIsIgnored",
            R"({"lines":[{"id":"a","productId":"p","unitPriceMinor":1,"quantityMilli":1,
                "pack":"carton","mid":{"qty":2,"priceMinor":3}}]})",
            [](const PosCart& cart) {
                ASSERT_EQ(cart.lines.size(), 1u);
                // The mid entry is valid by itself, but pack is a string here, and mid is read
                // only next to a pack object.
                EXPECT_EQ(cart.lines[0].mid, std::nullopt);
            } },
        ReadCase { "PromotionWithoutSavingIsNoPromotion",
            R"({"lines":[{"id":"a","productId":"p","unitPriceMinor":1,"quantityMilli":1,"promotionId":"x","promoUnitMinor":0}]})",
            [](const PosCart& cart) {
                ASSERT_EQ(cart.lines.size(), 1u);
                EXPECT_EQ(cart.lines[0].promotionId, std::nullopt);
                EXPECT_EQ(cart.lines[0].promoUnitMinor, 0);
            } },
        ReadCase { "KitchenEntriesBelowOneAreDropped", R"({"kitchenSent":{"a":0,"b":-5,"c":"3","d":2000}})",
            [](const PosCart& cart) {
                // Zero, the negative count and the text "3" are dropped without an error, leaving
                // the entry for "d".
                EXPECT_EQ(cart.kitchenSentMilli, (KitchenSent { { QStringLiteral("d"), 2000 } }));
            } },
        ReadCase { "CouponWithUnknownTargetReadsItems",
            R"({"coupon":{"codeId":"c","code":"X","promotionId":"p","targetKey":"x","percentBp":"5","productIds":["a",1]}})",
            [](const PosCart& cart) {
                ASSERT_TRUE(cart.coupon.has_value());
                // Inside a coupon a wrong type is tolerated: the percent given as text becomes
                // empty and the numeric product id is skipped, while the coupon itself survives.
                EXPECT_EQ(cart.coupon->targetKey, QStringLiteral("items"));
                EXPECT_EQ(cart.coupon->percentBp, std::nullopt);
                EXPECT_EQ(cart.coupon->productIds, std::vector<QString> { QStringLiteral("a") });
            } },
        ReadCase { "CouponAndCustomerWithoutIdentityAreNone",
            R"({"coupon":{"code":"X","promotionId":"p"},"customer":{"id":"k"},"fulfillment":{"type":"ship"},"tableId":5})",
            [](const PosCart& cart) {
                // The coupon lacks codeId, the customer lacks a name and "ship" is no known type,
                // so all three are absent as a whole. A numeric tableId is likewise treated as not
                // set.
                EXPECT_EQ(cart.coupon, std::nullopt);
                EXPECT_EQ(cart.customer, std::nullopt);
                EXPECT_EQ(cart.fulfillment, std::nullopt);
                EXPECT_EQ(cart.tableId, std::nullopt);
            } },
        ReadCase { "NullNumbersReadAsZero",
            R"({"cartDiscountMinor":null,"cartDiscountBp":null,"customer":{"id":"k","name":"N","creditLimitMinor":null}})",
            [](const PosCart& cart) {
                EXPECT_EQ(cart.cartDiscountMinor, 0);
                ASSERT_TRUE(cart.customer.has_value());
                EXPECT_EQ(cart.customer->creditLimitMinor, 0);
            } }),
    [](const ::testing::TestParamInfo<ReadCase>& info) { return std::string(info.param.name); });

// The text is a std::string, unlike in ReadCase, because lineCart builds some of the values at run
// time.
struct FailCase {
    const char* name;
    std::string text;
};

class PosCartJsonFail : public ::testing::TestWithParam<FailCase> { };

TEST_P(PosCartJsonFail, WrongTypeFailsTheWholeRead)
{
    EXPECT_THROW(PosCart::fromJson(parsed(GetParam().text.c_str())), FormatException);
}

// Wrong types in these fields are errors, not gaps to fill. The numbers 5.0 and 6.0 fail although
// they are whole, because the parser keeps them as floating-point values. Compare the 1.5 in
// unitPriceMinor above, which merely drops its line.
INSTANTIATE_TEST_SUITE_P(Cases, PosCartJsonFail,
    ::testing::Values(FailCase { "CartDiscountAsText", R"({"cartDiscountMinor":"5"})" },
        FailCase { "CartPercentAsReal", R"({"cartDiscountBp":5.0})" },
        FailCase { "ApproverAsNumber", R"({"discountApprovedBy":7})" },
        FailCase { "CustomerPhoneAsNumber", R"({"customer":{"id":"k","name":"N","phone":1}})" },
        FailCase { "UnitKeyAsNumber", lineCart(R"(,"productId":"p","unitKey":3)") },
        FailCase { "AllowedFlagAsText", lineCart(R"(,"productId":"p","isDiscountAllowed":"yes")") },
        FailCase { "TaxAsText", lineCart(R"(,"productId":"p","taxBp":"5")") },
        FailCase { "PackQtyAsText", lineCart(R"(,"productId":"p","packQty":"6")") },
        FailCase { "PackCountWrittenAsReal", lineCart(R"(,"productId":"p","pack":{"qty":6.0,"priceMinor":1})") },
        FailCase { "PackCostAsText", lineCart(R"(,"productId":"p","pack":{"qty":6,"priceMinor":1,"costMinor":"1"})") }),
    [](const ::testing::TestParamInfo<FailCase>& info) { return std::string(info.param.name); });

TEST(PosCartLine, DerivedValues)
{
    PosCartLine line = packLine();
    line.mid.reset();
    line.packQty = 6;
    // The count of 6 belonged to the mid level that was just removed and the remaining pack holds
    // 12, so no level matches.
    EXPECT_EQ(line.level(), std::nullopt);

    PosCartLine small;
    small.unitPriceMinor = 250;
    small.quantityMilli = 2000;
    // The line is worth 250 * 2 = 500. A fixed 900 is capped at that, 1000 basis points give 50,
    // and at quantity zero nothing is left to discount.
    EXPECT_EQ(small.discountMinorFor(0, 900), 500);
    EXPECT_EQ(small.discountMinorFor(1000), 50);
    small.quantityMilli = 0;
    EXPECT_EQ(small.discountMinorFor(0, 900), 0);
}

TEST(PosCart, MilliByProductSumsLevelsAsTheyStandAndTableIgnoresCoupon)
{
    PosCart cart;
    PosCartLine cartons = packLine();
    cartons.discountMinor = 0;
    cartons.discountBp = 0;
    PosCartLine pieces = cartons;
    pieces.id = QStringLiteral("l3");
    pieces.packQty = 1;
    pieces.quantityMilli = 3000;
    pieces.unitPriceMinor = 250;
    cart.lines = { cartons, pieces };
    // Quantities are added without converting cartons to pieces: 2000 + 3000 = 5000, although the
    // cartons hold 24 pieces.
    EXPECT_EQ(cart.milliByProduct(), (std::vector<std::pair<QString, int64_t>> { { QStringLiteral("p1"), 5000 } }));

    cart.coupon = PosCoupon { QStringLiteral("c"), QStringLiteral("X"), QStringLiteral("p"), QStringLiteral("invoice"),
        std::nullopt, 100, std::nullopt, {} };
    // The coupon takes a fixed 100 off. Once a table is set it counts for nothing, though it is
    // still on the cart, and the total is the full 5400 + 750 = 6150.
    EXPECT_EQ(cart.totals().codeDiscountMinor, 100);
    cart.tableId = QStringLiteral("t1");
    EXPECT_EQ(cart.totals().codeDiscountMinor, 0);
    EXPECT_EQ(cart.totals().totalMinor, 2 * 2700 + 750);
}

} // namespace
} // namespace pos_cart_json_test
} // namespace tarlex::pos
