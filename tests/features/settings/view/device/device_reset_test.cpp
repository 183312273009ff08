/*
 * Covers the device section of the settings and the reset that wipes this device, for several
 * roles and modes. The reset tests share one path: seed a shop, open the sheet from the reset
 * zone, solve the sum and, in cloud mode, tick the acceptance box, then confirm and wait for the
 * welcome route. Only after that route appears do they read the database, since the wipe runs
 * through the event loop. The remaining tests check which rows each role sees and call the note
 * and ordering functions directly.
 */
#include "app_state/session/app_session.h"
#include "core/security/confirm_challenge.h"
#include "data/repositories/device_wipe.h"
#include "features/settings/flow/device/device_reset.h"
#include "features/settings/hub_window.h"
#include "features/settings/state/device/device_rules.h"
#include "features/settings/view/device/device_section.h"
#include "features/settings/view/device/reset_zone.h"
#include "features/settings/view/hub/settings_screen.h"
#include "l10n/gen/app_localizations.h"
#include "platform/files/backup_file_actions.h"
#include "platform/scanner/scanner_settings.h"
#include "support/fake_backup_file_actions.h"
#include "ui/controls/app_button.h"
#include "ui/controls/confirm_challenge.h"
#include "ui/settings/info_row.h"
#include "ui/staff/staff_widgets.h"

#include <QCheckBox>
#include <QLineEdit>

#include <gtest/gtest.h>

namespace tarlex::settings_device {
namespace device_reset_test {
namespace {

using settings_hub::hub_window::HubOptions;
using settings_hub::hub_window::HubWindow;

QDateTime at()
{
    return settings_hub::hub_window::seededAt();
}

// Stores values on both sides of the reset rule. The language, theme, install id, server address
// and invoice number must survive, while the device code must go. The product gives the wipe a
// table row to remove.
void seedShop(AppDatabase& app)
{
    KvRepository kv(app);
    for (const auto& [key, value] : { std::pair { "locale", "en" }, std::pair { "themeMode", "dark" },
             std::pair { "installId", "inst-7f3a" }, std::pair { "serverUrl", "https://cloud.example" },
             std::pair { "invoiceSeq", "417" }, std::pair { "deviceCode", "K7" }, std::pair { "pos.openCart", "{}" } })
        kv.write(QString::fromLatin1(key), QString::fromLatin1(value));
    ProductsCompanion product = ProductsCompanion::insert(QStringLiteral("p1"), QStringLiteral("s1"), at(), at());
    insert(app.db(), app.products(), product);
}

// Without a reason the row counts as a change still waiting to be sent; with one it counts as
// rejected. The reset sheet reports the two groups separately.
void addOutbox(AppDatabase& app, const char* kind, const char* id, std::optional<QString> rejected = {})
{
    OutboxCompanion row = OutboxCompanion::insert(QString::fromLatin1(kind), QString::fromLatin1(id), at());
    row.rejectedReason = std::move(rejected);
    insert(app.db(), app.outbox(), row);
}

// Types the sum of the two numbers the challenge shows, for example 11 for 4 and 7. A failed
// ASSERT here leaves only this helper, so the calling test goes on and has to check allowed()
// itself.
void solve(ui::ConfirmChallenge* challenge)
{
    ASSERT_NE(challenge, nullptr);
    const auto [a, b] = challenge->task();
    QTest::keyClicks(challenge->input(), QString::number(a + b));
}

// The table name is joined into the SQL text, so pass only fixed names. COUNT(*) gives one row
// even for an empty table, which is why front() needs no check.
int64_t count(AppDatabase& app, const char* table)
{
    return std::get<int64_t>(
        app.db().select(QStringLiteral("SELECT COUNT(*) FROM ") + QString::fromLatin1(table)).front().values().front());
}

struct ResetFixture {
    // Must stay declared before the window. Members are initialised in declaration order, and the
    // window's options already use this pointer.
    std::shared_ptr<test::FakeBackupFileActions> actions = std::make_shared<test::FakeBackupFileActions>();
    HubWindow w;

    ResetFixture(const char* role, const char* mode, const char* locale = "en",
        std::function<void(AppDatabase&)> seed = seedShop)
        : w(HubOptions {
            .role = role, .locale = locale, .mode = mode, .seed = std::move(seed), .overrides = overrides(actions) })
    {
    }
    // Static because it runs while the fixture is still being built; it depends only on its
    // argument.
    static std::vector<state::Override> overrides(const std::shared_ptr<test::FakeBackupFileActions>& actions)
    {
        std::vector<state::Override> list;
        // The provider gets the same object under its base type, so saves made by the program
        // appear in the fixture's own pointer.
        list.push_back(backupFileActionsProvider.overrideWithValue(std::shared_ptr<BackupFileActions>(actions)));
        return list;
    }
    // Returns null when the zone or the sheet is missing, so callers assert on the result. EXPECT
    // is used with an explicit return because ASSERT works only in functions returning void.
    ResetSheetBody* openSheet()
    {
        w.show(new settings_hub::SettingsScreen(*w.container, &w.router, &w.window));
        auto* zone = w.find<ResetZone>(QStringLiteral("reset-zone"));
        EXPECT_NE(zone, nullptr);
        if (!zone)
            return nullptr;
        zone->start();
        w.settle();
        return w.find<ResetSheetBody>(QStringLiteral("reset-sheet"));
    }
    ui::AppButton* confirm() const { return w.find<ui::AppButton>(QStringLiteral("reset-confirm")); }
};

TEST(DeviceReset, OfflineResetOffersABackupFileThenKeepsOnlyTheDeviceKeys)
{
    ResetFixture f("OWNER", "offline");
    ResetSheetBody* sheet = f.openSheet();
    ASSERT_NE(sheet, nullptr);
    // Offline there is no server to send changes to, so the loss block stays away and a backup
    // file is offered instead.
    EXPECT_EQ(f.w.find(QStringLiteral("reset-loss")), nullptr);
    EXPECT_FALSE(f.confirm()->isEnabled() && sheet->allowed());
    f.w.grab(QStringLiteral("settings_reset_sheet_offline_en"));

    // The only copy of the shop can be saved first, through the program's backup flow.
    QTest::mouseClick(f.w.find<ui::AppButton>(QStringLiteral("reset-save-backup")), Qt::LeftButton);
    // The backup finishes through the event loop, so the test waits up to 30 seconds for the fake
    // to record a save. This also makes front() below valid.
    ASSERT_TRUE(test::processEventsUntil([&] { return !f.actions->saves.empty(); }, 30000));
    EXPECT_TRUE(f.actions->saves.front().suggestedName.startsWith(QStringLiteral("tarlex-")));
    f.w.settle();

    solve(f.w.find<ui::ConfirmChallenge>(QStringLiteral("reset-challenge")));
    f.w.settle();
    ASSERT_TRUE(sheet->allowed());
    QTest::mouseClick(f.confirm(), Qt::LeftButton);
    // The route change is the signal that the reset is done. Reading the tables right after the
    // click could still find the old rows.
    ASSERT_TRUE(test::processEventsUntil([&] { return f.w.router.currentLocation().path() == u"/welcome"; }, 30000));

    AppDatabase& app = f.w.app();
    EXPECT_EQ(count(app, "products"), 0);
    EXPECT_EQ(count(app, "stores"), 0);
    KvRepository& kv = f.w.kv();
    EXPECT_EQ(kv.read(QStringLiteral("locale")), std::optional<QString>(QStringLiteral("en")));
    EXPECT_EQ(kv.read(QStringLiteral("themeMode")), std::optional<QString>(QStringLiteral("dark")));
    EXPECT_EQ(kv.read(QStringLiteral("installId")), std::optional<QString>(QStringLiteral("inst-7f3a")));
    EXPECT_EQ(kv.read(QStringLiteral("serverUrl")), std::optional<QString>(QStringLiteral("https://cloud.example")));
    // The invoice number has to carry on from 417 after a reset, unlike the device code, which is
    // cleared.
    EXPECT_EQ(kv.read(QStringLiteral("invoiceSeq")), std::optional<QString>(QStringLiteral("417")));
    EXPECT_EQ(kv.read(QStringLiteral("deviceCode")), std::nullopt);
    EXPECT_EQ(kv.read(QStringLiteral("appMode")), std::nullopt);
    // The session is read after the reset and must have neither a configuration nor a user.
    const app_state::AppSession session = f.w.container->read(app_state::sessionProvider);
    EXPECT_FALSE(session.isConfigured());
    EXPECT_FALSE(session.user.has_value());
}

TEST(DeviceReset, CloudResetShowsWhatIsLostAndWaitsForTheTick)
{
    ResetFixture f("OWNER", "cloud", "en", [](AppDatabase& app) {
        seedShop(app);
        // Three waiting changes and six rejected ones give nine rows in all, so the sheet's two
        // counts can be told apart.
        for (const char* id : { "o1", "o2", "o3" })
            addOutbox(app, "orders", id);
        const char* rejected[][2] = { { "products", "p1" }, { "customers", "c1" }, { "orders", "o9" },
            { "voids", "v1" }, { "customerLedgerEntries", "l1" }, { "orders", "o8" } };
        for (const auto& [kind, id] : rejected)
            addOutbox(app, kind, id, QStringLiteral("invalid"));
    });
    ResetSheetBody* sheet = f.openSheet();
    ASSERT_NE(sheet, nullptr);
    // The rejected list arrives after the sheet has opened, so wait for its label before reading
    // any text.
    ASSERT_TRUE(test::processEventsUntil([&] { return f.w.find(QStringLiteral("reset-rejected")) != nullptr; }));
    f.w.settle();
    EXPECT_EQ(f.w.find<QLabel>(QStringLiteral("reset-pending"))->text(), u"3 changes have not reached the server yet.");
    EXPECT_TRUE(f.w.find<QLabel>(QStringLiteral("reset-rejected"))->text().startsWith(u"6 rejected records are"));
    std::vector<QString> items;
    // Hidden labels are skipped, so only lines the user would see are counted. Six rejected
    // records give four lines, and the remaining two are summed up as "and 2 more".
    for (QLabel* item : f.w.window.findChildren<QLabel*>(QStringLiteral("reset-rejected-item")))
        if (item->isVisibleTo(&f.w.window))
            items.push_back(item->text());
    ASSERT_EQ(items.size(), 4U);
    EXPECT_EQ(f.w.find<QLabel>(QStringLiteral("reset-rejected-more"))->text(), u"and 2 more");
    EXPECT_NE(f.w.find(QStringLiteral("reset-sync-now")), nullptr);
    EXPECT_EQ(f.w.find(QStringLiteral("reset-save-backup")), nullptr);

    solve(f.w.find<ui::ConfirmChallenge>(QStringLiteral("reset-challenge")));
    f.w.settle();
    // In cloud mode the solved sum alone is not enough while changes would be lost; the tick is
    // the second condition.
    EXPECT_FALSE(sheet->allowed());
    f.w.grab(QStringLiteral("settings_reset_sheet_cloud_en"));
    f.w.find<QCheckBox>(QStringLiteral("reset-accept"))->setChecked(true);
    f.w.settle();
    ASSERT_TRUE(sheet->allowed());
    QTest::mouseClick(f.confirm(), Qt::LeftButton);
    ASSERT_TRUE(test::processEventsUntil([&] { return f.w.router.currentLocation().path() == u"/welcome"; }, 30000));
    // Waiting and rejected rows both go with the wipe, while the invoice number survives as it
    // does offline.
    EXPECT_EQ(count(f.w.app(), "outbox"), 0);
    EXPECT_EQ(f.w.kv().read(QStringLiteral("invoiceSeq")), std::optional<QString>(QStringLiteral("417")));
}

TEST(DeviceReset, ArabicSheetGrab)
{
    ResetFixture f("OWNER", "offline", "ar");
    ASSERT_NE(f.openSheet(), nullptr);
    f.w.grab(QStringLiteral("settings_reset_sheet_offline_ar"));
}

TEST(DeviceReset, WhoMayResetByMode)
{
    // The mode matters as much as the role: a manager may reset in cloud mode but not offline, and
    // a cashier only in the demo.
    const struct {
        const char* role;
        const char* mode;
        bool zone;
    } cases[] = {
        { "OWNER", "offline", true },
        { "MANAGER", "offline", false },
        { "MANAGER", "cloud", true },
        { "CASHIER", "cloud", false },
        { "CASHIER", "demo", true },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.role) + " " + c.mode);
        // Each case gets its own window, so no widget from an earlier role can satisfy the lookup.
        HubWindow w({ .role = c.role, .mode = c.mode });
        w.show(new DeviceSection(*w.container, &w.router, &w.window));
        EXPECT_EQ(w.find(QStringLiteral("reset-zone")) != nullptr, c.zone);
    }
    HubWindow demo({ .role = "CASHIER", .mode = "demo" });
    demo.show(new DeviceSection(*demo.container, &demo.router, &demo.window));
    EXPECT_EQ(demo.find<ui::AppButton>(QStringLiteral("reset-start"))->text(), u"Leave the demo");
}

// The list is ordered by kind, not by arrival: products came first and ends last, behind orders,
// ledger entries and voids. Only kinds are compared, so the order between the two orders is left
// open.
TEST(DeviceReset, RejectedRecordsListOrdersFirst)
{
    std::vector<SyncIssue> issues;
    for (const char* kind : { "products", "voids", "orders", "customerLedgerEntries", "orders" })
        issues.push_back({ .kind = QString::fromLatin1(kind), .reason = QStringLiteral("invalid") });
    std::vector<QString> kinds;
    for (const SyncIssue& issue : resetRejectedOrder(issues))
        kinds.push_back(issue.kind);
    EXPECT_EQ(kinds, (std::vector<QString> { "orders", "orders", "customerLedgerEntries", "voids", "products" }));
}

TEST(DeviceSection, RowsFollowRoleAndMode)
{
    HubWindow owner({ .role = "OWNER", .mode = "offline", .seed = seedShop });
    owner.show(new DeviceSection(*owner.container, &owner.router, &owner.window));
    EXPECT_NE(owner.find(QStringLiteral("add-sound-switch")), nullptr);
    EXPECT_EQ(owner.find(QStringLiteral("autostart-switch")), nullptr);
    EXPECT_EQ(owner.find(QStringLiteral("costs-row")), nullptr);
    EXPECT_EQ(owner.find<ui::InfoRow>(QStringLiteral("device-mode"))->value(), u"Offline — data only on this device");
    EXPECT_EQ(owner.find<ui::InfoRow>(QStringLiteral("device-code"))->value(), u"K7");
    EXPECT_EQ(owner.find<ui::InfoRow>(QStringLiteral("device-install-id"))->value(), u"inst-7f3a");

    // The switch saves the scanner settings with only the sound changed.
    ASSERT_TRUE(owner.container->read(scanner::addSoundOnProvider));
    QTest::mouseClick(owner.find<QWidget>(QStringLiteral("add-sound-switch")), Qt::LeftButton);
    // The provider changes only once events are processed, so the test polls it instead of reading
    // it right after the click.
    ASSERT_TRUE(test::processEventsUntil([&] { return !owner.container->read(scanner::addSoundOnProvider); }));

    HubWindow cloud({ .role = "OWNER", .mode = "cloud" });
    cloud.show(new DeviceSection(*cloud.container, &cloud.router, &cloud.window));
    EXPECT_NE(cloud.find(QStringLiteral("costs-row")), nullptr);
    EXPECT_EQ(cloud.find<ui::InfoRow>(QStringLiteral("device-mode"))->value(), u"Cloud — syncs with the server");
    // Switching purchase prices off asks first; cancelling changes nothing and shows no note.
    auto* section = cloud.find<DeviceSection>(QStringLiteral("device-section"));
    // The confirmation appears only after events have run, so settle() has to come before the
    // cancel button is looked up. Cancelling must also clear the busy state.
    section->setCostsOnDevice(false);
    cloud.settle();
    auto* cancel = cloud.find<QWidget>(QStringLiteral("confirm-cancel"));
    ASSERT_NE(cancel, nullptr);
    QTest::mouseClick(cancel, Qt::LeftButton);
    cloud.settle();
    EXPECT_FALSE(section->costsBusy());
    EXPECT_EQ(cloud.find(QStringLiteral("costs-note")), nullptr);

    HubWindow manager({ .role = "MANAGER", .mode = "cloud" });
    manager.show(new DeviceSection(*manager.container, &manager.router, &manager.window));
    // The costs row needs both conditions: an owner offline does not see it, and neither does a
    // manager in cloud mode.
    EXPECT_EQ(manager.find(QStringLiteral("costs-row")), nullptr);
}

TEST(DeviceSection, NotesSayWhatHappened)
{
    const AppLocalizations en = lookupAppLocalizations(AppLocale(QStringLiteral("en")));
    using autostart::AutostartIssue;
    using autostart::AutostartStatus;
    // An issue reported by the system gets the Windows text. Without an issue, macOS still shows a
    // note that autostart is active, while Linux shows none.
    EXPECT_EQ(autostartNote(en, { true, true, AutostartIssue::disabledInSystem }, DevicePlatform::windows),
        std::optional<QString>(en.autostartDisabledWindows()));
    EXPECT_EQ(autostartNote(en, { true, true, std::nullopt }, DevicePlatform::macos),
        std::optional<QString>(en.autostartActiveMac()));
    EXPECT_EQ(autostartNote(en, { true, true, std::nullopt }, DevicePlatform::linux), std::nullopt);
    // With the second flag false there is nothing to explain, even on Windows.
    EXPECT_EQ(autostartNote(en, { true, false, std::nullopt }, DevicePlatform::windows), std::nullopt);

    EXPECT_EQ(costsNote(en, DeviceProfileChange::offline, true), std::optional<QString>(en.settingsCostsOffline()));
    EXPECT_EQ(
        costsNote(en, DeviceProfileChange::notAllowed, true), std::optional<QString>(en.settingsCostsNotAllowed()));
    // With no result to report, the flag decides: false gives the same text as an offline result,
    // true gives no note.
    EXPECT_EQ(costsNote(en, std::nullopt, false), std::optional<QString>(en.settingsCostsOffline()));
    EXPECT_EQ(costsNote(en, std::nullopt, true), std::nullopt);
}

} // namespace
} // namespace device_reset_test
} // namespace tarlex::settings_device
