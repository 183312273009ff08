/*
 * Runs KitchenSaveFlow against a seeded store to pin down that a kitchen save is all or nothing. A
 * plan joins a store patch with station assignments; the flow writes both through the ports it was
 * built with, and the tests swap single ports to count sync nudges or to make a write fail. The
 * results are then read back from the database rather than from the flow. The last two tests cover
 * the product search: inactive products, and a catalogue whose search index is gone.
 */
#include "data/repositories/product_search_index.h"
#include "data/sync/store_fields.h"
#include "features/settings/flow/kitchen/kitchen_save_flow.h"
#include "features/settings/settings_store.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <stdexcept>

namespace tarlex::store_settings {
namespace kitchen_save_flow_test {
namespace {

using settings_window::SettingsStore;

// Adds category "c1" to store "s1" with no print station set, so a station found on it later must
// come from a save.
void seedGrill(AppDatabase& app)
{
    CategoriesCompanion grill = CategoriesCompanion::insert(
        QStringLiteral("c1"), QStringLiteral("s1"), settings_window::seededAt(), settings_window::seededAt());
    grill.nameI18n = LocalizedText { { QStringLiteral("en"), QStringLiteral("Grill") } };
    insert(app.db(), app.categories(), grill);
}

// The kitchen switched on with one station, and the grill category sent to it.
KitchenSavePlan grillToKitchen(const StoreRow& current)
{
    KitchenSavePlan plan;
    plan.store.kitchenPrintEnabled = true;
    plan.store.printStations = std::vector<PrintStation> { { QStringLiteral("k1"), QStringLiteral("Kitchen"), true } };
    // Reduces the patch to what differs from the current row, so a second plan built after a save
    // carries no store change. The assignment below is added regardless, so a repeated save must
    // also find the category already at "k1" to answer false.
    plan.store = onlyStoreFieldsChangedFrom(plan.store, current);
    // The station id has to match the one in printStations above; the second list, for products,
    // stays empty.
    plan.assignments.push_back({ QStringLiteral("k1"), { QStringLiteral("c1") }, {} });
    return plan;
}

std::optional<QString> grillStation(SettingsStore& s)
{
    // Takes the first category row, so the store must have been seeded with at least one; front()
    // has nothing to give for an empty table.
    return selectRows(s.app().db(), s.app().categories()).front().printStationId;
}

TEST(KitchenSaveFlow, TheStoreFieldsAndTheStationsAreOneChangeWithOneSync)
{
    for (const char* mode : { "offline", "cloud" }) {
        SCOPED_TRACE(mode);
        SettingsStore s("OWNER", mode, seedGrill);
        // Declared before the ports and the flow because the nudge lambda holds a reference to it
        // and must not outlive it.
        int nudges = 0;
        SettingsPorts ports = settingsPorts(*s.container);
        ports.nudgeSync = [&nudges] { ++nudges; };
        const KitchenSaveFlow flow(ports);
        // Offline a successful save expects 0 nudges, in cloud mode exactly 1, although the save
        // writes both store fields and an assignment.
        const int cloudNudge = QByteArray(mode) == "cloud" ? 1 : 0;

        EXPECT_TRUE(flow.save(grillToKitchen(s.store()), s.store()));
        EXPECT_EQ(nudges, cloudNudge);
        EXPECT_TRUE(s.store().kitchenPrintEnabled);
        EXPECT_EQ(grillStation(s), std::optional<QString>(QStringLiteral("k1")));

        // Saving what is already there changes nothing and asks for nothing.
        EXPECT_FALSE(flow.save(grillToKitchen(s.store()), s.store()));
        // The counter is not reset between the two saves, so in cloud mode it must still read 1,
        // not 2.
        EXPECT_EQ(nudges, cloudNudge);
    }
}

TEST(KitchenSaveFlow, AFailedStationWriteLeavesTheStoreFieldsAsTheyWere)
{
    SettingsStore s("OWNER", "cloud", seedGrill);
    int nudges = 0;
    SettingsPorts ports = settingsPorts(*s.container);
    ports.nudgeSync = [&nudges] { ++nudges; };
    // Keeps the real port in its own copy. The replacement calls this copy; going through
    // ports.assignPrintStation would call the replacement itself again without end.
    const auto assign = ports.assignPrintStation;
    ports.assignPrintStation = [assign](const std::optional<QString>& station, const std::vector<QString>& categories,
                                   const std::vector<QString>& products) -> int64_t {
        // The real write runs before the throw, so the test asks for a rollback of work already
        // done, not merely for a write that never began.
        assign(station, categories, products);
        throw std::runtime_error("disk full");
    };
    const KitchenSaveFlow flow(ports);
    EXPECT_THROW(flow.save(grillToKitchen(s.store()), s.store()), std::runtime_error);
    // Zero nudges in a cloud store shows that a sync is not requested ahead of a write that then
    // fails.
    EXPECT_EQ(nudges, 0);
    EXPECT_FALSE(s.store().kitchenPrintEnabled);
    // The category is back to having no station, so the assignment made before the throw was
    // undone together with the store fields.
    EXPECT_EQ(grillStation(s), std::nullopt);
}

TEST(KitchenSaveFlow, TheSearchFindsInactiveProductsToo)
{
    // Two names contain "orange", one of them inactive, and "tea" matches nothing. The expected p1
    // and p2 therefore fail both a search that skips inactive products and one that returns
    // everything.
    SettingsStore s("OWNER", "offline", [](AppDatabase& app) {
        for (const auto& [id, name, active] : { std::tuple { "p1", "orange juice", true },
                 std::tuple { "p2", "orange cake", false }, std::tuple { "p3", "tea", true } }) {
            ProductsCompanion product = ProductsCompanion::insert(QString::fromLatin1(id), QStringLiteral("s1"),
                settings_window::seededAt(), settings_window::seededAt());
            product.nameI18n = LocalizedText { { QStringLiteral("en"), QString::fromLatin1(name) } };
            product.nameSearch = QString::fromLatin1(name);
            product.isActive = active;
            insert(app.db(), app.products(), product);
        }
    });
    std::vector<QString> ids;
    for (const ProductRow& row : KitchenSaveFlow(settingsPorts(*s.container)).search(QStringLiteral("orange")))
        ids.push_back(row.id);
    // Sorted because the test fixes which products are found, not the order in which the search
    // returns them.
    std::sort(ids.begin(), ids.end());
    EXPECT_EQ(ids, (std::vector<QString> { QStringLiteral("p1"), QStringLiteral("p2") }));
}

// A large catalogue without its search index (a restored or copied file while the index is
// built again) is searched on a worker; the station's search still answers with its products.
TEST(KitchenSaveFlow, TheSearchFindsProductsOfALargeCatalogueWithoutItsSearchIndex)
{
    SettingsStore s("OWNER", "offline", [](AppDatabase& app) {
        // One transaction around the 20,000 inserts spares a commit for each row.
        app.db().transaction([&] {
            for (int i = 0; i < 20'000; ++i) {
                const QString id = QStringLiteral("p%1").arg(i);
                // Only i = 7 gets a name with "orange"; the others read "item 0", "item 1" and so
                // on, so the search must return "p7" alone.
                const QString name = i == 7 ? QStringLiteral("orange juice") : QStringLiteral("item %1").arg(i);
                ProductsCompanion product = ProductsCompanion::insert(
                    id, QStringLiteral("s1"), settings_window::seededAt(), settings_window::seededAt());
                product.nameI18n = LocalizedText { { QStringLiteral("en"), name } };
                product.nameSearch = name;
                insert(app.db(), app.products(), product);
            }
        });
        // Dropped after the inserts, so the whole catalogue is in place but the index cannot serve
        // the search.
        dropProductSearchIndex(app.db());
    });
    std::vector<QString> ids;
    for (const ProductRow& row : KitchenSaveFlow(settingsPorts(*s.container)).search(QStringLiteral("orange")))
        ids.push_back(row.id);
    EXPECT_EQ(ids, (std::vector<QString> { QStringLiteral("p7") }));
}

} // namespace
} // namespace kitchen_save_flow_test
} // namespace tarlex::store_settings
