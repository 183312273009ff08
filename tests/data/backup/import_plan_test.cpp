/*
 * Checks how a catalog file is compared with a snapshot of the target store to plan an import,
 * without any database. JSON built by the helpers goes through FileKeys::fromParts, which keeps
 * the usable rows, and then planImport gives each planned row an action, a target id and, where
 * skipped, a reason. Rows are planned in file order, and earlier ones matter to later ones, since
 * a barcode or phone claimed by one row can decide the next. The tests start with normalising
 * single values, go on to products, categories and customers, and end with the JSON form of the
 * plan.
 */
#include "data/backup/import_plan.h"

#include <gtest/gtest.h>

namespace tarlex::backup {
namespace import_plan_test {
namespace {

QString s(const char* text)
{
    return QString::fromUtf8(text);
}

// A null barcode leaves the key out of the row altogether instead of writing a JSON null.
PlanJson product(const char* id, const char* barcode, PlanJson prices, const char* name = "Tea")
{
    PlanJson row { { "id", id }, { "nameI18n", { { "en", name } } }, { "prices", std::move(prices) } };
    if (barcode)
        row["barcode"] = barcode;
    return row;
}

PlanJson iqd(int64_t minor)
{
    // The explicit array() makes this a list even though it holds a single price object.
    return PlanJson::array({ PlanJson { { "currencyCode", "IQD" }, { "sellMinor", minor } } });
}

// Accepts IQD and USD with IQD as primary, so EUR prices and balances in the tests are foreign to
// this store.
TargetSnapshot store()
{
    TargetSnapshot target;
    target.primaryCurrency = s("IQD");
    target.currencies = { s("IQD"), s("USD") };
    return target;
}

// The tests vary these through copyWith, whose arguments follow the field order here; nullopt
// leaves a field as it is. For example, copyWith(nullopt, true) turns on takeStock alone.
constexpr PlanOptions kDefaults {
    .updateExisting = true, .takeStock = false, .importCustomers = true, .openingBalances = false
};

// The target store is always "here". The default file store "other" therefore leads to derived
// ids, and a test passes "here" to get the same-store case.
ImportPlan plan(const PlanJson& catalog, const TargetSnapshot& target, PlanOptions options = kDefaults,
    std::optional<QString> fileStore = s("other"), const PlanJson& customers = PlanJson::object())
{
    return planImport(FileKeys::fromParts(catalog, customers), options, fileStore, target, s("here"));
}

TEST(ImportPlanTest, NamesPhonesIdsAndStockTargetsNormalise)
{
    // The outer blanks go, the run of tab, no-break space and space becomes one space, and case is
    // folded.
    EXPECT_EQ(normalizeName(s("  Black\t\u00a0 TEA ")), s("black tea"));
    EXPECT_EQ(normalizeName(std::nullopt), QString());
    // National, +964 and 00964 forms and Arabic-Indic digits must give one key, or the same
    // customer would be created twice. The leading zero or country code is dropped, so 0750 123
    // 4567 becomes 7501234567.
    for (const char* phone : { "0750 123 4567", "+964 750 123 4567", "00964-750-123-4567",
             "\u0660\u0667\u0665\u0660\u0661\u0662\u0663\u0664\u0665\u0666\u0667" })
        EXPECT_EQ(normalizePhone(s(phone)), s("7501234567")) << phone;
    // Without its leading zero this is 12345, too short to identify anyone, so the result is empty
    // and cannot match another short number.
    EXPECT_EQ(normalizePhone(s("012345")), QString()) << "five digits left";
    EXPECT_EQ(normalizePhone(std::nullopt), QString());

    const QString id = importId(s("store-1"), s("p1"));
    EXPECT_EQ(id.size(), 36);
    // The id depends on nothing but its two inputs. Repeating an import therefore finds the
    // earlier rows, while another store gets different ids.
    EXPECT_EQ(id, importId(s("store-1"), s("p1")));
    EXPECT_NE(id, importId(s("store-2"), s("p1")));
    EXPECT_EQ(id.count(QLatin1Char('-')), 4);

    // Accepted quantities come back with three decimals, without extra leading zeros and without a
    // sign on zero. A fourth decimal is refused, not rounded, and so are a comma and a missing
    // integer part.
    const std::vector<std::pair<const char*, std::optional<QString>>> quantities
        = { { "5", s("5.000") }, { "007.5", s("7.500") }, { "-0.0", s("0.000") }, { "-2.25", s("-2.250") },
              { "3", s("3.000") }, { " 12.5 ", s("12.500") }, { "1.2345", std::nullopt }, { "1,5", std::nullopt },
              { ".5", std::nullopt }, { "2.5678", std::nullopt }, { "5\n", s("5.000") } };
    for (const auto& [text, expected] : quantities)
        EXPECT_EQ(stockTargetOf(s(text)), expected) << text;
    // A trailing newline is trimmed above, but an inner one makes the whole text invalid, although
    // its first line alone would parse.
    EXPECT_EQ(stockTargetOf(s("1\nx")), std::nullopt);
}

TEST(ImportPlanTest, OddFileDataIsLeftOutWithoutFailing)
{
    // The number, the string and the blank id are dropped as categories; c1 stays because its id
    // is usable, even though its name is not text. The product with a numeric id is dropped as
    // well.
    const PlanJson catalog { { "categories",
                                 PlanJson::array({ 1, "x", PlanJson { { "id", "  " } },
                                     PlanJson { { "id", "c1" }, { "nameI18n", { { "en", 5 } } } } }) },
        { "brands", "not a list" },
        { "products",
            PlanJson::array({ PlanJson { { "id", 7 } },
                PlanJson { { "id", "p1" }, { "barcode", "   " }, { "stockTracked", "true" },
                    { "prices",
                        PlanJson::array({ PlanJson { { "currencyCode", "IQD" }, { "sellMinor", 1.5 } },
                            PlanJson { { "currencyCode", 3 }, { "sellMinor", 100 } },
                            PlanJson { { "currencyCode", "IQD" }, { "sellMinor", 250 } } }) } } }) } };
    const FileKeys keys = FileKeys::fromParts(catalog, PlanJson::array());
    ASSERT_EQ(keys.categories.size(), 1u);
    EXPECT_TRUE(keys.categories[0].names.empty());
    EXPECT_TRUE(keys.brands.empty());
    ASSERT_EQ(keys.products.size(), 1u);
    EXPECT_EQ(keys.products[0].barcode, std::nullopt);
    EXPECT_FALSE(keys.products[0].stockTracked) << "only the boolean true counts";
    // The price of 1.5 is not an integer and the second entry's currency is not text, so just the
    // 250 survives. One bad price does not cost the product its good one.
    ASSERT_EQ(keys.products[0].prices.size(), 1u);
    EXPECT_EQ(keys.products[0].prices[0].sellMinor, 250);
    EXPECT_TRUE(keys.customers.empty());
}

TEST(ImportPlanTest, IdsAreKeptForTheSameStoreAndDerivedForAnyOther)
{
    const PlanJson catalog { { "products", PlanJson::array({ product("p1", "111", iqd(500)) }) } };
    EXPECT_EQ(plan(catalog, store(), kDefaults, s("here")).products.at(0).targetId, s("p1"));
    EXPECT_TRUE(plan(catalog, store(), kDefaults, s("here")).sameStore);
    // A file that does not say which store it came from is treated like one from another store:
    // its ids are derived, not trusted as the target's own.
    for (const std::optional<QString>& from : { std::optional<QString>(s("other")), std::optional<QString>() }) {
        const ImportPlan other = plan(catalog, store(), kDefaults, from);
        EXPECT_FALSE(other.sameStore);
        EXPECT_EQ(other.products.at(0).targetId, importId(s("here"), s("p1")));
        EXPECT_EQ(other.products.at(0).action, s("create"));
    }
    // The rows of a first import are found again by their derived ids.
    TargetSnapshot after = store();
    // Stands for the store after the first import. The fields are id, barcode, SKU, deleted flag
    // and names.
    after.products.push_back({ importId(s("here"), s("p1")), s("111"), std::nullopt, false, {} });
    const ImportPlan second = plan(catalog, after);
    EXPECT_EQ(second.products.at(0).action, s("update"));
    EXPECT_EQ(second.counts.productsNew, 0);
}

TEST(ImportPlanTest, ProductsMatchSkipAndConflictAsTheirBarcodesAndPricesSay)
{
    TargetSnapshot target = store();
    // The first two rows are deleted in the store. One has the id derived from "gone", so that
    // product is not brought back; the other still holds barcode 222 and blocks a new product from
    // taking it.
    target.products = {
        { importId(s("here"), s("gone")), std::nullopt, std::nullopt, true, {} },
        { s("old"), s("222"), std::nullopt, true, { { s("en"), s("Old soap") } } },
        { s("held"), s("333"), std::nullopt, false, { { s("en"), s("Rice") } } },
        { s("by-sku"), s("444"), s("SKU-9"), false, { { s("en"), s("Sugar") } } },
    };
    // The primary currency comes second on purpose: picking the first accepted price would give
    // USD.
    const PlanJson usdFirst = PlanJson::array({ PlanJson { { "currencyCode", "USD" }, { "sellMinor", 100 } },
        PlanJson { { "currencyCode", "IQD" }, { "sellMinor", 1500 } } });
    // Lists EUR twice, so the count of skipped currencies shows whether products or price entries
    // are counted.
    const PlanJson eurOnly = PlanJson::array({ PlanJson { { "currencyCode", "EUR" }, { "sellMinor", 0 } },
        PlanJson { { "currencyCode", "EUR" }, { "sellMinor", 300 } } });
    PlanJson bySku = product("f-sku", "999", iqd(100));
    // The blanks around the SKU must be trimmed for it to match SKU-9.
    bySku["sku"] = " SKU-9 ";
    const PlanJson catalog { { "products",
        PlanJson::array({ product("gone", nullptr, iqd(100)), product("f-old", "222", iqd(100)),
            product("f-held", "333", iqd(100)), product("f-rice", "333", iqd(100)), product("twin-a", "555", iqd(100)),
            product("twin-b", "555", iqd(100), "Twin B"), bySku, product("free", nullptr, iqd(0)),
            product("euro", nullptr, eurOnly), product("euro2", nullptr, eurOnly), product("mixed", nullptr, usdFirst),
            PlanJson { { "id", "deleted" }, { "deletedAt", "2026-01-01T00:00:00Z" }, { "prices", iqd(5) } } }) } };
    const ImportPlan result = plan(catalog, target);
    std::vector<std::pair<QString, QString>> actions;
    // Joins action and reason into one text, so a row without a reason ends in the slash. The
    // catalog has twelve rows but eleven are expected, as the one with deletedAt gets no planned
    // row.
    for (const PlannedProduct& row : result.products)
        actions.emplace_back(row.fileId, row.action + QLatin1Char('/') + row.reason.value_or(QString()));
    const std::vector<std::pair<QString, QString>> expected = {
        { s("gone"), s("skip/deleted") },
        { s("f-old"), s("skip/barcode") }, // a deleted store product holds it
        { s("f-held"), s("update/") }, // found by barcode
        { s("f-rice"), s("update/") }, // resolves to the same store product: no conflict
        { s("twin-a"), s("create/") },
        { s("twin-b"), s("skip/barcode") },
        { s("f-sku"), s("update/") }, // matched by SKU; its own barcode is held by nobody
        { s("free"), s("skip/noPrice") },
        { s("euro"), s("skip/currency") },
        { s("euro2"), s("skip/currency") },
        { s("mixed"), s("create/") },
    };
    EXPECT_EQ(actions, expected);
    EXPECT_EQ(result.products[6].targetId, s("by-sku"));
    EXPECT_EQ(result.products[10].currencyCode, s("IQD")) << "the primary currency wins";
    // Just the two barcode skips are conflicts; skips for deletion, price or currency are not
    // listed here.
    ASSERT_EQ(result.conflicts.size(), 2u);
    EXPECT_EQ(result.conflicts[0].withId, s("old"));
    EXPECT_EQ(result.conflicts[0].withNames, (NameMap { { s("en"), s("Old soap") } }));
    EXPECT_EQ(result.conflicts[1].fileId, s("twin-b"));
    // The holder, twin-a, does not exist in the store yet, so the conflict names the id it will be
    // created under.
    EXPECT_EQ(result.conflicts[1].withId, importId(s("here"), s("twin-a")));
    EXPECT_EQ(result.conflicts[1].withNames, (NameMap { { s("en"), s("Tea") } })) << "the first one's file names";
    // Two products were skipped for EUR, giving 2, although they list four EUR entries between
    // them.
    EXPECT_EQ(result.skippedCurrencies, (std::vector<std::pair<QString, int64_t>> { { s("EUR"), 2 } }));
    EXPECT_EQ(result.counts.productsNew, 2);
    EXPECT_EQ(result.counts.productsUpdated, 3);
    // Skipped are gone, f-old, twin-b, free, euro and euro2. With 2 new and 3 updated that makes
    // the eleven planned rows.
    EXPECT_EQ(result.counts.productsSkipped, 6);
}

TEST(ImportPlanTest, AProductMatchedElsewhereLosesToTheStoreProductHoldingItsBarcode)
{
    TargetSnapshot target = store();
    target.products = { { s("p1"), s("111"), std::nullopt, false, { { s("en"), s("Milk") } } },
        { s("p2"), s("222"), std::nullopt, false, { { s("en"), s("Bread") } } } };
    // Same store: p1 matches by id, but its file barcode is p2's.
    const PlanJson catalog { { "products", PlanJson::array({ product("p1", "222", iqd(100)) }) } };
    // Updating p1 would give it barcode 222 while p2 still holds it, so the match by id is not
    // enough and the row is skipped.
    const ImportPlan result = plan(catalog, target, kDefaults, s("here"));
    EXPECT_EQ(result.products.at(0).action, s("skip"));
    EXPECT_EQ(result.conflicts.at(0).withId, s("p2"));

    // A kept row still claims its file barcode: a later new file product with it is skipped.
    const PlanJson kept { { "products",
        PlanJson::array({ product("p1", "555", iqd(100)), product("x", "555", iqd(1)) }) } };
    // With updateExisting off, a matched product is kept as it is.
    const ImportPlan keep = plan(kept, target, kDefaults.copyWith(false), s("here"));
    EXPECT_EQ(keep.products.at(0).action, s("keep"));
    EXPECT_EQ(keep.products.at(0).currencyCode, std::nullopt);
    EXPECT_EQ(keep.products.at(1).action, s("skip"));
    // For a product already in the store the conflict shows the store's name, Milk, and not the
    // Tea of the file.
    EXPECT_EQ(keep.conflicts.at(0).withNames, (NameMap { { s("en"), s("Milk") } }));
    // Kept rows count as skipped too: one keep and one skip make 2.
    EXPECT_EQ(keep.counts.productsSkipped, 2);
}

TEST(ImportPlanTest, CategoriesMatchByIdOrNameAndProductsFollowThem)
{
    TargetSnapshot target = store();
    // The deleted category comes first and has the matching name, so a search that ignored the
    // flag would pick it over c-here.
    target.categories = { { s("gone"), { { s("en"), s("drinks") } }, true },
        { s("c-here"), { { s("ar"), s("x") }, { s("en"), s("drinks") } }, false },
        { importId(s("here"), s("c-del")), { { s("en"), s("Dead") } }, true } };
    PlanJson tea = product("tea", nullptr, iqd(100));
    tea["categoryId"] = "c-drinks";
    tea["stockTracked"] = true;
    tea["stockQuantity"] = "3";
    PlanJson soap = product("soap", nullptr, iqd(100));
    soap["categoryId"] = "c-del";
    // Has a quantity but no stockTracked, unlike tea, so no stock target may come from it.
    soap["stockQuantity"] = "3";
    const PlanJson catalog { { "categories",
                                 PlanJson::array(
                                     { PlanJson { { "id", "c-drinks" }, { "nameI18n", { { "de", " Drinks  " } } } },
                                         PlanJson { { "id", "c-new" }, { "nameI18n", { { "en", "Snacks" } } } },
                                         PlanJson { { "id", "c-del" }, { "nameI18n", { { "en", "Other" } } } } }) },
        { "products", PlanJson::array({ tea, soap }) } };
    // The German " Drinks  " matches the English "drinks": names are normalised and compared
    // across languages.
    const ImportPlan result = plan(catalog, target, kDefaults.copyWith(std::nullopt, true));
    ASSERT_EQ(result.categories.size(), 2u) << "a deleted row under the id without a name match is left out";
    EXPECT_EQ(result.categories[0].action, s("match"));
    EXPECT_EQ(result.categories[0].targetId, s("c-here")) << "never the deleted one";
    EXPECT_EQ(result.categories[1].action, s("create"));
    EXPECT_EQ(result.products[0].categoryId, s("c-here"));
    EXPECT_EQ(result.products[0].stockTarget, s("3.000"));
    // Its category was left out of the plan, so the product goes on without one instead of
    // pointing at a deleted row.
    EXPECT_EQ(result.products[1].categoryId, std::nullopt);
    EXPECT_EQ(result.products[1].stockTarget, std::nullopt) << "stock not tracked";
    EXPECT_EQ(plan(catalog, target).products[0].stockTarget, std::nullopt) << "takeStock off";
    EXPECT_EQ(result.counts.categoriesNew, 1);
    EXPECT_EQ(result.counts.categoriesMatched, 1);
}

TEST(ImportPlanTest, CustomersMatchByPhoneThenNameAndOnlyNewOnesCarryBalances)
{
    TargetSnapshot target = store();
    // The fields are id, name, phone and deleted flag. The last row has the id derived from f-del,
    // which must not be revived.
    target.customers
        = { { s("k1"), s("Ahmed"), s("+964 750 123 4567"), false }, { s("k2"), s("Sara  Ali"), std::nullopt, false },
              { importId(s("here"), s("f-del")), s("X"), std::nullopt, true } };
    // f1 matches k1 by phone despite the other name. The phone of f2 is too short to use, so its
    // name decides, with case and double blanks ignored. f4 shares its phone with f3, a row of the
    // same file, and so resolves to the customer f3 will create.
    const PlanJson customers {
        { "customers",
            PlanJson::array({ PlanJson { { "id", "f1" }, { "name", "Someone" }, { "phone", "07501234567" } },
                PlanJson { { "id", "f2" }, { "name", "sara ali" }, { "phone", "123" } },
                PlanJson { { "id", "f3" }, { "name", "New" }, { "phone", "0770 000 1111" } },
                PlanJson { { "id", "f4" }, { "name", "Other" }, { "phone", "07700001111" } },
                PlanJson { { "id", "f-del" }, { "name", "X" } }, PlanJson { { "id", "f5" }, { "name", "Later" } } }) },
        { "balances",
            PlanJson::array({ PlanJson { { "customerId", "f3" }, { "currencyCode", "IQD" }, { "balanceMinor", 0 } },
                PlanJson { { "customerId", "f3" }, { "currencyCode", "EUR" }, { "balanceMinor", 50 } },
                PlanJson { { "customerId", "f3" }, { "currencyCode", "USD" }, { "balanceMinor", -20 } },
                PlanJson { { "customerId", "f1" }, { "currencyCode", "IQD" }, { "balanceMinor", 900 } } }) }
    };
    const PlanJson catalog = PlanJson::object();
    const ImportPlan result = plan(
        catalog, target, kDefaults.copyWith(std::nullopt, std::nullopt, std::nullopt, true), s("other"), customers);
    std::vector<std::pair<QString, QString>> rows;
    for (const PlannedCustomer& row : result.customers)
        rows.emplace_back(row.action, row.targetId.value_or(QString()));
    const QString f3 = importId(s("here"), s("f3"));
    EXPECT_EQ(rows,
        (std::vector<std::pair<QString, QString>> { { s("match"), s("k1") }, { s("match"), s("k2") },
            { s("create"), f3 }, { s("match"), f3 }, { s("skip"), QString() },
            { s("create"), importId(s("here"), s("f5")) } }));
    // Of the three balances of f3, the zero is dropped and EUR is not a currency of the store,
    // which leaves USD with its sign intact.
    EXPECT_EQ(result.customers[2].openingBalances.size(), 1u);
    EXPECT_EQ(result.customers[2].openingBalances[0].currencyCode, s("USD"));
    EXPECT_EQ(result.customers[2].openingBalances[0].amountMinor, -20);
    EXPECT_TRUE(result.customers[0].openingBalances.empty()) << "a matched customer keeps their balance";
    // New are f3 and f5, matched f1, f2 and f4, skipped f-del: all six file rows are counted.
    EXPECT_EQ(result.counts.customersNew, 2);
    EXPECT_EQ(result.counts.customersMatched, 3);
    EXPECT_EQ(result.counts.customersSkipped, 1);

    // The same file under the defaults, where openingBalances is off: f3 is still planned, but
    // without its USD balance.
    EXPECT_TRUE(plan(catalog, target, kDefaults, s("other"), customers).customers[2].openingBalances.empty());
    const ImportPlan none
        = plan(catalog, target, kDefaults.copyWith(std::nullopt, std::nullopt, false), s("other"), customers);
    // With importCustomers off, customers are not planned at all, rather than planned as skipped.
    EXPECT_TRUE(none.customers.empty());
    EXPECT_EQ(none.counts.customersMatched, 0);
}

TEST(ImportPlanTest, TheJsonFormWritesEveryKeyWithNullForNone)
{
    const PlanJson catalog { { "products", PlanJson::array({ product("p1", nullptr, iqd(0)) }) } };
    const PlanJson json = plan(catalog, store()).toJson();
    // A price of 0 counts as no price, which gives a row with most fields empty. Comparing the
    // dumped text also fixes the key order, which a comparison of JSON values might not.
    EXPECT_EQ(json.at("products").at(0).dump(),
        R"({"fileId":"p1","action":"skip","targetId":null,"reason":"noPrice","currencyCode":null,"categoryId":null,"brandId":null,"stockTarget":null})");
    std::vector<std::string> keys;
    for (const auto& [key, value] : json.items())
        keys.push_back(key);
    // The order is part of the check, so adding, dropping or moving a top-level key fails here.
    EXPECT_EQ(keys,
        (std::vector<std::string> { "sameStore", "categories", "brands", "products", "customers", "conflicts",
            "skippedCurrencies", "counts" }));
    EXPECT_EQ(json.at("counts").size(), 10u);
}

} // namespace
} // namespace import_plan_test
} // namespace tarlex::backup
