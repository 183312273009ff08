/*
 * Checks how the text typed into the product form becomes drafts ready to store, or a map from
 * field name to error. Most tests start from one minimal valid input, change a few fields and pass
 * it to buildProductDrafts, through helpers that also check that drafts and errors never come
 * together. The rest cover merging attributes and names with stored ones, and choosing the field
 * to focus and the section that holds it. Amounts in the drafts are integers: minor currency
 * units, basis points, and thousandths of a unit.
 */
#include "core/catalog/product_form_model.h"

#include <gtest/gtest.h>

namespace tarlex {
namespace product_form_model_test {
namespace {

using json = nlohmann::ordered_json;

// The smallest input that gives drafts. One name is enough, so the empty English one is no error.
// Tests rely on the rest being valid, because they compare the complete error map.
ProductFormInput baseInput()
{
    ProductFormInput in;
    in.names = { { QStringLiteral("ar"), QStringLiteral("شاي") }, { QStringLiteral("en"), QString() } };
    in.currency = QStringLiteral("IQD");
    in.sell = QStringLiteral("1000");
    in.unit = QStringLiteral("piece");
    return in;
}

std::map<QString, InputError> errorsOf(const ProductFormInput& in)
{
    const ProductFormResult result = buildProductDrafts(in);
    // The two truth values must differ: either there are drafts or there are errors, never both
    // and never neither.
    EXPECT_NE(result.drafts.has_value(), !result.errors.empty());
    return result.errors;
}

ProductDrafts draftsOf(const ProductFormInput& in)
{
    const ProductFormResult result = buildProductDrafts(in);
    EXPECT_TRUE(result.errors.empty()) << (result.errors.empty() ? "" : result.errors.begin()->first.toStdString());
    // Falls back to empty drafts, so that unexpected errors show up as a failed expectation and
    // not as a read from an empty optional.
    return result.drafts.value_or(ProductDrafts {});
}

TEST(ProductForm, RequiredFieldsAndPrices)
{
    ProductFormInput in = baseInput();
    in.sell.clear();
    // An empty selling price is an error, but a typed 0 is a valid price, as the next step shows.
    EXPECT_EQ(errorsOf(in), (std::map<QString, InputError> { { QStringLiteral("sell"), InputError::required } }));
    in.sell = QStringLiteral("0");
    const ProductDrafts drafts = draftsOf(in);
    ASSERT_EQ(drafts.prices.size(), 1u);
    EXPECT_EQ(drafts.prices[0].sellMinor, 0);
    EXPECT_FALSE(drafts.prices[0].costMinor.has_value());
    EXPECT_EQ(drafts.product.defaultSaleUnit, Keep<QString>(QStringLiteral("base")));
    // Both levels are always written: here as none.
    EXPECT_EQ(drafts.product.pack, Keep<Pack>(std::optional<Pack>()));
    // Keep wraps an optional in another one. A Keep holding an empty optional means write none,
    // which differs from an empty Keep, so both layers matter when comparing.
    EXPECT_EQ(drafts.product.mid, Keep<Pack>(std::optional<Pack>()));

    ProductFormInput noName = baseInput();
    noName.names = { { QStringLiteral("ar"), QStringLiteral("  ") } };
    noName.costShown = true;
    noName.cost = QStringLiteral("x");
    // Errors are collected over the whole form, so the missing name does not hide the bad cost.
    EXPECT_EQ(errorsOf(noName),
        (std::map<QString, InputError> { { QStringLiteral("names"), InputError::required },
            { QStringLiteral("cost"), InputError::invalidAmount } }));

    ProductFormInput ownTax = baseInput();
    ownTax.taxFollows = false;
    // Once the product no longer follows the general tax, its own rate is needed and must be
    // within range. A percentage is stored in basis points: 15 becomes 15 * 100 = 1500.
    EXPECT_EQ(errorsOf(ownTax).at(QStringLiteral("tax")), InputError::required);
    ownTax.tax = QStringLiteral("101");
    EXPECT_EQ(errorsOf(ownTax).at(QStringLiteral("tax")), InputError::percentRange);
    ownTax.tax = QStringLiteral("15");
    EXPECT_EQ(draftsOf(ownTax).product.taxBp, std::optional<int64_t>(1500));
}

TEST(ProductForm, PackAndMiddleLevels)
{
    // When errorField is set, the last two numbers are not looked at; otherwise they are the
    // expected sizes, with 0 for no mid level.
    struct Case {
        const char* name;
        bool midOn;
        QString packQty;
        QString midQty;
        QString midPerPack;
        std::optional<QString> errorField;
        int64_t pack;
        int64_t mid;
    };
    // With the middle level on, the pack size is either typed or computed as midQty * midPerPack,
    // 10 * 3 = 30. A typed pack must be a larger multiple of the mid: 25 is no multiple of 10 and
    // 10 is not larger, and both are reported at midPerPack. That field also takes the blame when
    // the computed size passes 10000, as 5000 * 3 does. The huge count must end as an error too,
    // not as a wrapped number that looks small.
    const Case cases[] = {
        { "pack of 12", false, QStringLiteral("12"), {}, {}, std::nullopt, 12, 0 },
        { "pack of 1", false, QStringLiteral("1"), {}, {}, QStringLiteral("packQty"), 0, 0 },
        { "pack of 10001", false, QStringLiteral("10001"), {}, {}, QStringLiteral("packQty"), 0, 0 },
        { "10 per strip, 3 strips", true, {}, QStringLiteral("10"), QStringLiteral("3"), std::nullopt, 30, 10 },
        { "10 per strip in 25", true, QStringLiteral("25"), QStringLiteral("10"), {}, QStringLiteral("midPerPack"), 0,
            0 },
        { "10 per strip in 10", true, QStringLiteral("10"), QStringLiteral("10"), {}, QStringLiteral("midPerPack"), 0,
            0 },
        { "10 per strip in 30", true, QStringLiteral("30"), QStringLiteral("10"), {}, std::nullopt, 30, 10 },
        { "mid of 1", true, {}, QStringLiteral("1"), QStringLiteral("3"), QStringLiteral("midQty"), 0, 0 },
        { "15000 in all", true, {}, QStringLiteral("5000"), QStringLiteral("3"), QStringLiteral("midPerPack"), 0, 0 },
        { "absurd per pack", true, {}, QStringLiteral("10"), QStringLiteral("99999999999999999"),
            QStringLiteral("midPerPack"), 0, 0 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ProductFormInput in = baseInput();
        in.packOn = true;
        in.midOn = c.midOn;
        in.packQty = c.packQty;
        in.midQty = c.midQty;
        in.midPerPack = c.midPerPack;
        // Asked for in each row, also where there is no middle level; there the sale unit has to
        // fall back to base.
        in.saleUnit = QStringLiteral("mid");
        const ProductFormResult result = buildProductDrafts(in);
        if (c.errorField) {
            // One mistake must give one error; a second message for a dependent field would fail
            // here.
            ASSERT_EQ(result.errors.size(), 1u);
            EXPECT_EQ(result.errors.begin()->first, *c.errorField);
            EXPECT_EQ(result.errors.begin()->second, InputError::notWhole);
            continue;
        }
        ASSERT_TRUE(result.drafts);
        // The first star opens the Keep, leaving the optional that says whether the level exists.
        const std::optional<Pack> pack = *result.drafts->product.pack;
        ASSERT_TRUE(pack);
        EXPECT_EQ(pack->qty, c.pack);
        EXPECT_EQ(pack->nameKey, QStringLiteral("carton"));
        const std::optional<Pack> mid = *result.drafts->product.mid;
        EXPECT_EQ(mid ? mid->qty : 0, c.mid);
        EXPECT_EQ(**result.drafts->product.defaultSaleUnit, c.mid ? QStringLiteral("mid") : QStringLiteral("base"));
    }
}

TEST(ProductForm, LevelNamesPricesAndDecimalUnits)
{
    ProductFormInput in = baseInput();
    in.packOn = true;
    in.packQty = QStringLiteral("12");
    in.packNameKey = QStringLiteral("custom");
    // 50 letters between spaces: the label is trimmed and then limited to 40 characters, as for
    // stored levels.
    in.packLabel = QStringLiteral("  ") + QString(50, QChar(0x0635)) + QStringLiteral(" ");
    // Unlike the selling price, a pack price of 0 is refused.
    in.packPrice = QStringLiteral("0");
    EXPECT_EQ(
        errorsOf(in), (std::map<QString, InputError> { { QStringLiteral("packPrice"), InputError::invalidAmount } }));
    in.packPrice = QStringLiteral("11000");
    in.packBarcode = QStringLiteral(" 777 ");
    in.saleUnit = QStringLiteral("pack");
    const ProductDrafts drafts = draftsOf(in);
    const Pack pack = **drafts.product.pack;
    EXPECT_EQ(pack.label, std::optional<QString>(QString(40, QChar(0x0635))));
    // In this currency the typed 11000 is 11000 minor units, without a factor of 100.
    EXPECT_EQ(**drafts.prices[0].packSellMinor, 11000);
    // The middle price is written as none, not left out: the outer optional is set and the inner
    // one is empty.
    EXPECT_EQ(*drafts.prices[0].midSellMinor, std::nullopt);
    ASSERT_EQ(drafts.barcodes.size(), 1u);
    EXPECT_EQ(drafts.barcodes[0].barcode, QStringLiteral("777"));
    // The pack barcode carries the pack size in thousandths, 12 * 1000, so a scan can stand for
    // twelve pieces.
    EXPECT_EQ(drafts.barcodes[0].packSizeMilli, 12000);
    EXPECT_EQ(**drafts.product.defaultSaleUnit, QStringLiteral("pack"));

    // The custom name needs a label that is more than spaces. Stored levels with a blank label
    // turn into a carton, but here the user is asked to fill it in.
    ProductFormInput unnamed = in;
    unnamed.packLabel = QStringLiteral("   ");
    EXPECT_EQ(
        errorsOf(unnamed), (std::map<QString, InputError> { { QStringLiteral("packLabel"), InputError::required } }));

    ProductFormInput unknownKey = in;
    unknownKey.packNameKey = QStringLiteral("crate");
    // An unknown name key is no error; the level becomes a carton.
    EXPECT_EQ((**draftsOf(unknownKey).product.pack).nameKey, QStringLiteral("carton"));

    // A decimal base unit has no levels at all, whatever its fields hold.
    ProductFormInput kilo = baseInput();
    kilo.unit = QStringLiteral("kg");
    kilo.packOn = true;
    // For pieces, this size and the price of 0 would both be errors, and the repeated barcode a
    // duplicate. Nothing of the pack is read for kg, so none of them is reported and no pack
    // barcode is written.
    kilo.packQty = QStringLiteral("x");
    kilo.packPrice = QStringLiteral("0");
    kilo.packBarcode = QStringLiteral("123");
    kilo.barcode = QStringLiteral("123");
    const ProductDrafts weighed = draftsOf(kilo);
    EXPECT_EQ(*weighed.product.pack, std::nullopt);
    EXPECT_TRUE(weighed.barcodes.empty());
}

TEST(ProductForm, StockFields)
{
    ProductFormInput in = baseInput();
    in.packOn = true;
    in.packQty = QStringLiteral("12");
    in.minStockInPacks = true;
    in.minStock = QStringLiteral("2");
    in.initialInPack = true;
    in.initialStock = QStringLiteral("2");
    ProductDrafts drafts = draftsOf(in);
    // Two packs of 12 are 24 pieces, or 24000 thousandths. Both fields have their own switch for
    // counting in packs.
    EXPECT_EQ(drafts.product.minStockMilli, 24000);
    EXPECT_EQ(drafts.initialStockMilli, 24000);
    // A count in packs must itself be whole, even though 2.5 * 12 would come to 30 whole pieces.
    in.minStock = QStringLiteral("2.5");
    EXPECT_EQ(errorsOf(in), (std::map<QString, InputError> { { QStringLiteral("minStock"), InputError::notWhole } }));

    ProductFormInput kilo = baseInput();
    kilo.unit = QStringLiteral("kg");
    kilo.minStock = QStringLiteral("1.25");
    // A comma works as the decimal sign as well as a point: 0,5 kg is 500.
    kilo.initialStock = QStringLiteral("0,5");
    drafts = draftsOf(kilo);
    EXPECT_EQ(drafts.product.minStockMilli, 1250);
    EXPECT_EQ(drafts.initialStockMilli, 500);

    // An id marks a product that already exists. Its initial stock field is not even parsed, so
    // the nonsense gives no error and the amount is 0.
    ProductFormInput existing = baseInput();
    existing.id = QStringLiteral("p1");
    existing.initialStock = QStringLiteral("nonsense");
    drafts = draftsOf(existing);
    EXPECT_EQ(drafts.initialStockMilli, 0);
    EXPECT_EQ(drafts.product.minStockMilli, 0);
}

TEST(ProductForm, BarcodesWithinTheForm)
{
    ProductFormInput in = baseInput();
    in.barcode = QStringLiteral(" 111 ");
    // Error names count rows from 0 and include blank ones. Row 1 has no barcode and is skipped
    // despite its bad size, yet the next row is still number 2. Row 3 repeats the main barcode,
    // which matches only after trimming, and row 5 repeats row 0. The later row gets the duplicate
    // error, not the first.
    in.extraBarcodes = {
        { QStringLiteral("222"), QStringLiteral("6") },
        { QString(), QStringLiteral("x") },
        { QStringLiteral("333"), QString() },
        { QStringLiteral("111"), QStringLiteral("1") },
        { QStringLiteral("444"), QStringLiteral("0") },
        { QStringLiteral("222"), QStringLiteral("1") },
    };
    EXPECT_EQ(errorsOf(in),
        (std::map<QString, InputError> { { QStringLiteral("extra.2.pack"), InputError::required },
            { QStringLiteral("extra.3.barcode"), InputError::duplicate },
            { QStringLiteral("extra.4.pack"), InputError::notPositive },
            { QStringLiteral("extra.5.barcode"), InputError::duplicate } }));
    // Leaves the good row and the blank one, so only a single barcode reaches the drafts: 6
    // pieces, stored as 6000.
    in.extraBarcodes.resize(2);
    const ProductDrafts drafts = draftsOf(in);
    EXPECT_EQ(drafts.product.barcode, std::optional<QString>(QStringLiteral("111")));
    ASSERT_EQ(drafts.barcodes.size(), 1u);
    EXPECT_EQ(drafts.barcodes[0].packSizeMilli, 6000);

    ProductFormInput pack = baseInput();
    pack.barcode = QStringLiteral("111");
    pack.packOn = true;
    pack.packQty = QStringLiteral("6");
    pack.packBarcode = QStringLiteral("111");
    // When the main and the pack barcode are equal, the pack field is the one reported.
    EXPECT_EQ(
        errorsOf(pack), (std::map<QString, InputError> { { QStringLiteral("packBarcode"), InputError::duplicate } }));
}

TEST(ProductForm, AttributesAndNames)
{
    ProductFormInput in = baseInput();
    in.attrFields = productAttributeFieldsFor(QStringLiteral("ELECTRONICS"));
    // No row passes a value for color, so it must come through each build unchanged.
    in.previousAttributes = json { { "color", "red" }, { "warrantyMonths", 12 } };
    struct Case {
        json value;
        json stored; // null: the key is gone
        std::optional<InputError> error;
    };
    // Zero and empty text remove the stored 12 and do not keep it. The number 7 is not text as the
    // form delivers it, so it counts as no value and also clears the key.
    const Case cases[] = {
        { "0", nullptr, std::nullopt },
        { "24", 24, std::nullopt },
        { "", nullptr, std::nullopt },
        { "1.5", nullptr, InputError::notWhole },
        { 7, nullptr, std::nullopt },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value.dump());
        in.attrValues = json { { "warrantyMonths", c.value } };
        const ProductFormResult result = buildProductDrafts(in);
        if (c.error) {
            EXPECT_EQ(result.errors.at(QStringLiteral("attr.warrantyMonths")), *c.error);
            continue;
        }
        ASSERT_TRUE(result.drafts);
        const json& attributes = result.drafts->product.attributes;
        EXPECT_EQ(attributes.value("color", ""), "red");
        // A const json must not be indexed with a key it lacks, hence the check first. The null
        // used in its place equals the nullptr in the table.
        EXPECT_EQ(attributes.contains("warrantyMonths") ? attributes["warrantyMonths"] : json(), c.stored);
    }
    EXPECT_TRUE(productAttributeFieldsFor(QStringLiteral("SUPERMARKET")).empty());

    const std::vector<ProductAttributeField> fields
        = { { QStringLiteral("gift"), AttributeKind::flag }, { QStringLiteral("note"), AttributeKind::text } };
    // A flag that is off is removed, not stored as false, and text is trimmed. The key other
    // belongs to no field and stays.
    EXPECT_EQ(mergeAttributes(json { { "gift", true }, { "note", "x" }, { "other", 1 } }, fields,
                  json { { "gift", false }, { "note", "  hi " } }),
        (json { { "note", "hi" }, { "other", 1 } }));

    const LocalizedText merged = mergeNames(
        { { QStringLiteral("ar"), QStringLiteral("قديم") }, { QStringLiteral("de"), QStringLiteral("Tee") } },
        { { QStringLiteral("ar"), QStringLiteral("  ") }, { QStringLiteral("ckb"), QString() },
            { QStringLiteral("kmr"), QString() }, { QStringLiteral("en"), QStringLiteral("  Tea ") } });
    // A blank field removes the stored Arabic name, and languages left empty are not added. German
    // is not among the edited names, so its stored text survives.
    EXPECT_EQ(merged,
        (LocalizedText {
            { QStringLiteral("de"), QStringLiteral("Tee") }, { QStringLiteral("en"), QStringLiteral("Tea") } }));
    // A language the form does not use as primary falls back to English, while ckb is kept.
    EXPECT_EQ(primaryNameLanguage(QStringLiteral("de")), QStringLiteral("en"));
    EXPECT_EQ(primaryNameLanguage(QStringLiteral("ckb")), QStringLiteral("ckb"));
    EXPECT_TRUE(hasAnyName({ { QStringLiteral("kmr"), QStringLiteral(" x ") } }));
    EXPECT_FALSE(hasAnyName({}));
}

TEST(ProductForm, FocusAndSections)
{
    // The set hands its fields over in text order, so any other expected answer shows that the
    // priority list was applied.
    struct Case {
        std::set<QString> fields;
        bool gastronomy;
        std::optional<QString> first;
    };
    // Tax wins although "extra" sorts before it, so it stands on the priority list. The gastronomy
    // flag changes the order: barcode comes before packQty normally and after it when the flag is
    // on, in line with barcode moving to another section below.
    const Case cases[] = {
        { {}, false, std::nullopt },
        { { QStringLiteral("tax"), QStringLiteral("extra.0.barcode") }, false, QStringLiteral("tax") },
        { { QStringLiteral("extra.2.pack"), QStringLiteral("unit") }, false, QStringLiteral("extra.2.pack") },
        // Past the priority list, plain text order decides, code unit by code unit: "1" sorts
        // before "2" and "9", "." before "0", and "unit" after every "extra." field.
        { { QStringLiteral("extra.10.barcode"), QStringLiteral("extra.2.barcode") }, false,
            QStringLiteral("extra.10.barcode") },
        { { QStringLiteral("unit"), QStringLiteral("extra.2.barcode"), QStringLiteral("extra.10.barcode") }, true,
            QStringLiteral("extra.10.barcode") },
        { { QStringLiteral("extra.9.barcode"), QStringLiteral("extra.10.pack") }, false,
            QStringLiteral("extra.10.pack") },
        { { QStringLiteral("extra.10.barcode"), QStringLiteral("extra.1.pack") }, false,
            QStringLiteral("extra.1.pack") },
        { { QStringLiteral("unit"), QStringLiteral("sku") }, false, QStringLiteral("sku") },
        { { QStringLiteral("extra.2.pack"), QStringLiteral("extra.2.barcode") }, false,
            QStringLiteral("extra.2.barcode") },
        { { QStringLiteral("barcode"), QStringLiteral("packQty") }, false, QStringLiteral("barcode") },
        { { QStringLiteral("barcode"), QStringLiteral("packQty") }, true, QStringLiteral("packQty") },
        { { QStringLiteral("minStock"), QStringLiteral("attr.b"), QStringLiteral("attr.a") }, false,
            QStringLiteral("attr.a") },
        { { QStringLiteral("packBarcode"), QStringLiteral("midPrice") }, false, QStringLiteral("midPrice") },
    };
    for (const Case& c : cases)
        EXPECT_EQ(firstErrorField(c.fields, c.gastronomy), c.first);

    EXPECT_EQ(sectionForField(QStringLiteral("barcode"), false), FormSection::main);
    // With the flag on, the barcode moves from the main section to the one for further fields.
    EXPECT_EQ(sectionForField(QStringLiteral("barcode"), true), FormSection::more);
    EXPECT_EQ(sectionForField(QStringLiteral("midLabel"), false), FormSection::pack);
    // The two label fields live in different sections: the middle label sits with the pack fields,
    // the pack label with the pack names.
    EXPECT_EQ(sectionForField(QStringLiteral("packLabel"), false), FormSection::packNames);
    // Numbered rows have no fixed names, so the field is placed by the pattern of its name.
    EXPECT_EQ(sectionForField(QStringLiteral("extra.0.barcode"), false), FormSection::more);
    EXPECT_EQ(sectionForField(QStringLiteral("names"), true), FormSection::main);
}

} // namespace
} // namespace product_form_model_test
} // namespace tarlex
