/*
 * Checks which settings tiles a role and mode get to see, what the tiles say about the pages
 * behind them, and whether picked choices reach the stored preferences. The screen tests build a
 * HubWindow from a role, mode, locale and optional seed, show a screen in it, then find widgets by
 * object name, tap them and read back providers or labels. Stored values and rebuilt widgets
 * arrive through the event loop, so the tests call processEventsUntil for the value and settle for
 * the widgets before looking. HubSummaries needs no window and calls the text functions directly.
 */
#include "app_state/preferences/preferences.h"
#include "features/settings/hub_window.h"
#include "features/settings/view/hub/hub_summaries.h"
#include "features/settings/view/hub/language_screen.h"
#include "features/settings/view/hub/settings_screen.h"
#include "l10n/gen/app_localizations.h"
#include "services/account/account_state.h"
#include "services/sync/sync_status.h"
#include "services/update/update_state.h"
#include "ui/catalogue.h"
#include "ui/settings/choice_list.h"
#include "ui/settings/settings_group.h"

#include <QLabel>

#include <gtest/gtest.h>

#include <set>

namespace tarlex::settings_hub {
namespace settings_hub_screen_test {
namespace {

using hub_window::HubOptions;
using hub_window::HubWindow;

// Visibility is taken relative to the window, so a tile counts unless it or a parent below the
// window is hidden, whether or not the window itself is on screen. The result is a set, so the
// order of tiles plays no part in the comparisons.
std::set<QString> tilesShown(const HubWindow& w)
{
    std::set<QString> names;
    for (ui::SettingsTile* tile : w.window.findChildren<ui::SettingsTile*>())
        if (tile->isVisibleTo(&w.window))
            names.insert(tile->objectName());
    return names;
}

// A missing tile, a tile without a subtitle and a subtitle that is not a QLabel all give a null
// string. Compared with a non-empty expected text that fails the expectation instead of crashing
// the test.
QString subtitleOf(const HubWindow& w, const char* tile)
{
    auto* found = w.find<ui::SettingsTile>(QString::fromLatin1(tile));
    if (!found || !found->subtitleShown())
        return {};
    if (auto* label = qobject_cast<QLabel*>(found->subtitleShown()))
        return label->text();
    return {};
}

// The rows of the newest choice sheet, in order.
std::vector<ui::ChoiceRow*> choiceRows(const HubWindow& w)
{
    // Sheets opened earlier may still be children of the window, so the last list is taken. With
    // no sheet open the result is empty, and callers should check the size before they index into
    // it.
    const QList<ui::ChoiceList*> lists = w.window.findChildren<ui::ChoiceList*>();
    return lists.isEmpty() ? std::vector<ui::ChoiceRow*>() : lists.back()->rows();
}

TEST(SettingsScreen, EachRoleAndModeSeesExactlyItsTiles)
{
    const std::set<QString> ownerShop { "settings-features", "settings-start-guide", "settings-store", "settings-units",
        "settings-tax", "settings-payments", "settings-kitchen", "settings-currencies", "settings-printer",
        "settings-scanner", "settings-backup" };
    const std::set<QString> ownerDevice { "settings-language", "settings-theme", "settings-customer-display",
        "settings-labels", "settings-auto-lock", "settings-own-pin", "settings-about" };
    const std::set<QString> managerAll { "settings-units", "settings-currencies", "settings-printer",
        "settings-scanner", "settings-language", "settings-theme", "settings-customer-display", "settings-labels",
        "settings-own-pin", "settings-about" };
    const std::set<QString> cashierAll { "settings-currencies", "settings-scanner", "settings-language",
        "settings-theme", "settings-customer-display", "settings-own-pin", "settings-about" };
    // The base set comes in by value, so adding the cloud tiles leaves owner, managerAll and
    // cashierAll untouched for the other cases.
    const auto with = [](std::set<QString> base, std::initializer_list<const char*> more) {
        for (const char* name : more)
            base.insert(QString::fromLatin1(name));
        return base;
    };
    // The two owner sets share no name, so offline an owner has 11 + 7 = 18 tiles, and the three
    // cloud tiles make 21. A manager goes from 10 to 12 and a cashier from 7 to 9, because neither
    // gets the branch switch.
    std::set<QString> owner = ownerShop;
    owner.insert(ownerDevice.begin(), ownerDevice.end());
    const struct {
        const char* role;
        const char* mode;
        std::set<QString> tiles;
    } cases[] = {
        { "OWNER", "offline", owner },
        { "OWNER", "cloud", with(owner, { "settings-switch-branch", "settings-sync", "settings-account" }) },
        { "MANAGER", "offline", managerAll },
        // The branch route would let a manager through the sync screen, never the switch.
        { "MANAGER", "cloud", with(managerAll, { "settings-sync", "settings-account" }) },
        { "CASHIER", "offline", cashierAll },
        { "CASHIER", "cloud", with(cashierAll, { "settings-sync", "settings-account" }) },
    };
    for (const auto& c : cases) {
        // Names the role and mode in a failure message, since the six cases share the same
        // expectations.
        SCOPED_TRACE(std::string(c.role) + " " + c.mode);
        HubWindow w({ .role = c.role, .mode = c.mode });
        w.show(new SettingsScreen(*w.container, &w.router, &w.window));
        // Comparing whole sets catches a tile shown to the wrong role as well as one that is
        // missing. A new tile on the hub therefore has to be added to the tables above.
        EXPECT_EQ(tilesShown(w), c.tiles);
        EXPECT_NE(w.find(QStringLiteral("settings-group-shop")), nullptr);
        EXPECT_NE(w.find(QStringLiteral("settings-group-device")), nullptr);
        EXPECT_NE(w.find(QStringLiteral("settings-group-app")), nullptr);
        // The picture's name holds the role but not the mode, so only one mode is grabbed per role
        // to keep the names distinct. The Arabic pictures further down use cloud mode.
        if (std::string(c.mode) == "offline")
            w.grab(QStringLiteral("settings_hub_%1_en").arg(QString::fromLatin1(c.role).toLower()));
    }
    for (const char* role : { "OWNER", "MANAGER", "CASHIER" }) {
        HubWindow ar({ .role = role, .locale = "ar", .mode = "cloud" });
        ar.show(new SettingsScreen(*ar.container, &ar.router, &ar.window));
        ar.grab(QStringLiteral("settings_hub_%1_ar").arg(QString::fromLatin1(role).toLower()));
    }
}

TEST(SettingsScreen, WithoutASignedInMemberTheShopGroupIsGone)
{
    HubWindow w({ .role = "" });
    w.show(new SettingsScreen(*w.container, &w.router, &w.window));
    // Besides the shop group, the tiles tied to a member or store disappear, such as the own PIN
    // and the customer display. Only three tiles remain.
    EXPECT_EQ(w.find(QStringLiteral("settings-group-shop")), nullptr);
    EXPECT_EQ(tilesShown(w), (std::set<QString> { "settings-language", "settings-theme", "settings-about" }));
}

TEST(SettingsScreen, TilesSummariseWhatTheyOpen)
{
    // The seed edits the row of store s1 through the database, so the summaries below come from
    // stored values and not from anything handed to the screen.
    HubWindow w({ .role = "OWNER", .mode = "cloud", .seed = [](AppDatabase& app) {
                     StoresCompanion change;
                     change.customersEnabled = false;
                     change.expensesEnabled = false;
                     change.payrollEnabled = false;
                     change.kitchenPrintEnabled = true;
                     change.printStations
                         = std::vector<PrintStation> { { QStringLiteral("bar"), QStringLiteral("Bar") },
                               { QStringLiteral("grill"), QStringLiteral("Grill") } };
                     change.pickupEnabled = true;
                     change.creditSalesEnabled = true;
                     update(app.db(), app.stores(), change, QStringLiteral("\"id\" = ?"), { QStringLiteral("s1") });
                 } });
    // The three notifiers are set before the screen is created, so its first build already has the
    // account, sync and update states. The account address comes later on purpose, to exercise an
    // update of a screen that is already showing.
    w.container->notifier(accountAvailableProvider).set(true);
    SyncStatus status;
    status.enabled = true;
    status.online = true;
    // Online with nothing pending would otherwise read as synced; the rejected records take over
    // the line and their number appears in it.
    status.rejected = 3;
    w.container->notifier(syncStatusProvider).set(status);
    UpdateState offer;
    offer.phase = UpdatePhase::available;
    offer.version = QStringLiteral("2.4.0");
    w.container->notifier(updateStateProvider).set(offer);
    w.show(new SettingsScreen(*w.container, &w.router, &w.window));

    EXPECT_EQ(subtitleOf(w, "settings-features"), u"All features off");
    // Station names are joined with a comma, then a dot separates them from the ways of ordering:
    // Bar and Grill plus pickup give "Bar, Grill · Pickup".
    EXPECT_EQ(subtitleOf(w, "settings-kitchen"), u"Bar, Grill · Pickup");
    EXPECT_EQ(subtitleOf(w, "settings-payments"), u"On");
    EXPECT_EQ(subtitleOf(w, "settings-store"), u"Shop");
    EXPECT_EQ(subtitleOf(w, "settings-account"), u"Name, email, password");
    EXPECT_EQ(subtitleOf(w, "settings-language"), u"English");
    EXPECT_EQ(subtitleOf(w, "settings-theme"), u"Like the device");
    EXPECT_EQ(subtitleOf(w, "settings-customer-display"), u"Off");
    EXPECT_EQ(subtitleOf(w, "settings-labels"), u"TSPL · 40 × 30 mm") << "the label settings' own summary";
    EXPECT_EQ(subtitleOf(w, "settings-auto-lock"), u"After 10 minutes");
    // The seeded members sign in without a PIN.
    EXPECT_EQ(w.find<ui::SettingsTile>(QStringLiteral("settings-own-pin"))->titleLabel()->text(), u"Set my PIN");
    // A default MemberRow gets "You have no PIN on this device yet." in LinesFollowTheirSources. A
    // member who signs in without a PIN gets this other wording under the same title.
    EXPECT_EQ(subtitleOf(w, "settings-own-pin"), u"You sign in on this device without a PIN.");
    EXPECT_EQ(subtitleOf(w, "settings-sync"), u"3 records need your attention");
    // The tile keeps naming the running version while 2.4.0 is on offer; the offer shows only as
    // the badge.
    EXPECT_EQ(subtitleOf(w, "settings-about"), u"Version 2.3.0");
    EXPECT_NE(w.find(QStringLiteral("settings-update-badge")), nullptr);

    // The account's address replaces the hint once it is known.
    w.container->notifier(accountProvider)
        .set(AccountState { AccountInfo { .email = QStringLiteral("omar@example.com") } });
    w.settle();
    EXPECT_EQ(subtitleOf(w, "settings-account"), u"omar@example.com");

    w.find<ui::SettingsTile>(QStringLiteral("settings-tax"))->tap();
    // The location is read straight after the tap, without settling, so the route has to change
    // within the tap itself.
    EXPECT_EQ(w.router.currentLocation().path(), u"/settings/tax");
}

TEST(SettingsScreen, ThemeAndLockChoicesAreStored)
{
    HubWindow w({ .role = "OWNER" });
    w.show(new SettingsScreen(*w.container, &w.router, &w.window));

    w.find<ui::SettingsTile>(QStringLiteral("settings-theme"))->tap();
    w.settle();
    std::vector<ui::ChoiceRow*> rows = choiceRows(w);
    ASSERT_EQ(rows.size(), 3U);
    // Nothing has been stored yet, so the first row, following the device, is selected. The third
    // row is the dark theme.
    EXPECT_TRUE(rows[0]->selected());
    rows[2]->tap();
    w.settle();
    // The preference is read back through its provider, which may not hold a value at once.
    // hasValue is tested first so that value is read only when there is one.
    ASSERT_TRUE(test::processEventsUntil([&] {
        const auto mode = w.container->read(app_state::themeModePreferenceProvider);
        return mode.hasValue() && mode.value() == app_state::ThemeMode::dark;
    }));
    w.settle();
    EXPECT_EQ(subtitleOf(w, "settings-theme"), u"Dark");

    // 15 is set through the preferences because the sheet does not offer it by itself: the
    // standard choices are 0, 5, 10 and 30. The sheet opened next must add the current value as a
    // fifth row.
    ASSERT_TRUE(w.container->read(app_state::preferencesProvider)->setAutoLockMinutes(15));
    ASSERT_TRUE(test::processEventsUntil([&] {
        const auto minutes = w.container->read(app_state::autoLockMinutesProvider);
        return minutes.hasValue() && minutes.value() == 15;
    }));
    w.settle();
    w.find<ui::SettingsTile>(QStringLiteral("settings-auto-lock"))->tap();
    w.settle();
    // The rows are fetched again because the earlier pointers belong to the theme sheet.
    rows = choiceRows(w);
    std::vector<QString> labels;
    for (ui::ChoiceRow* row : rows)
        labels.push_back(row->label());
    EXPECT_EQ(labels,
        (std::vector<QString> {
            "Never", "After 5 minutes", "After 10 minutes", "After 15 minutes", "After 30 minutes" }));
    // The added value is sorted in, so 15 sits at index 3, between 10 and 30.
    EXPECT_TRUE(rows[3]->selected());
    w.grab(QStringLiteral("settings_hub_lock_sheet_en"));
    // The first row stands for 0 minutes, which is stored as a real value and shown as "Never".
    rows[0]->tap();
    ASSERT_TRUE(test::processEventsUntil([&] {
        const auto minutes = w.container->read(app_state::autoLockMinutesProvider);
        return minutes.hasValue() && minutes.value() == 0;
    }));
    w.settle();
    EXPECT_EQ(subtitleOf(w, "settings-auto-lock"), u"Never");
}

TEST(HubSummaries, LinesFollowTheirSources)
{
    const AppLocalizations en = lookupAppLocalizations(AppLocale(QStringLiteral("en")));
    const AppLocalizations ar = lookupAppLocalizations(AppLocale(QStringLiteral("ar")));
    // A default StoreFeatures has its features on, so switching payroll off leaves exactly the
    // other two in the line.
    StoreFeatures features;
    features.payrollEnabled = false;
    EXPECT_EQ(featuresSummary(en, features), u"Customers and debts · Expenses");

    StoreRow store {};
    store.kitchenPrintEnabled = true;
    store.deliveryEnabled = true;
    // Printing is on but there are no stations yet, so the line holds the ordering way alone, with
    // no leading separator.
    EXPECT_EQ(kitchenSummary(en, store), u"Delivery");
    store.printStations
        = { { QStringLiteral("a"), QStringLiteral("Bar") }, { QStringLiteral("b"), QStringLiteral("Grill") } };
    // The Arabic line joins stations with the Arabic comma, U+060C. Only the start is compared,
    // because the rest is translated text.
    EXPECT_TRUE(kitchenSummary(ar, store).startsWith(QStringLiteral("Bar\u060C Grill · ")));
    store = StoreRow {};
    // With nothing switched on there is nothing to list, and the tile falls back to its hint.
    EXPECT_EQ(kitchenSummary(en, store), en.kitchenTileHint());

    // The current value is merged in order and never doubled: 0 is already a choice and leaves
    // four entries, while 15 makes five.
    EXPECT_EQ(lockChoices(0), (std::vector<int> { 0, 5, 10, 30 }));
    EXPECT_EQ(lockChoices(15), (std::vector<int> { 0, 5, 10, 15, 30 }));
    // Negative minutes read like 0, and a single minute takes the singular form.
    EXPECT_EQ(lockLabel(en, -3), u"Never");
    EXPECT_EQ(lockLabel(en, 1), u"After 1 minute");

    // Each row adds one condition that changes the line: a running cycle replaces "All synced",
    // waiting changes raise a warning, and a status that is enabled but not online reads as
    // offline.
    const struct {
        SyncStatus status;
        SyncLine line;
    } lines[] = {
        { { .enabled = true, .online = true }, { "All synced", std::nullopt } },
        { { .enabled = true, .online = true, .syncing = true }, { "Syncing…", std::nullopt } },
        { { .enabled = true, .online = true, .pending = 2 }, { "2 changes waiting to sync", ui::StatusTone::warn } },
        { { .enabled = true }, { "Offline", ui::StatusTone::pending } },
        // A revoked device needs attention even while a cycle runs.
        { { .enabled = true, .online = true, .syncing = true, .deviceRevoked = true },
            { "Syncing needs your attention", ui::StatusTone::warn } },
    };
    for (const auto& c : lines)
        EXPECT_EQ(syncLineOf(en, c.status), c.line) << c.line.text.toStdString();
    // Having no status at all reads the same as being offline.
    EXPECT_EQ(syncLineOf(en, std::nullopt).text, u"Offline");

    MemberRow member {};
    // Without a member row the title assumes a PIN exists; only a row that has no hash asks to set
    // one.
    EXPECT_EQ(ownPinTexts(en, std::nullopt).title, u"Change my PIN");
    EXPECT_EQ(ownPinTexts(en, member), (OwnPinTexts { "Set my PIN", "You have no PIN on this device yet." }));
    member.pinHash = QStringLiteral("$argon2id$v=19$...");
    EXPECT_EQ(ownPinTexts(en, member).title, u"Change my PIN");
}

TEST(LanguageScreen, RowsKeepTheirOrderAndTheChoiceIsStored)
{
    HubWindow w({ .role = "CASHIER" });
    w.show(new LanguageScreen(*w.container, &w.window));
    const QList<LanguageRow*> rows = w.window.findChildren<LanguageRow*>();
    ASSERT_EQ(rows.size(), 5);
    // findChildren returns the rows in child order, so this list reflects the order in which the
    // page lays them out.
    QStringList order;
    for (LanguageRow* row : rows)
        order << row->objectName();
    EXPECT_EQ(order,
        (QStringList {
            "language-row-ar", "language-row-ckb", "language-row-kmr", "language-row-en", "language-row-de" }));
    auto* english = w.find<LanguageRow>(QStringLiteral("language-row-en"));
    EXPECT_TRUE(english->selected());
    // The row of the language in use has no second label, since the translated name would repeat
    // the native one. Other rows show both, as Arabic does below.
    EXPECT_EQ(english->label(), nullptr);
    auto* arabic = w.find<LanguageRow>(QStringLiteral("language-row-ar"));
    EXPECT_FALSE(arabic->selected());
    // The native name keeps its own direction even while the window runs left to right.
    EXPECT_EQ(arabic->nativeLabel()->layoutDirection(), Qt::RightToLeft);
    ASSERT_NE(arabic->label(), nullptr);
    EXPECT_EQ(arabic->label()->text(), u"Arabic");
    w.grab(QStringLiteral("settings_language_en"));

    arabic->tap();
    ASSERT_TRUE(test::processEventsUntil([&] {
        const auto locale = w.container->read(app_state::localePreferenceProvider);
        return locale.hasValue() && locale.value() == u"ar";
    }));
    // As the application's root does on a new preference: the whole window turns Arabic.
    w.scope->setCatalogue(lookupAppLocalizations(AppLocale(QStringLiteral("ar"))));
    w.window.setLayoutDirection(Qt::RightToLeft);
    w.settle();
    // Hidden rows are left out of the count, so one selected row means exactly one visible mark
    // after the switch.
    int selected = 0;
    for (LanguageRow* row : w.window.findChildren<LanguageRow*>())
        if (row->isVisibleTo(&w.window) && row->selected())
            ++selected;
    EXPECT_EQ(selected, 1);
    EXPECT_TRUE(w.find<LanguageRow>(QStringLiteral("language-row-ar"))->selected());
    // The roles have swapped: Arabic is now the interface language, so its row drops the
    // translated label. The row is looked up again rather than through the earlier pointer, which
    // the rebuild may have replaced.
    EXPECT_EQ(w.find<LanguageRow>(QStringLiteral("language-row-ar"))->label(), nullptr);
    w.grab(QStringLiteral("settings_language_ar"));
}

} // namespace
} // namespace settings_hub_screen_test
} // namespace tarlex::settings_hub
