/*
 * Checks how store saves and business type changes write to the database and when they ask for a
 * sync. Each test opens a seeded store in a chosen role and mode, builds a flow over its ports and
 * compares the answer, the nudge count and the stored row. A nudge is expected only after a
 * successful change in cloud mode, and not when the caller asked to leave it for later. Refused or
 * blocked changes must leave the row as it was.
 */
#include "data/cloud/device_api.h"
#include "features/settings/flow/store/business_type_flow.h"
#include "features/settings/flow/store/store_save_flow.h"
#include "features/settings/settings_store.h"
#include "services/sync/sync_wiring.h"

#include <gtest/gtest.h>

namespace tarlex::store_settings {
namespace store_save_flow_test {
namespace {

using settings_window::SettingsStore;

// The program's ports with the sync nudges counted.
SettingsPorts countedPorts(SettingsStore& s, int& nudges)
{
    // The returned ports keep a reference to the caller's counter, so the counter must live as
    // long as the ports and any flow built from them.
    SettingsPorts ports = settingsPorts(*s.container);
    ports.nudgeSync = [&nudges] { ++nudges; };
    return ports;
}

TEST(StoreSaveFlow, WritesWhatDiffersAndAsksForOneSyncInCloudMode)
{
    // One row gives the input and the three expected results. For example, "cloud, left to the
    // caller" expects changed to be true with 0 nudges: the write happens, but SyncNudge::later
    // leaves the sync to whoever called.
    struct Case {
        const char* name;
        const char* mode;
        const char* phone; // typed into the form; the store has none
        SyncNudge nudge;
        bool changed;
        int nudges;
    };
    const std::vector<Case> cases {
        { "offline, a new phone", "offline", "0750 123 4567", SyncNudge::now, true, 0 },
        { "cloud, a new phone", "cloud", "0750 123 4567", SyncNudge::now, true, 1 },
        { "cloud, left to the caller", "cloud", "0750 123 4567", SyncNudge::later, true, 0 },
        { "cloud, nothing new", "cloud", nullptr, SyncNudge::now, false, 0 },
    };
    // A new store is opened for each case, so a phone written by one case cannot make the next one
    // look unchanged.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SettingsStore s("OWNER", c.mode);
        int nudges = 0;
        const StoreSaveFlow flow(countedPorts(s, nudges));
        // The row as it was before the save serves both as the base the patch is compared with and
        // as the source of the unchanged fields.
        const StoreRow before = s.store();
        StoresCompanion patch;
        // The form sends every field; only the phone may differ from the row on screen.
        patch.name = before.name;
        patch.businessTypeKey = before.businessTypeKey;
        // Without a typed phone the field stays unset in the patch, and since name and type equal
        // the row, the save must answer false.
        if (c.phone)
            patch.phone = std::optional<QString>(QString::fromLatin1(c.phone));
        EXPECT_EQ(flow.save(patch, before, c.nudge), c.changed);
        EXPECT_EQ(nudges, c.nudges);
        // Reads the row again after the save: it holds the phone exactly as typed, spaces
        // included, or the earlier value when none was given.
        EXPECT_EQ(s.store().phone, c.phone ? std::optional<QString>(QString::fromLatin1(c.phone)) : before.phone);
    }
}

TEST(StoreSaveFlow, ARefusedWriteReachesTheCallerAndAsksForNoSync)
{
    SettingsStore s("CASHIER", "cloud");
    int nudges = 0;
    const StoreSaveFlow flow(countedPorts(s, nudges));
    StoresCompanion patch;
    patch.name = QStringLiteral("Other name");
    // Called with the patch alone, so the defaults for the base row and the nudge apply. The
    // refusal must come out as an exception; its type is left open here.
    EXPECT_ANY_THROW(flow.save(patch));
    EXPECT_EQ(nudges, 0);
    EXPECT_EQ(s.store().name, QStringLiteral("Shop"));
}

// The ports hold the branch switch's cloud steps too: a plain save in a cloud shop, its sync
// nudge included, still makes no cloud client and no sync service.
TEST(StoreSaveFlow, ASaveInACloudShopMakesNoCloudClient)
{
    // Uses the unreplaced ports, because a counting lambda in place of nudgeSync would hide
    // whether the real nudge creates a service.
    SettingsStore s("OWNER", "cloud");
    const StoreRow before = s.store();
    StoresCompanion patch;
    patch.name = before.name;
    patch.businessTypeKey = before.businessTypeKey;
    patch.phone = std::optional<QString>(QStringLiteral("0750 123 4567"));
    EXPECT_TRUE(StoreSaveFlow(settingsPorts(*s.container)).save(patch, before, SyncNudge::now));
    // A business type change takes the same real nudge path, so it is checked here along with the
    // plain save.
    EXPECT_EQ(BusinessTypeFlow(settingsPorts(*s.container))
                  .change(QStringLiteral("SUPERMARKET"), false, QStringLiteral("en")),
        BusinessTypeChange::changedCloud);
    // exists() asks whether the provider has been created; reading the provider instead could
    // create the very object the test expects to be absent.
    EXPECT_FALSE(s.container->exists(deviceApiProvider));
    EXPECT_FALSE(s.container->exists(cloudSyncServiceProvider));
}

TEST(BusinessTypeFlow, AChangeAsksForASyncInCloudModeOnly)
{
    for (const char* mode : { "offline", "cloud" }) {
        SCOPED_TRACE(mode);
        SettingsStore s("OWNER", mode);
        int nudges = 0;
        const BusinessTypeFlow flow(countedPorts(s, nudges));
        const bool cloud = QByteArray(mode) == "cloud";
        // The return value tells the modes apart as well: changedCloud in a cloud store, plain
        // changed offline.
        EXPECT_EQ(flow.change(QStringLiteral("SUPERMARKET"), false, QStringLiteral("en")),
            cloud ? BusinessTypeChange::changedCloud : BusinessTypeChange::changed);
        EXPECT_EQ(nudges, cloud ? 1 : 0);
        EXPECT_EQ(s.store().businessTypeKey, QStringLiteral("SUPERMARKET"));
    }
}

TEST(BusinessTypeFlow, AnOpenTableBillBlocksTheChangeWithNothingWritten)
{
    // Gives the store one order that has both a table and the payment status "open", which is what
    // facts() is expected to count as an open table bill.
    SettingsStore s("OWNER", "cloud", [](AppDatabase& app) {
        OrdersCompanion order = OrdersCompanion::insert(QStringLiteral("o1"), QStringLiteral("s1"),
            QStringLiteral("T-1"), QStringLiteral("m-owner"), QStringLiteral("IQD"), settings_window::seededAt(),
            settings_window::seededAt());
        order.tableId = std::optional<QString>(QStringLiteral("table-1"));
        order.paymentStatusKey = QStringLiteral("open");
        insert(app.db(), app.orders(), order);
    });
    int nudges = 0;
    const BusinessTypeFlow flow(countedPorts(s, nudges));
    EXPECT_EQ(flow.facts().openTableBills, 1);
    // The second argument is true here, unlike in the other tests, and the open bill still blocks
    // the change.
    EXPECT_EQ(flow.change(QStringLiteral("SUPERMARKET"), true, QStringLiteral("en")), BusinessTypeChange::blocked);
    EXPECT_EQ(nudges, 0);
    // RESTAURANT is the type the seeded store starts with, so the refused SUPERMARKET was not
    // written.
    EXPECT_EQ(s.store().businessTypeKey, QStringLiteral("RESTAURANT"));
}

} // namespace
} // namespace store_save_flow_test
} // namespace tarlex::store_settings
