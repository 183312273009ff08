/*
 * Checks how demo catalogs are parsed from JSON, how a name is picked for a language, and that the
 * bundled catalogs are consistent. The parsing and picking tests run tables of small cases, each
 * traced by its name so that a failure tells which one broke. The asset tests then send the real
 * files through the same parser and check what the JSON shape alone does not ensure, such as
 * products pointing to a category that exists.
 */
#include "core/errors.h"
#include "data/demo/demo_assets.h"
#include "data/demo/demo_catalog.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

namespace tarlex::testing {
namespace demo_catalog_test {
namespace {

QString text(const char* utf8)
{
    return QString::fromUtf8(utf8);
}

// Entries are appended in the order given. The cases for picking a name depend on it, since the
// last fallback takes the first text that is not empty.
LocalizedText texts(std::initializer_list<std::pair<const char*, const char*>> entries)
{
    LocalizedText out;
    for (const auto& [code, value] : entries)
        out.emplace_back(QLatin1String(code), QString::fromUtf8(value));
    return out;
}

TEST(DemoCatalogParse, ReadsTheEdgesOfBothProductFormats)
{
    // Each check gets the parsed catalog and looks only at the fields its JSON is about.
    struct Case {
        const char* name;
        const char* json;
        std::function<void(const DemoCatalog&)> check;
    };
    const Case cases[] = {
        { "version 1 row with ten cells lays its map over the three names",
            R"({"products": [["c", "ع", "ک", "Milk", "123", 10.9, 20, "piece", 5,
                 {"en": "Fresh milk", "kmr": "شیر", "de": "Milch", "ckb": null}]]})",
            [](const DemoCatalog& c) {
                // ASSERT leaves just this lambda, not the test, and keeps the next line from
                // indexing an empty list.
                ASSERT_EQ(c.products.size(), 1u);
                const DemoProduct& p = c.products[0];
                // The three name cells give ar, ckb and en. The map then replaces en in its place
                // ("Milk" becomes "Fresh milk"), leaves ckb alone because its entry is null, and
                // adds kmr and de at the end in the order of the JSON.
                EXPECT_EQ(p.names,
                    texts({ { "ar", "ع" }, { "ckb", "ک" }, { "en", "Fresh milk" }, { "kmr", "شیر" },
                        { "de", "Milch" } }));
                // Fractions are cut off, not rounded: 10.9 becomes 10.
                EXPECT_EQ(p.costMinor, 10);
                EXPECT_EQ(p.stock, 5);
                EXPECT_EQ(p.barcode, text("123"));
                EXPECT_FALSE(p.packQty.has_value());
                EXPECT_EQ(p.defaultSaleUnit, text("base"));
                EXPECT_TRUE(p.attributes.empty());
            } },
        { "version 1 row with nine cells keeps the three names",
            R"({"version": 1, "products": [["c", "ع", "ک", "Milk", 4711, 10, 20, "kg", 5]]})",
            [](const DemoCatalog& c) {
                // Without a tenth cell the names come from the three cells alone.
                EXPECT_EQ(c.products.at(0).names, texts({ { "ar", "ع" }, { "ckb", "ک" }, { "en", "Milk" } }));
                // A barcode written as a number is read as its digits, so 4711 and "4711" mean the
                // same.
                EXPECT_EQ(c.products.at(0).barcode, text("4711"));
                EXPECT_EQ(c.products.at(0).unitKey, text("kg"));
            } },
        { "version 2 pack quantity given as text is no pack, an empty barcode none",
            R"({"version": 2, "products": [{"cat": "c", "n": {"en": "Cola", "de": ""}, "barcode": "",
                 "cost": 1, "sell": 2, "packQty": "6", "packNameKey": "", "midQty": 3}]})",
            [](const DemoCatalog& c) {
                const DemoProduct& p = c.products.at(0);
                // Optional fields are lenient: the text "6" is not taken as a number and leaves
                // the pack unset, whereas a required price given as text makes the parser throw.
                EXPECT_FALSE(p.packQty.has_value());
                EXPECT_FALSE(p.packNameKey.has_value());
                EXPECT_FALSE(p.barcode.has_value());
                // The middle level stands by itself and is kept although there is no pack.
                EXPECT_EQ(p.midQty, 3);
                EXPECT_EQ(p.names, texts({ { "en", "Cola" } }));
                EXPECT_EQ(p.unitKey, text("piece"));
                // A missing stock stays unset and does not turn into 0, so the two can be told
                // apart.
                EXPECT_FALSE(p.stock.has_value());
                EXPECT_EQ(p.defaultSaleUnit, text("base"));
            } },
        { "version 2 object with every level and attributes",
            R"({"version": 2.5, "products": [{"cat": 7, "n": {"ar": "دواء"}, "barcode": 99, "cost": -3.7,
                 "sell": 5, "unit": "strip", "stock": 12.9, "packQty": 10, "packNameKey": "box",
                 "packSellMinor": 40, "packBarcode": "P1", "midQty": 2, "midNameKey": "strip",
                 "midSellMinor": 9, "defaultSaleUnit": "pack", "attributes": {"activeIngredient": "X"}}]})",
            [](const DemoCatalog& c) {
                // Version 2.5 is read in the object format of version 2.
                const DemoProduct& p = c.products.at(0);
                EXPECT_EQ(p.categoryKey, text("7"));
                EXPECT_EQ(p.barcode, text("99"));
                // The cut goes towards zero: -3.7 gives -3, where rounding down would give -4.
                EXPECT_EQ(p.costMinor, -3);
                EXPECT_EQ(p.stock, 12);
                EXPECT_EQ(p.packQty, 10);
                EXPECT_EQ(p.packSellMinor, 40);
                EXPECT_EQ(p.packBarcode, text("P1"));
                EXPECT_EQ(p.midNameKey, text("strip"));
                EXPECT_EQ(p.defaultSaleUnit, text("pack"));
                EXPECT_EQ(p.attributes.at("activeIngredient"), "X");
            } },
        { "a product without category reads the text form of nothing",
            R"({"version": 2, "products": [{"cost": 1, "sell": 1}]})",
            [](const DemoCatalog& c) { EXPECT_EQ(c.products.at(0).categoryKey, text("null")); } },
        { "a category without colour is blue, present names are kept even when empty",
            R"({"categories": [{"key": 3, "ar": "ألبان", "ckb": "", "en": null, "fr": "x"}]})",
            [](const DemoCatalog& c) {
                const DemoCategory& k = c.categories.at(0);
                EXPECT_EQ(k.key, text("3"));
                EXPECT_EQ(k.color, text("#3B82F6"));
                // Categories differ from products here: the empty ckb text is kept. The null en is
                // dropped, and fr is not taken over.
                EXPECT_EQ(k.names, texts({ { "ar", "ألبان" }, { "ckb", "" } }));
            } },
        { "short customer rows lack the maps; employees read by position",
            R"({"customers": [["Ali", "0750", "Erbil", 1000, 250], ["Hevi", null, "", 0, -5, {"en": "Hevi", "ar": ""},
                 {"en": "Duhok"}]],
                "employees": [["Sara", "07", "manager", 900, {"ar": "سارا"}]]})",
            [](const DemoCatalog& c) {
                ASSERT_EQ(c.customers.size(), 2u);
                // The fifth cell is the opening debt. This row ends there, so both maps that may
                // follow it are empty.
                EXPECT_EQ(c.customers[0].openingDebtMinor, 250);
                EXPECT_TRUE(c.customers[0].names.empty());
                EXPECT_TRUE(c.customers[0].addresses.empty());
                // The null phone reads as an empty text and does not make the row invalid.
                EXPECT_EQ(c.customers[1].phone, QString());
                EXPECT_EQ(c.customers[1].names, texts({ { "en", "Hevi" } }));
                EXPECT_EQ(c.customers[1].addresses, texts({ { "en", "Duhok" } }));
                EXPECT_EQ(c.employees.at(0).jobTitle, text("manager"));
                EXPECT_EQ(c.employees.at(0).baseSalaryMinor, 900);
                EXPECT_EQ(c.employees.at(0).names, texts({ { "ar", "سارا" } }));
            } },
        { "an empty object is an empty catalog without a business type", R"({"unknown": [1, 2], "store": null})",
            [](const DemoCatalog& c) {
                // A store of null counts as no store, while a list in its place is refused.
                // Unknown keys are passed over.
                EXPECT_FALSE(c.businessTypeKey.has_value());
                EXPECT_TRUE(c.storeNames.empty());
                EXPECT_TRUE(c.products.empty());
                EXPECT_TRUE(c.customers.empty());
            } },
        { "the store's maps drop empty and null texts",
            R"({"businessTypeKey": "CAFE", "store": {"name": {"ar": "", "en": "Bean", "de": null}, "address": "x"}})",
            [](const DemoCatalog& c) {
                EXPECT_EQ(c.businessTypeKey, text("CAFE"));
                EXPECT_EQ(c.storeNames, texts({ { "en", "Bean" } }));
                // An address that is a plain text instead of a map is ignored without an error.
                EXPECT_TRUE(c.storeAddress.empty());
            } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DemoCatalog catalog;
        // A throw here ends the whole test, so the cases after it do not run; the trace names the
        // one that threw.
        ASSERT_NO_THROW(catalog = DemoCatalog::parse(QString::fromUtf8(c.json)));
        c.check(catalog);
    }
}

TEST(DemoCatalogParse, RefusesTextOfTheWrongShape)
{
    struct Case {
        const char* name;
        const char* json;
    };
    // Rows have a least length: a version 1 product needs nine cells, a customer five and an
    // employee four, and each short row here is one cell below that. The cost of 1e300 is a valid
    // JSON number but fits no integer, and it must be refused rather than clamped.
    const Case cases[] = {
        { "not JSON", "{\"products\": [" },
        { "a list at the top", "[]" },
        { "version as text", R"({"version": "2"})" },
        { "store as a list", R"({"store": []})" },
        { "business type as a number", R"({"businessTypeKey": 5})" },
        { "categories as an object", R"({"categories": {}})" },
        { "products as text", R"({"products": "none"})" },
        { "customers as a number", R"({"customers": 1})" },
        { "employees as an object", R"({"employees": {}})" },
        { "a category that is a text", R"({"categories": ["food"]})" },
        { "a version 1 product that is an object", R"({"products": [{"cost": 1, "sell": 1}]})" },
        { "a version 2 product that is a row",
            R"({"version": 2, "products": [["c", "a", "b", "c", "", 1, 1, "piece", 1]]})" },
        { "a version 1 row without stock", R"({"products": [["c", "a", "b", "c", "", 1, 1, "piece"]]})" },
        { "a missing cost", R"({"version": 2, "products": [{"sell": 1}]})" },
        { "a selling price as text", R"({"version": 2, "products": [{"cost": 1, "sell": "1000"}]})" },
        { "a cost beyond any integer", R"({"version": 2, "products": [{"cost": 1e300, "sell": 1}]})" },
        { "a customer without debt", R"({"customers": [["Ali", "", "", 0]]})" },
        { "an employee without salary", R"({"employees": [["Sara", "", "cashier"]]})" },
        { "nesting deeper than any catalog", "" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QString json = QString::fromUtf8(c.json);
        // The empty text marks the last case, whose JSON is built here: 300 lists inside one
        // another as the store. The brackets are balanced.
        if (json.isEmpty())
            json = QStringLiteral("{\"store\": ") + QString(300, QLatin1Char('[')) + QString(300, QLatin1Char(']'))
                + QLatin1Char('}');
        EXPECT_THROW(DemoCatalog::parse(json), FormatException);
    }
}

TEST(DemoPick, FallsBackAlongTheLanguagesThenTheMap)
{
    struct Case {
        const char* name;
        LocalizedText names;
        const char* language;
        const char* expected;
    };
    // The order tried is the language itself, then its relatives (kmr and ckb stand in for each
    // other, de goes to en), then ar, then en, then the first text that is not empty. An empty
    // text counts as missing. For fr, ar wins although en is listed first; for ckb with tr empty,
    // fa "F" and de "D", none of the preferred languages is there and "F" is taken.
    const Case cases[] = {
        { "own language", texts({ { "ar", "ع" }, { "en", "E" } }), "en", "E" },
        { "kmr empty falls back to ckb", texts({ { "ar", "ع" }, { "kmr", "" }, { "ckb", "ک" } }), "kmr", "ک" },
        { "ckb falls back to kmr", texts({ { "ar", "ع" }, { "kmr", "ب" } }), "ckb", "ب" },
        { "de falls back to en before ar", texts({ { "ar", "ع" }, { "en", "E" } }), "de", "E" },
        { "other languages go to ar, then en", texts({ { "en", "E" }, { "ar", "ع" } }), "fr", "ع" },
        { "en goes to ar before the map's order", texts({ { "de", "D" }, { "ar", "ع" } }), "en", "ع" },
        { "only de: the first non-empty value", texts({ { "de", "D" } }), "en", "D" },
        { "first non-empty in map order", texts({ { "tr", "" }, { "fa", "F" }, { "de", "D" } }), "ckb", "F" },
        { "empty map", {}, "ar", "" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(demoPick(c.names, QLatin1String(c.language)), QString::fromUtf8(c.expected));
    }
}

TEST(DemoCatalogAssets, EveryTradeCatalogReadsAndNamesItsTrade)
{
    const DemoCatalog base = DemoCatalog::parse(loadDemoCatalogAsset());
    EXPECT_EQ(base.businessTypeKey, text("SUPERMARKET"));
    // A lower bound, so products can be added to the catalog without touching the test.
    EXPECT_GE(base.products.size(), 40u);
    EXPECT_FALSE(base.categories.empty());
    EXPECT_FALSE(base.employees.empty());
    bool withDebt = false;
    bool withoutDebt = false;
    // The conditional chooses which flag to set, so one pass finds whether customers of both kinds
    // exist.
    for (const DemoCustomer& customer : base.customers)
        (customer.openingDebtMinor > 0 ? withDebt : withoutDebt) = true;
    EXPECT_TRUE(withDebt && withoutDebt);
    for (const DemoProduct& product : base.products) {
        SCOPED_TRACE(demoPick(product.names, QStringLiteral("en")).toStdString());
        EXPECT_EQ(product.names.size(), 5u);
        // The category is linked by key only, and parsing accepts a product whose key matches no
        // category, so the link is checked here.
        EXPECT_TRUE(std::any_of(base.categories.begin(), base.categories.end(),
            [&](const DemoCategory& category) { return category.key == product.categoryKey; }));
    }
}

TEST(DemoCatalogAssets, EachTradeWithACatalogHasOneOfItsOwn)
{
    // The supermarket has no path of its own because the base catalog, loaded by a separate
    // function, is already that trade's.
    EXPECT_FALSE(demoCatalogAssetPath(QStringLiteral("SUPERMARKET")).has_value());
    // Keys must match exactly: the lower-case form of a known trade finds nothing. An unknown
    // trade likewise gives an empty result, not an exception.
    EXPECT_FALSE(demoCatalogAssetPath(QStringLiteral("pharmacy")).has_value());
    EXPECT_FALSE(loadDemoTypeCatalogAsset(QStringLiteral("BAKERY2")).has_value());
    for (const char* key : { "PHARMACY", "RETAIL", "RESTAURANT", "CAFE", "BAKERY", "ELECTRONICS", "SERVICE", "PRINTING",
             "BUTCHER", "HARDWARE", "FABRIC", "PERFUME", "STATIONERY", "MOBILE" }) {
        SCOPED_TRACE(key);
        const QString type = QLatin1String(key);
        // The file is named after the key in lower case: PHARMACY is read from
        // assets/demo/catalogs/pharmacy.json.
        EXPECT_EQ(demoCatalogAssetPath(type), QStringLiteral("assets/demo/catalogs/") + type.toLower() + ".json");
        const std::optional<QString> json = loadDemoTypeCatalogAsset(type);
        // Must be an ASSERT, since the next line dereferences the optional.
        ASSERT_TRUE(json.has_value());
        const DemoCatalog catalog = DemoCatalog::parse(*json);
        // The catalog names its trade itself, which catches a file stored under another trade's
        // name.
        EXPECT_EQ(catalog.businessTypeKey, type);
        EXPECT_GE(catalog.products.size(), 12u);
        // Every product sits in one of the catalog's categories and is named in all five languages.
        for (const DemoProduct& product : catalog.products) {
            bool known = false;
            for (const DemoCategory& category : catalog.categories)
                known = known || category.key == product.categoryKey;
            // An EXPECT lets the loop go on, so one run lists every product with an unknown
            // category.
            EXPECT_TRUE(known) << product.categoryKey.toStdString();
            EXPECT_EQ(product.names.size(), 5u) << demoPick(product.names, QStringLiteral("en")).toStdString();
        }
    }
}

} // namespace
} // namespace demo_catalog_test
} // namespace tarlex::testing
