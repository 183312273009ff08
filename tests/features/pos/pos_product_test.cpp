/*
 * Checks how a listed product with its price rows becomes the product the till sells. The helpers
 * build one listing with id p1 and convert it with IQD as the primary currency, so a test varies
 * just the rows, rate, rules or units it cares about. The cases cover currency choice, pack and
 * middle levels, offers, units, pharmacy notices and overflow, followed by the merging of result
 * pages.
 */
#include "core/errors.h"
#include "features/pos/state/pos_product.h"

#include <gtest/gtest.h>

namespace tarlex::pos {
namespace pos_product_test {
namespace {

const QString kIqd = QStringLiteral("IQD");
const QString kUsd = QStringLiteral("USD");

// 1 USD = 1,310 IQD (both in their minor units: IQD has none, USD has cents).
const RateContext kRate { kUsd, kIqd, 1'310'000'000 };

// The product id matches the one item() sets. Cost, pack and middle prices stay absent unless
// given, which is different from a price of 0.
ProductPriceRow priceRow(const QString& currency, int64_t sell, std::optional<int64_t> cost = std::nullopt,
    std::optional<int64_t> packSell = std::nullopt, std::optional<int64_t> midSell = std::nullopt)
{
    ProductPriceRow row;
    row.productId = QStringLiteral("p1");
    row.currencyCode = currency;
    row.sellMinor = sell;
    row.costMinor = cost;
    row.packSellMinor = packSell;
    row.midSellMinor = midSell;
    return row;
}

// Quantities are in thousandths, so 7000 is a stock of 7. The defaults are a piece sold at base
// level with discounts allowed.
ProductListItem item(std::vector<ProductPriceRow> prices)
{
    ProductListItem listed;
    listed.product.id = QStringLiteral("p1");
    listed.product.unitKey = QStringLiteral("piece");
    listed.product.defaultSaleUnit = QStringLiteral("base");
    listed.product.isDiscountAllowed = true;
    listed.prices = std::move(prices);
    listed.stockMilli = 7000;
    return listed;
}

// Without a rate, rules or units the conversion has nothing but the listing itself to work from.
std::optional<PosProduct> convert(const ProductListItem& listed, const std::optional<RateContext>& rate = std::nullopt,
    const std::vector<PromotionRule>& rules = {}, const std::vector<StoreUnitRef>& units = {})
{
    return posProductFrom(listed, kIqd, rate, rules, units);
}

TEST(PosProductFrom, PricesResolveInThePrimaryCurrency)
{
    const ProductListItem dollarsOnly = item({ priceRow(kUsd, 150, 100) });
    // With no row in the primary currency and no rate to convert by, there is no sellable product
    // at all, rather than one priced at 0.
    EXPECT_EQ(convert(dollarsOnly), std::nullopt);
    const std::optional<PosProduct> converted = convert(dollarsOnly, kRate);
    ASSERT_TRUE(converted.has_value());
    // 150 cents are 1.50 USD, and 1.50 x 1310 = 1965. The cost of 100 cents becomes 1310 in the
    // same way.
    EXPECT_EQ(converted->priceMinor, 1965);
    EXPECT_EQ(converted->costMinor, 1310);
    EXPECT_TRUE(converted->foreignPriced);
    EXPECT_EQ(converted->stockMilli, 7000);

    // The dollar row comes first on purpose of position: the primary currency's row must win by
    // its code, not by its place in the list, and its 1500 is taken without conversion.
    const std::optional<PosProduct> both = convert(item({ priceRow(kUsd, 100, 90), priceRow(kIqd, 1500) }), kRate);
    ASSERT_TRUE(both.has_value());
    EXPECT_EQ(both->priceMinor, 1500);
    // The primary row's missing cost is not filled from another currency.
    EXPECT_EQ(both->costMinor, std::nullopt);
    EXPECT_TRUE(both->foreignPriced);
    // A foreign row priced at 0 does not mark the product as foreign priced, while the 100 cents
    // above did, even though the IQD price was used.
    EXPECT_FALSE(convert(item({ priceRow(kIqd, 1500), priceRow(kUsd, 0) }))->foreignPriced);
}

TEST(PosProductFrom, PackLevels)
{
    struct Case {
        const char* name;
        std::optional<int64_t> packQty;
        std::optional<int64_t> midQty;
        std::optional<int64_t> packSell;
        QString saleUnit;
        std::optional<int64_t> packPrice;
        std::optional<int64_t> midPrice;
        QString tapLevel;
    };
    // With a base price of 250, a pack of 12 falls back to 12 x 250 = 3000 when its own price is 0
    // or absent. A middle of 6 gives 6 x 250 = 1500. A middle survives if it divides the pack and
    // is smaller than it; when the chosen level does not exist, the tap falls back to the base.
    const Case cases[] = {
        { "own pack price", 12, std::nullopt, 2700, QStringLiteral("pack"), 2700, std::nullopt,
            QStringLiteral("pack") },
        { "pack price from the base", 12, std::nullopt, 0, QStringLiteral("base"), 3000, std::nullopt,
            QStringLiteral("base") },
        { "pack of one is none", 1, std::nullopt, std::nullopt, QStringLiteral("pack"), std::nullopt, std::nullopt,
            QStringLiteral("base") },
        { "middle that divides", 12, 6, std::nullopt, QStringLiteral("mid"), 3000, 1500, QStringLiteral("mid") },
        { "middle that does not divide", 12, 5, std::nullopt, QStringLiteral("mid"), 3000, std::nullopt,
            QStringLiteral("base") },
        { "middle equal to the pack", 12, 12, std::nullopt, QStringLiteral("mid"), 3000, std::nullopt,
            QStringLiteral("base") },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ProductListItem listed = item({ priceRow(kIqd, 250, 200, c.packSell) });
        listed.product.packQty = c.packQty;
        listed.product.packNameKey = QStringLiteral("box");
        listed.product.midQty = c.midQty;
        listed.product.defaultSaleUnit = c.saleUnit;
        const std::optional<PosProduct> product = convert(listed);
        ASSERT_TRUE(product.has_value());
        // Turning a missing level into nullopt lets one comparison cover both an absent level and
        // a wrong price.
        EXPECT_EQ(product->pack ? std::optional<int64_t>(product->pack->priceMinor) : std::nullopt, c.packPrice);
        EXPECT_EQ(product->mid ? std::optional<int64_t>(product->mid->priceMinor) : std::nullopt, c.midPrice);
        EXPECT_EQ(product->tapLevel(), c.tapLevel);
        if (product->pack) {
            // The pack's cost comes from the base cost, 200 x 12 = 2400, even in the case where
            // the pack has its own selling price.
            EXPECT_EQ(product->pack->costMinor, 200 * 12);
        }
    }
}

TEST(PosProductFrom, OffersUnitsAndPharmacy)
{
    PromotionRule rule;
    rule.id = QStringLiteral("r1");
    rule.kindKey = QStringLiteral("percent");
    // A value of 1000 takes a tenth off: the piece goes from 1000 to 900 and the pack of 10 from
    // 10000 to 9000.
    rule.percentBp = 1000;
    rule.startsAt = 0;
    ProductListItem listed = item({ priceRow(kIqd, 1000) });
    listed.product.packQty = 10;
    listed.product.packNameKey = QStringLiteral("box");
    listed.product.midQty = 5;
    listed.product.defaultSaleUnit = QStringLiteral("mid");
    // The key equals the id of the store unit below; that match is what supplies the name and the
    // decimal flag.
    listed.product.unitKey = QStringLiteral("u-roll");
    listed.product.attributes = nlohmann::ordered_json { { "prescription", true } };
    StoreUnitRef roll;
    roll.id = QStringLiteral("u-roll");
    roll.name = QStringLiteral("Rolle");
    roll.allowsDecimal = true;
    const std::optional<PosProduct> product = convert(listed, std::nullopt, { rule }, { roll });
    ASSERT_TRUE(product.has_value());
    ASSERT_EQ(product->pieceOffers.size(), 1u);
    EXPECT_EQ(product->pieceOffers[0].priceMinor, 900);
    ASSERT_EQ(product->packOffers.size(), 1u);
    EXPECT_EQ(product->packOffers[0].priceMinor, 9000);
    // The tap sells the middle level, which has no offers.
    EXPECT_EQ(product->offerAt(10), std::nullopt);
    EXPECT_EQ(product->unitName, QStringLiteral("Rolle"));
    EXPECT_TRUE(product->unitDecimal);
    EXPECT_TRUE(product->asksDecimal());
    // A custom unit is reported when a name is known for the key, and none when the name is
    // missing.
    EXPECT_EQ(lineUnitCustoms(product->unitKey, product->unitName, true).size(), 1u);
    EXPECT_TRUE(lineUnitCustoms(product->unitKey, std::nullopt).empty());

    ASSERT_TRUE(product->pharmacy.has_value());
    // The second argument holds product ids. Once p1 is among them the notice is no longer due,
    // and a product without pharmacy data never asks for it.
    EXPECT_TRUE(rxToastDue(*product, {}));
    EXPECT_FALSE(rxToastDue(*product, { QStringLiteral("p1") }));
    const std::optional<PosProduct> plain = convert(item({ priceRow(kIqd, 1000) }));
    EXPECT_EQ(plain->pharmacy, std::nullopt);
    EXPECT_FALSE(rxToastDue(*plain, {}));

    // A saleUnit of "mid" without a middle level taps the base unit.
    ProductListItem noMid = listed;
    // The pack of 10 is still there, so this also shows that the fallback goes to the base and not
    // up to the pack.
    noMid.product.midQty = std::nullopt;
    EXPECT_EQ(convert(noMid)->tapLevel(), kSaleUnitBase);
}

TEST(PosProductFrom, PackPriceThatDoesNotFitIsAnError)
{
    // The base price fits in 64 bits, but ten times it does not. The conversion must throw instead
    // of wrapping to a wrong price.
    ProductListItem listed = item({ priceRow(kIqd, INT64_MAX / 2) });
    listed.product.packQty = 10;
    listed.product.packNameKey = QStringLiteral("box");
    EXPECT_THROW(convert(listed), RangeError);
}

TEST(PosProductPaging, MergeAndMore)
{
    PosProduct a;
    a.id = QStringLiteral("a");
    PosProduct b = a;
    b.id = QStringLiteral("b");
    PosProduct c = a;
    c.id = QStringLiteral("c");
    // Product b is on both pages, as when rows shift between two loads. It is counted once and the
    // first-seen order a, b, c is kept.
    const PosProductPages pages({ { a, b }, { b, c } }, true, false);
    ASSERT_EQ(pages.count(), 3u);
    EXPECT_EQ(pages.merged()[0].id, QStringLiteral("a"));
    EXPECT_EQ(pages.merged()[2].id, QStringLiteral("c"));
    // The answer turns at 120 rows: one row fewer means the list has ended.
    EXPECT_FALSE(hasMorePages(119));
    EXPECT_TRUE(hasMorePages(120));
}

} // namespace
} // namespace pos_product_test
} // namespace tarlex::pos
