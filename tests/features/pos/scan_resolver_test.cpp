/*
 * Feeds codes to a ScanResolver that works on a real catalog database and compares the text form
 * of each result with an expected string. The fixture writes one store, its products, their pack
 * barcodes and a coupon before each test, and its resolve() builds a new resolver for every code,
 * with or without the coupon repository. The expected strings therefore depend on the rows written
 * in SetUp, and a change to a row there can move several cases. The last test needs no database:
 * it checks that a scanned code survives the trip through a route's query.
 */
#include "features/pos/state/scan_resolver.h"
#include "features/pos/state/scan_route.h"

#include "data/repositories/catalog_repository.h"
#include "data/repositories/coupon_repository.h"

#include "data/providers/catalog_repository_provider.h"
#include "data/providers/coupon_repository_provider.h"
#include "till_fixture.h"

#include <gtest/gtest.h>

namespace tarlex::pos {
namespace scan_resolver_test {
namespace {

// A catalog with every kind of code the till resolves: own barcodes, pack barcodes, SKUs,
// products sold by weight and length, scale-label item codes and a coupon.
class ScanResolverTest : public tarlex::test::TillFixture {
protected:
    void SetUp() override
    {
        addStore();
        addCurrencyRow(QStringLiteral("IQD"), 0);
        // The resolver is built for IQD, so the prices have to be in this currency. It has no
        // minor units here, so a price of 500 is 500 whole dinars.
        linkCurrency(QStringLiteral("IQD"), true, 0);

        // The only product with both pack levels: an outer pack of 12 and a middle pack of 6. Its
        // three pack barcodes hold 12000, 6000 and 3000 thousandths, so two of them match a level
        // and the third matches none.
        product(QStringLiteral("p-cola"), QStringLiteral("6291041500213"), QStringLiteral("COLA-SKU"), {},
            [](ProductsCompanion& row) {
                row.packQty = std::optional<int64_t>(12);
                row.packNameKey = std::optional<QString>(QStringLiteral("carton"));
                row.midQty = std::optional<int64_t>(6);
                row.midNameKey = std::optional<QString>(QStringLiteral("pack"));
            });
        packBarcode(QStringLiteral("p-cola"), QStringLiteral("COLA-12"), 12000);
        packBarcode(QStringLiteral("p-cola"), QStringLiteral("COLA-6"), 6000);
        packBarcode(QStringLiteral("p-cola"), QStringLiteral("COLA-3"), 3000);
        product(QStringLiteral("p-soap"), QStringLiteral("SOAP"));
        // A bundle of three for a product without pack levels, so the scan can only become three
        // base units.
        packBarcode(QStringLiteral("p-soap"), QStringLiteral("SOAP-3"), 3000);
        product(
            QStringLiteral("p-cable"), QStringLiteral("CABLE"), QStringLiteral("CABLE-SKU"), QStringLiteral("meter"));
        // Five metres on a roll. The pack size supplies the length that the product's own barcode
        // and SKU leave open.
        packBarcode(QStringLiteral("p-cable"), QStringLiteral("CABLE-ROLL"), 5000);
        product(QStringLiteral("p-rice"), QStringLiteral("RICE"), std::nullopt, QStringLiteral("kg"));
        // Shaped like a scale label with a value of zero, check digit included, yet stored whole
        // as the barcode of a product sold by weight. A scan of it asks for the weight instead of
        // adding one kilogram.
        product(QStringLiteral("p-cheese"), QStringLiteral("2999990000009"), std::nullopt, QStringLiteral("kg"));
        // Scale items: found by the printed item code, by it without zeros, or by the item's
        // zero-value label.
        product(QStringLiteral("p-apples"), QStringLiteral("123"), std::nullopt, QStringLiteral("kg"));
        // Stored with its leading zeros, unlike 123 above, so the two products cover both
        // spellings of a printed item code.
        product(QStringLiteral("p-cake"), QStringLiteral("00456"));
        // The label of item 00789 with the value digits at zero. Its last digit is 2 because the
        // check digit belongs to the zeroed code, whereas the label scanned in the test,
        // 2007890184504, ends in 4.
        product(QStringLiteral("p-pie"), QStringLiteral("2007890000002"));
        product(QStringLiteral("p-zero"), QStringLiteral("2000000000008"), std::nullopt, QStringLiteral("g"));
        // The null price leaves out the price row. This product is reached through a scale label
        // and the next one through its own barcode, so both paths meet a product that can't be
        // sold.
        product(QStringLiteral("p-free"), QStringLiteral("321"), std::nullopt, QStringLiteral("kg"), {}, std::nullopt);
        product(QStringLiteral("p-free-own"), QStringLiteral("FREE"), std::nullopt, QStringLiteral("piece"), {},
            std::nullopt);
        // A coupon-shaped code that is a product's barcode, and a coupon on file.
        product(QStringLiteral("p-gift"), QStringLiteral("9812345678902"));
        PromotionsCompanion promo = PromotionsCompanion::insert(
            QStringLiteral("promo1"), QStringLiteral("s1"), QStringLiteral("percent"), at(), at(), at());
        // The promotion applies only through its code, which is stored in capitals. The test scans
        // it in small letters to show that case doesn't matter.
        promo.requiresCode = true;
        promo.percentBp = std::optional<int64_t>(1000);
        promo.targetKey = QStringLiteral("invoice");
        insert(db(), app().promotions(), promo);
        insert(db(), app().promotionCodes(),
            PromotionCodesCompanion::insert(QStringLiteral("c1"), QStringLiteral("s1"), QStringLiteral("promo1"),
                QStringLiteral("RAMADAN24"), at(), at()));
    }

    // Writes a product and, unless `price` is null, its dinar price. The defaults describe a
    // counted product at 500 without SKU, so a call names only what its case depends on.
    void product(const QString& id, const QString& barcode, std::optional<QString> sku = std::nullopt,
        const QString& unit = QStringLiteral("piece"), const std::function<void(ProductsCompanion&)>& change = {},
        std::optional<int64_t> price = 500)
    {
        ProductsCompanion row = ProductsCompanion::insert(id, QStringLiteral("s1"), at(), at());
        row.nameI18n = LocalizedText { { QStringLiteral("en"), id } };
        row.barcode = std::optional<QString>(barcode);
        row.sku = std::move(sku);
        row.unitKey = unit;
        // Runs after the other fields are set and before the insert, so a callback can override
        // any of them. An empty std::function must be skipped, as calling it would throw.
        if (change)
            change(row);
        insert(db(), app().products(), row);
        if (price)
            addPrice(id, QStringLiteral("IQD"), *price);
    }
    // `sizeMilli` is the content in thousandths of the product's unit: 12000 is twelve pieces,
    // 5000 on a metre product is five metres.
    void packBarcode(const QString& productId, const QString& code, int64_t sizeMilli)
    {
        ProductBarcodesCompanion row = ProductBarcodesCompanion::insert(productId, code);
        row.packSizeMilli = sizeMilli;
        insert(db(), app().productBarcodes(), row);
    }

    // Resolves one code with a new resolver, so nothing is carried from one case to the next. Both
    // repositories are passed as a reference or a raw pointer, so the container has to keep them
    // alive during the call; a null coupon pointer switches coupons off.
    ScanResult resolve(const QString& code, bool withCoupons = true)
    {
        CatalogRepository& catalog = *container->read(catalogRepositoryProvider);
        CouponRepository* coupons = withCoupons ? container->read(couponRepositoryProvider).get() : nullptr;
        return ScanResolver({}, catalog, coupons, QStringLiteral("IQD"), std::nullopt, {}).resolve(code);
    }
};

TEST_F(ScanResolverTest, ResolvesEachKindOfCode)
{
    struct Case {
        const char* name;
        QString code;
        // The text names the product, the quantity in thousandths and the level it counts in.
        // ScanAdd(p-cola, 1000, pack) is therefore one carton, not one bottle, while
        // ScanAdd(p-cola, 3000, base) is three single pieces.
        QString expected;
    };
    // Neighbouring cases differ in one respect. CABLE asks for a length, but CABLE-ROLL already
    // brings its 5000. RICE adds one kilogram, but a barcode shaped like a scale label asks for
    // the weight. An unknown code comes back trimmed and with Latin digits, as X-1 shows.
    const Case cases[] = {
        { "own barcode", QStringLiteral("6291041500213"), QStringLiteral("ScanAdd(p-cola, 1000, base)") },
        { "Arabic-Indic digits in spaces",
            QStringLiteral("  \u0666\u0662\u0669\u0661\u0660\u0664\u0661\u0665\u0660\u0660\u0662\u0661\u0663 "),
            QStringLiteral("ScanAdd(p-cola, 1000, base)") },
        { "Extended Arabic-Indic digits",
            QStringLiteral("\u06F6\u06F2\u06F9\u06F1\u06F0\u06F4\u06F1\u06F5\u06F0\u06F0\u06F2\u06F1\u06F3"),
            QStringLiteral("ScanAdd(p-cola, 1000, base)") },
        { "SKU", QStringLiteral("COLA-SKU"), QStringLiteral("ScanAdd(p-cola, 1000, base)") },
        { "pack barcode of the outer pack", QStringLiteral("COLA-12"), QStringLiteral("ScanAdd(p-cola, 1000, pack)") },
        { "pack barcode of the middle pack", QStringLiteral("COLA-6"), QStringLiteral("ScanAdd(p-cola, 1000, mid)") },
        { "pack barcode of no level", QStringLiteral("COLA-3"), QStringLiteral("ScanAdd(p-cola, 3000, base)") },
        { "bundle barcode without packs", QStringLiteral("SOAP-3"), QStringLiteral("ScanAdd(p-soap, 3000, base)") },
        { "metre product by its barcode", QStringLiteral("CABLE"), QStringLiteral("ScanNeedsWeight(p-cable)") },
        { "metre product by its SKU", QStringLiteral("CABLE-SKU"), QStringLiteral("ScanNeedsWeight(p-cable)") },
        { "metre product by a pack barcode", QStringLiteral("CABLE-ROLL"),
            QStringLiteral("ScanAdd(p-cable, 5000, base)") },
        { "kg product by a plain barcode", QStringLiteral("RICE"), QStringLiteral("ScanAdd(p-rice, 1000, base)") },
        { "kg product whose own barcode is a label code", QStringLiteral("2999990000009"),
            QStringLiteral("ScanNeedsWeight(p-cheese)") },
        { "product without a price", QStringLiteral("FREE"), QStringLiteral("ScanNoPrice") },
        { "blank code", QStringLiteral("   "), QStringLiteral("ScanUnknown()") },
        { "unknown code, cleaned", QStringLiteral(" X-\u0661 "), QStringLiteral("ScanUnknown(X-1)") },
        { "coupon on file", QStringLiteral("ramadan24"), QStringLiteral("ScanCoupon(RAMADAN24)") },
        { "coupon-shaped product code", QStringLiteral("9812345678902"),
            QStringLiteral("ScanAdd(p-gift, 1000, base)") },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(toString(resolve(c.code)), c.expected);
    }
}

TEST_F(ScanResolverTest, ResolvesScaleLabels)
{
    struct Case {
        const char* name;
        QString code;
        QString expected;
    };
    // The labels carry the same digits, 01845, and the product's unit decides what they mean. For
    // a kg item they are 1845 thousandths, so 1.845 kg; for a gram item 1845 g, so 1845000
    // thousandths; for a counted item one piece at a price of 1845. In 2001230184506 the item code
    // is 00123, found as 123, and the weighted digit sum is 44, which makes 6 the only valid last
    // digit.
    const Case cases[] = {
        { "kg item found without its leading zeros", QStringLiteral("2001230184506"),
            QStringLiteral("ScanAdd(p-apples, 1845, base)") },
        { "counted item found by its printed code", QStringLiteral("2004560184505"),
            QStringLiteral("ScanAdd(p-cake, 1000, base, 1845)") },
        { "counted item found by its zero-value label", QStringLiteral("2007890184504"),
            QStringLiteral("ScanAdd(p-pie, 1000, base, 1845)") },
        { "gram item of an all-zero item code", QStringLiteral("2000000184500"),
            QStringLiteral("ScanAdd(p-zero, 1845000, base)") },
        { "a value of zero asks for the weight", QStringLiteral("2001230000004"),
            QStringLiteral("ScanNeedsWeight(p-apples)") },
        { "item without a price", QStringLiteral("2003210184506"), QStringLiteral("ScanNoPrice") },
        { "unknown item", QStringLiteral("2009990184507"), QStringLiteral("ScanUnknown(2009990184507)") },
        // A misread digit must not become a weight or a price.
        { "wrong check digit on a kg item", QStringLiteral("2001230184507"),
            QStringLiteral("ScanUnknown(2001230184507)") },
        { "wrong check digit on a counted item", QStringLiteral("2004560184500"),
            QStringLiteral("ScanUnknown(2004560184500)") },
        { "wrong check digit after a misread value", QStringLiteral("2004560984505"),
            QStringLiteral("ScanUnknown(2004560984505)") },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(toString(resolve(c.code)), c.expected);
    }
}

TEST_F(ScanResolverTest, WithoutCouponsACouponCodeIsOnlyTriedAsAProduct)
{
    // With a null coupon repository the code falls through to unknown and keeps its text. The
    // product whose barcode looks like a coupon doesn't depend on that repository and is still
    // found.
    EXPECT_EQ(toString(resolve(QStringLiteral("RAMADAN24"), false)), QStringLiteral("ScanUnknown(RAMADAN24)"));
    EXPECT_EQ(toString(resolve(QStringLiteral("9812345678902"), false)), QStringLiteral("ScanAdd(p-gift, 1000, base)"));
}

TEST_F(ScanResolverTest, AddCarriesTheTillProduct)
{
    const ScanResult result = resolve(QStringLiteral("COLA-12"));
    const auto* add = std::get_if<ScanAdd>(&result);
    // get_if returns null when the result holds another alternative, so the test has to stop here
    // before it reads through the pointer.
    ASSERT_NE(add, nullptr);
    ASSERT_TRUE(add->product.pack);
    EXPECT_EQ(add->product.pack->qty, 12);
    ASSERT_TRUE(add->product.mid);
    EXPECT_EQ(add->product.mid->qty, 6);
    // The price remains that of one base unit although the outer pack was scanned; it isn't
    // multiplied by 12.
    EXPECT_EQ(add->product.priceMinor, 500);
    EXPECT_FALSE(add->unitPriceMinor);
}

TEST(ScanRoute, AScannedCodeStaysInsideItsQueryValue)
{
    // Without a code the location has no query at all, not even the marker for where the user came
    // from.
    EXPECT_EQ(productEditorLocationForCode(std::nullopt).toString(), QStringLiteral("/products/new"));
    EXPECT_EQ(productEditorLocationForCode(QStringLiteral("6291041500213")).toString(),
        QStringLiteral("/products/new?barcode=6291041500213&from=pos"));
    // A wedge scanner types whatever the label holds: query syntax must not leak out.
    const QString hostile = QStringLiteral("A&from=home#x?y=%2F/\u0663 +");
    const app_state::Location location = productEditorLocationForCode(hostile);
    // Writing the location out and parsing it again proves the escaping in both directions.
    // Comparing the text alone would fix one spelling and miss a value that is read back
    // differently.
    const app_state::Location reread = app_state::Location::parse(location.toString());
    EXPECT_EQ(reread.path(), QStringLiteral("/products/new"));
    EXPECT_EQ(reread.queryValue(QStringLiteral("barcode")), hostile);
    EXPECT_EQ(reread.queryValue(QStringLiteral("from")), QStringLiteral("pos"));
    // Exactly two entries: the "&from=home" inside the code has stayed part of the barcode value
    // and added no parameter of its own.
    EXPECT_EQ(reread.query().size(), 2U);
}

} // namespace
} // namespace scan_resolver_test
} // namespace tarlex::pos
