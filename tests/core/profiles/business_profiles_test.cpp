/*
 * Pins the table of business profiles and what is derived from it: the effects of changing a
 * store's trade, the starting layout, the default categories to add and the navigation entries.
 * The tests fetch a profile by key through profileFor and hand it, or the bare keys, to the rule
 * under test. Many expected values are ordered lists or exact JSON dumps, so reordering the table
 * or a struct's fields breaks them even when the content stays the same.
 */
#include "core/profiles/business_profiles.h"
#include "core/profiles/business_type_change.h"
#include "core/profiles/store_navigation.h"

#include <gtest/gtest.h>

#include <QRegularExpression>

#include <nlohmann/json.hpp>

#include <set>

namespace tarlex {
namespace business_profiles_test {
namespace {

// Reads the literal as UTF-8, which the Arabic and Kurdish texts below depend on; a Latin-1
// conversion would garble them.
QString s(const char* text)
{
    return QString::fromUtf8(text);
}

TEST(BusinessProfiles, TableShapeAndLookup)
{
    const auto& list = profileList();
    // ASSERT stops the test here on a wrong count, because front and back on an empty list would
    // be undefined.
    ASSERT_EQ(list.size(), 15u);
    EXPECT_EQ(list.front().key, s("SUPERMARKET"));
    EXPECT_EQ(list.back().key, s("MOBILE"));

    // Lookup doesn't fail: a missing, empty or unknown key gives the SUPERMARKET profile. Keys are
    // case-sensitive, so the lower-case pharmacy lands there too.
    EXPECT_EQ(profileFor(std::nullopt).key, s("SUPERMARKET"));
    EXPECT_EQ(profileFor(s("")).key, s("SUPERMARKET"));
    EXPECT_EQ(profileFor(s("pharmacy")).key, s("SUPERMARKET"));
    const BusinessProfile& pharmacy = profileFor(s("PHARMACY"));
    EXPECT_EQ(pharmacy.key, s("PHARMACY"));
    EXPECT_EQ(pharmacy.defaultUnit, s("smallbox"));
    EXPECT_EQ(pharmacy.posLayout, PosLayout::search);
    EXPECT_EQ(pharmacy.units.size(), 16u);
    EXPECT_EQ(toString(PosLayout::tables), s("PosLayout.tables"));

    const QRegularExpression color(s("^#[0-9A-F]{6}$"));
    // The order counts as well, since the collected keys are compared as vectors. Labels and hints
    // carry kmr, while category names do not.
    const std::vector<QString> five = { s("ar"), s("ckb"), s("kmr"), s("en"), s("de") };
    const std::vector<QString> four = { s("ar"), s("ckb"), s("en"), s("de") };
    for (const BusinessProfile& profile : list) {
        SCOPED_TRACE(profile.key.toStdString());
        std::vector<QString> labelKeys, hintKeys;
        for (const auto& [k, v] : profile.labelI18n) {
            labelKeys.push_back(k);
            EXPECT_FALSE(v.isEmpty());
        }
        for (const auto& [k, v] : profile.hintI18n) {
            hintKeys.push_back(k);
            EXPECT_FALSE(v.isEmpty());
        }
        EXPECT_EQ(labelKeys, five);
        EXPECT_EQ(hintKeys, five);
        EXPECT_FALSE(profile.categories.empty());
        std::set<QString> categoryKeys;
        for (const ProfileCategory& category : profile.categories) {
            // The second part of insert's result is false for a key already in the set, which is
            // how a duplicate category key within one profile shows up.
            EXPECT_TRUE(categoryKeys.insert(category.key).second);
            SCOPED_TRACE(category.key.toStdString());
            EXPECT_TRUE(color.match(category.colorCode).hasMatch()) << category.colorCode.toStdString();
            std::vector<QString> keys;
            for (const auto& [k, v] : category.nameI18n) {
                keys.push_back(k);
                EXPECT_FALSE(v.isEmpty());
            }
            EXPECT_EQ(keys, four);
            // A language without an entry yields a null pointer, so callers need their own
            // fallback, as categoriesToAdd has for kmr.
            EXPECT_EQ(localizedEntry(category.nameI18n, s("kmr")), nullptr);
        }
    }
}

TEST(BusinessProfiles, ModulesByTrade)
{
    // The flags are positional, in the order of the JSON dump further down: lots, variants,
    // serials, tables, kitchen, scale. Swapping two bool fields in ProfileModules would still
    // compile and silently change what these rows mean. Empty braces mean that no module is on.
    const std::vector<std::pair<const char*, ProfileModules>> cases = {
        { "SUPERMARKET", { false, false, false, false, false, true } },
        { "PHARMACY", { true, false, false, false, false, false } },
        { "RETAIL", { false, true, false, false, false, false } },
        { "RESTAURANT", { false, false, false, true, true, false } },
        { "CAFE", { false, false, false, true, true, false } },
        { "BAKERY", { true, false, false, false, false, true } },
        { "ELECTRONICS", { false, true, true, false, false, false } },
        { "BUTCHER", { false, false, false, false, false, true } },
        { "MOBILE", { false, false, true, false, false, false } },
        { "SERVICE", {} },
        { "PRINTING", {} },
        { "HARDWARE", {} },
        { "FABRIC", {} },
        { "PERFUME", {} },
        { "STATIONERY", {} },
    };
    for (const auto& [key, modules] : cases) {
        SCOPED_TRACE(key);
        EXPECT_EQ(profileFor(s(key)).modules, modules);
    }

    const ProfileModules pharmacy = profileFor(s("PHARMACY")).modules;
    EXPECT_TRUE(pharmacy.has(s("lots")));
    // Module names must match exactly: neither a capital letter nor a trailing space is forgiven,
    // and an unknown name reads as off instead of raising an error.
    EXPECT_FALSE(pharmacy.has(s("Lots")));
    EXPECT_FALSE(profileFor(s("CAFE")).modules.has(s("tables ")));
    EXPECT_FALSE(pharmacy.has(s("unknown")));
    EXPECT_EQ(profileFor(s("SERVICE")).modules.toJson().dump(),
        R"({"lots":false,"variants":false,"serials":false,"tables":false,"kitchen":false,"scale":false})");
}

TEST(BusinessProfiles, Json)
{
    // ordered_json keeps the insertion order, so the key sequence can be checked; plain
    // nlohmann::json would sort the keys by name.
    const nlohmann::ordered_json json = profileFor(s("BUTCHER")).toJson();
    std::vector<std::string> keys;
    for (auto it = json.begin(); it != json.end(); ++it)
        keys.push_back(it.key());
    EXPECT_EQ(keys,
        (std::vector<std::string> {
            "key", "labelI18n", "hintI18n", "icon", "defaultUnit", "units", "posLayout", "modules", "categories" }));
    EXPECT_EQ(json["posLayout"], "grid");
    EXPECT_EQ(json["units"].dump(), R"(["kg","g","piece"])");
    EXPECT_EQ(json["categories"][0].dump(),
        "{\"key\":\"lamb\",\"nameI18n\":{\"ar\":\"لحم غنم\",\"ckb\":\"گۆشتی مەڕ\",\"en\":\"Lamb\",\"de\":\"Lamm\"},"
        "\"colorCode\":\"#DC2626\"}");
}

TEST(BusinessTypeChange, DescribeAndCheck)
{
    // Two different trades with the same modules: same is false because the keys differ, yet no
    // module changes. An absent value means unchanged, and toJson writes it as null.
    TypeChange rc = describeTypeChange(s("RESTAURANT"), s("CAFE"));
    EXPECT_EQ(rc, (TypeChange { false, std::nullopt, std::nullopt, std::nullopt, false }));
    // Open bills and the other facts matter only when the module behind them goes away. Both
    // trades have tables, so even fives throughout block nothing.
    EXPECT_FALSE(checkTypeChange(s("RESTAURANT"), s("CAFE"), { 5, 5, 5, 5 }).blocked);

    TypeChange rs = describeTypeChange(s("RESTAURANT"), s("SUPERMARKET"));
    EXPECT_EQ(rs.tables, ModuleChange::off);
    EXPECT_EQ(rs.kitchen, ModuleChange::off);
    EXPECT_EQ(rs.lots, std::nullopt);
    EXPECT_TRUE(rs.posStart);
    EXPECT_EQ(rs.toJson().dump(), R"({"same":false,"tables":"off","kitchen":"off","lots":null,"posStart":true})");

    struct Case {
        const char* from;
        const char* to;
        TypeChangeFacts facts;
        TypeChangeCheck expected;
    };
    // Mind the field order, which differs between the two structs: pending table syncs come last
    // in the facts but right after the open bills in the result. Open bills or pending syncs block
    // a change that drops tables, while reservations and stocked lots merely warn. PHARMACY to
    // SUPERMARKET drops lots but had no tables, so of 4, 4, 12, 4 just the 12 is reported.
    const Case cases[] = {
        { "RESTAURANT", "SUPERMARKET", { 2, 0, 0, 0 }, { true, 2, 0, 0, 0 } },
        { "RESTAURANT", "SUPERMARKET", { 0, 0, 0, 1 }, { true, 0, 1, 0, 0 } },
        { "RESTAURANT", "SUPERMARKET", { 0, 3, 0, 0 }, { false, 0, 0, 3, 0 } },
        { "PHARMACY", "SUPERMARKET", { 4, 4, 12, 4 }, { false, 0, 0, 0, 12 } },
        { "SUPERMARKET", "PHARMACY", { 0, 0, 12, 0 }, { false, 0, 0, 0, 0 } },
        { "SUPERMARKET", "RESTAURANT", { 2, 2, 2, 2 }, { false, 0, 0, 0, 0 } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.from << " -> " << c.to << ": " << c.facts.openTableBills << " open bills, "
                                        << c.facts.upcomingReservations << " reservations, " << c.facts.lotsWithStock
                                        << " lots, " << c.facts.pendingTableSync << " pending table syncs");
        EXPECT_EQ(checkTypeChange(s(c.from), s(c.to), c.facts), c.expected);
    }
    EXPECT_EQ(describeTypeChange(s("SUPERMARKET"), s("PHARMACY")).lots, ModuleChange::on);
    // An unknown old key is resolved to SUPERMARKET before the comparison, so this counts as no
    // change.
    EXPECT_TRUE(describeTypeChange(s("XYZ"), s("SUPERMARKET")).same);
    // The JSON has no entry for the pending syncs, although the facts pass 1 here.
    EXPECT_EQ(checkTypeChange(s("RESTAURANT"), s("SUPERMARKET"), { 2, 3, 0, 1 }).toJson().dump(),
        R"({"blocked":true,"openTableBills":2,"reservationsWarning":3,"lotsWarning":0})");
}

TEST(BusinessTypeChange, StartLayouts)
{
    std::map<QString, QString> expected = {
        { s("PHARMACY"), s("list") },
        { s("ELECTRONICS"), s("list") },
        { s("SERVICE"), s("list") },
        { s("PRINTING"), s("list") },
        { s("HARDWARE"), s("list") },
        { s("MOBILE"), s("list") },
        { s("RESTAURANT"), s("pictures") },
        { s("CAFE"), s("pictures") },
    };
    for (const BusinessProfile& profile : profileList()) {
        SCOPED_TRACE(profile.key.toStdString());
        // count comes before the subscript because operator[] on a map would insert an empty entry
        // for a trade that isn't listed.
        const QString want = expected.count(profile.key) ? expected[profile.key] : s("standard");
        EXPECT_EQ(startLayoutOf(profile), want);
    }
    // Works on a copy, as profileFor hands out a reference to the shared profile. It shows that
    // the start layout follows posLayout: the key is still SUPERMARKET, yet the answer becomes
    // pictures.
    BusinessProfile tablesLayout = profileFor(s("SUPERMARKET"));
    tablesLayout.posLayout = PosLayout::tables;
    EXPECT_EQ(startLayoutOf(tablesLayout), s("pictures"));
}

TEST(BusinessTypeChange, CategoriesToAdd)
{
    const BusinessProfile& market = profileFor(s("SUPERMARKET"));
    // The English name is stored under de on purpose. Existing names are compared in whatever
    // language they stand, after trimming and without regard to case.
    const std::vector<LocalizedText> existing = { { { s("de"), s("  gROCERIES ") } }, { { s("en"), s("   ") } } };
    const size_t defaults = market.categories.size();
    // "  gROCERIES " names the first default category already; the blank name names none.
    const auto en = categoriesToAdd(market, s("en"), existing);
    ASSERT_EQ(en.size(), defaults - 1);
    EXPECT_EQ(en.front(), (CategoryToAdd { s("Produce"), s("#059669"), s("en") }));
    EXPECT_EQ(toString(en.front()), s("CategoryToAdd(Produce, #059669)"));

    // Default categories have no kmr name, so the English one is used and the result records en,
    // the language of the text actually taken.
    const auto kmr = categoriesToAdd(market, s("kmr"), {});
    ASSERT_EQ(kmr.size(), defaults);
    EXPECT_EQ(kmr[0].name, s("Groceries"));
    EXPECT_EQ(kmr[0].language, s("en"));
    EXPECT_EQ(categoriesToAdd(market, s("de"), {})[0].name, s("Lebensmittel"));
    EXPECT_EQ(categoriesToAdd(market, s("ar"), {})[0].name, s("مواد غذائية"));

    // Matching by the Arabic name counts too, and a name shared by two default categories
    // stops the second one as well.
    BusinessProfile twice = market;
    twice.categories.push_back(market.categories[0]);
    // A new key makes the copy a category of its own, so it can be held back by nothing but the
    // name it shares with the first one.
    twice.categories.back().key = s("food2");
    EXPECT_EQ(categoriesToAdd(twice, s("en"), {}).size(), defaults);
    EXPECT_EQ(categoriesToAdd(market, s("en"), { { { s("x"), s("مشروبات") } } }).size(), defaults - 1);
}

// Reduces the items to their keys in the given order, so the comparisons below check the menu
// order along with its content.
std::vector<QString> navKeys(const std::vector<StoreNavItem>& items)
{
    std::vector<QString> keys;
    for (const StoreNavItem& item : items)
        keys.push_back(item.key);
    return keys;
}

TEST(StoreNavigation, VisibleEntries)
{
    const BusinessProfile& market = profileFor(s("SUPERMARKET"));
    EXPECT_EQ(navKeys(visibleStoreNav(s("CASHIER"), market)),
        (std::vector<QString> {
            s("dashboard"), s("pos"), s("orders"), s("products"), s("customers"), s("shifts"), s("reports") }));
    EXPECT_EQ(navKeys(visibleStoreNav(s("OWNER"), profileFor(s("RESTAURANT")))),
        (std::vector<QString> { s("dashboard"), s("pos"), s("tables"), s("orders"), s("products"), s("categories"),
            s("customers"), s("shifts"), s("reports"), s("team") }));

    auto hasExpiry = [](const std::vector<StoreNavItem>& items) {
        const auto keys = navKeys(items);
        return std::find(keys.begin(), keys.end(), QStringLiteral("expiry")) != keys.end();
    };
    EXPECT_FALSE(hasExpiry(visibleStoreNav(s("OWNER"), market)));
    // The third argument brings in the expiry entry for a store whose profile has no lots module.
    // PHARMACY, which has it, shows the entry without that argument, even to a cashier.
    EXPECT_TRUE(hasExpiry(visibleStoreNav(s("OWNER"), market, true)));
    EXPECT_TRUE(hasExpiry(visibleStoreNav(s("CASHIER"), profileFor(s("PHARMACY")))));

    StoreFeatures none;
    // Switching customers off takes the entry out of the same cashier menu that shows it under the
    // default features.
    none.customersEnabled = false;
    const auto noAccounts = navKeys(visibleStoreNav(s("CASHIER"), market, false, none));
    EXPECT_EQ(std::count(noAccounts.begin(), noAccounts.end(), s("customers")), 0);
    // Without a role the menu isn't empty: it has seven entries, as many as the cashier's.
    EXPECT_TRUE(navKeys(visibleStoreNav(std::nullopt, market)).size() == 7u);
}

} // namespace
} // namespace business_profiles_test
} // namespace tarlex
