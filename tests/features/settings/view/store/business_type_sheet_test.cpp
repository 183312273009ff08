/*
 * Opens the store settings screen, picks another business type in its sheet and checks what the
 * sheet blocks, warns about, lists and finally writes. Each test puts the deciding facts into the
 * database first: open table bills, unsent table records, stock lots or categories. The sheet
 * reads these facts when it opens, and the confirm click checks for open bills again. A blocked
 * change leaves the confirm button disabled and the stored type as it was. A successful one closes
 * the sheet, and the screen behind it follows the new type.
 */
#include "features/settings/face/business_type_grid.h"
#include "features/settings/settings_window.h"
#include "features/settings/view/store/business_type_sheet.h"
#include "features/settings/view/store/store_settings_frame.h"
#include "features/settings/view/store/store_settings_screen.h"
#include "ui/controls/app_button.h"
#include "ui/controls/setting_switch_row.h"

#include <QLabel>

#include <gtest/gtest.h>

namespace tarlex::store_settings {
namespace business_type_sheet_test {
namespace {

using settings_window::SettingsWindow;

void setType(AppDatabase& app, const char* type)
{
    StoresCompanion change;
    change.businessTypeKey = QString::fromLatin1(type);
    update(app.db(), app.stores(), change, QStringLiteral("\"id\" = ?"), { QStringLiteral("s1") });
}

// Inserts an unpaid bill that belongs to a table. The table id and the open status are what make
// the sheet count it; once the status is paid, the same order no longer blocks the change.
void openTableBill(AppDatabase& app, const char* id)
{
    OrdersCompanion order = OrdersCompanion::insert(QString::fromLatin1(id), QStringLiteral("s1"),
        QStringLiteral("T-") + QString::fromLatin1(id), QStringLiteral("m-owner"), QStringLiteral("IQD"),
        settings_window::seededAt(), settings_window::seededAt());
    order.tableId = std::optional<QString>(QStringLiteral("table-1"));
    order.paymentStatusKey = QStringLiteral("open");
    insert(app.db(), app.orders(), order);
}

void click(SettingsWindow& w, const QString& name)
{
    QWidget* widget = w.find<QWidget>(name);
    ASSERT_NE(widget, nullptr) << name.toStdString();
    QTest::mouseClick(widget, Qt::LeftButton);
    w.settle();
}

// Looks the tile up by its type key. Null means either that the sheet is not showing its grid or
// that the grid has no such type, so callers check before they click.
ui::BusinessTypeTile* tile(SettingsWindow& w, const char* key)
{
    auto* grid = w.find<ui::BusinessTypeGrid>(QStringLiteral("store-type-grid"));
    if (!grid)
        return nullptr;
    for (ui::BusinessTypeTile* each : grid->tiles()) {
        if (each->key() == QString::fromLatin1(key))
            return each;
    }
    return nullptr;
}

// Walks from the settings screen to the sheet's second page: open the sheet, then pick a tile. The
// sheet must be closed beforehand, and a test that wants certain facts shown must have them stored
// before this call.
void openAndPick(SettingsWindow& w, const char* key)
{
    click(w, QStringLiteral("store-type-change"));
    ui::BusinessTypeTile* picked = tile(w, key);
    ASSERT_NE(picked, nullptr) << key;
    QTest::mouseClick(picked, Qt::LeftButton);
    w.settle();
}

// The button is looked up on each call instead of being kept, since the sheet comes and goes
// during a test. It is null when there is no button to find.
ui::AppButton* confirmButton(SettingsWindow& w)
{
    return w.find<ui::AppButton>(QStringLiteral("store-type-confirm"));
}

QString text(SettingsWindow& w, const QString& name)
{
    QWidget* widget = w.find<QWidget>(name);
    if (!widget)
        return QStringLiteral("<none>");
    for (QLabel* label : widget->findChildren<QLabel*>()) {
        if (label->text().size() > 3)
            return label->text();
    }
    return {};
}

TEST(BusinessTypeSheet, AnOpenTableBillBlocksTheChangeUntilItIsSettled)
{
    SettingsWindow w("OWNER", "en", "offline", [](AppDatabase& app) { openTableBill(app, "o1"); });
    w.show(makeStoreSettingsScreen(*w.container, nullptr, &w.window));
    EXPECT_EQ(w.find<QLabel>(QStringLiteral("store-type-name"))->text(), u"Restaurant");
    // One open bill gives the (1) in the message. The sheet still moves on to the second page, but
    // with confirm disabled and without the warning about devices.
    openAndPick(w, "SUPERMARKET");
    EXPECT_EQ(text(w, QStringLiteral("store-type-blocked")),
        u"Table bills are still open (1). Settle them first, then change the type.");
    ASSERT_NE(confirmButton(w), nullptr);
    EXPECT_FALSE(confirmButton(w)->isEnabled());
    EXPECT_EQ(w.find<QWidget>(QStringLiteral("store-type-warn-devices")), nullptr);
    w.grab(QStringLiteral("business_type_sheet_blocked_en"));
    // The first step back returns to the grid; a second one, further down, closes the sheet
    // without changing the store.
    click(w, QStringLiteral("store-type-back"));
    // The current type is marked and cannot be picked.
    ASSERT_NE(tile(w, "RESTAURANT"), nullptr);
    EXPECT_TRUE(tile(w, "RESTAURANT")->current());
    QTest::mouseClick(tile(w, "RESTAURANT"), Qt::LeftButton);
    w.settle();
    // The click on the current type had no effect: the grid is still there, and the confirm button
    // exists but stays hidden.
    EXPECT_NE(w.find<QWidget>(QStringLiteral("store-type-grid")), nullptr);
    EXPECT_EQ(confirmButton(w)->isVisible(), false);
    click(w, QStringLiteral("store-type-back"));
    EXPECT_EQ(w.find<QWidget>(QStringLiteral("store-type-sheet")), nullptr);
    EXPECT_EQ(w.store().businessTypeKey, u"RESTAURANT");

    // Settled: the sheet reads the facts again when it opens.
    w.app().db().execute(QStringLiteral("UPDATE orders SET payment_status_key = 'paid'"));
    // Opening the sheet anew is what picks up the paid bill. The block is gone, and the warning
    // about devices takes its place.
    openAndPick(w, "SUPERMARKET");
    EXPECT_EQ(w.find<QWidget>(QStringLiteral("store-type-blocked")), nullptr);
    EXPECT_NE(w.find<QWidget>(QStringLiteral("store-type-warn-devices")), nullptr);
    ASSERT_TRUE(confirmButton(w)->isEnabled());
    click(w, QStringLiteral("store-type-confirm"));
    EXPECT_EQ(w.store().businessTypeKey, u"SUPERMARKET");
    EXPECT_EQ(w.notice(), u"Shop type changed.");
    EXPECT_EQ(w.find<QWidget>(QStringLiteral("store-type-sheet")), nullptr);
    // The screen catches up with the store row after the sheet has closed, so the test waits for
    // the label. The null check matters because the label may be missing while the page is
    // rebuilt.
    test::processEventsUntil([&] {
        auto* name = w.find<QLabel>(QStringLiteral("store-type-name"));
        return name && name->text() == u"Supermarket";
    });
    EXPECT_EQ(w.find<QLabel>(QStringLiteral("store-type-name"))->text(), u"Supermarket");
    // The tables went with the type.
    test::processEventsUntil([&] { return w.find<QWidget>(QStringLiteral("store-tables-card")) == nullptr; });
    EXPECT_EQ(w.find<QWidget>(QStringLiteral("store-tables-card")), nullptr);
}

TEST(BusinessTypeSheet, ABillOpenedAfterTheSheetOpenedStopsTheChange)
{
    SettingsWindow w("OWNER", "ar");
    w.show(makeStoreSettingsScreen(*w.container, nullptr, &w.window));
    openAndPick(w, "SUPERMARKET");
    ASSERT_TRUE(confirmButton(w)->isEnabled());
    w.grab(QStringLiteral("business_type_sheet_ar"));
    // The bill arrives between opening the sheet and confirming, so the enabled button rests on
    // facts that are now out of date. Confirm must look again, refuse the write and keep the sheet
    // open with the block shown.
    openTableBill(w.app(), "late");
    click(w, QStringLiteral("store-type-confirm"));
    EXPECT_EQ(w.store().businessTypeKey, u"RESTAURANT");
    EXPECT_NE(w.find<QWidget>(QStringLiteral("store-type-blocked")), nullptr);
    EXPECT_FALSE(confirmButton(w)->isEnabled());
    EXPECT_NE(w.find<QWidget>(QStringLiteral("store-type-sheet")), nullptr);
}

// Table records still waiting for the push block only in cloud mode; lots with stock only warn.
TEST(BusinessTypeSheet, WaitingTableRecordsBlockInCloudModeAndLotsOnlyWarn)
{
    struct Case {
        const char* mode;
        const char* from;
        const char* to;
        const char* blockedSync; // expected text or nullptr
        const char* warnLots;
        bool enabled;
    };
    // All three rows run on the same data: three unsent table records and four lots with stock.
    // The first two differ only in mode, so they show that the (3) blocks in the cloud alone. The
    // lots bring up a warning only when leaving PHARMACY, and the button stays enabled there.
    const std::vector<Case> cases {
        { "cloud", "RESTAURANT", "SUPERMARKET",
            "Table data from this device is still waiting to be sent (3). Connect to the internet and let it "
            "sync first, then change the type.",
            nullptr, false },
        { "offline", "RESTAURANT", "SUPERMARKET", nullptr, nullptr, true },
        { "offline", "PHARMACY", "SUPERMARKET", nullptr,
            "Lots with stock left (4) are no longer blocked at the till when expired. If you switch back, their "
            "quantities may be off.",
            true },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.mode) + " " + c.from + " -> " + c.to);
        const char* from = c.from;
        SettingsWindow w("OWNER", "en", c.mode, [from](AppDatabase& app) {
            setType(app, from);
            insert(app.db(), app.products(),
                ProductsCompanion::insert(QStringLiteral("p1"), QStringLiteral("s1"), settings_window::seededAt(),
                    settings_window::seededAt()));
            for (int i = 0; i < 4; ++i) {
                StockLotsCompanion lot = StockLotsCompanion::insert(
                    QStringLiteral("lot-%1").arg(i), QStringLiteral("p1"), settings_window::seededAt());
                // A quantity above zero makes the lot count as stock left. The message counts lots
                // and not quantities, so four lots of 1000 read (4).
                lot.qtyRemainingMilli = int64_t(1000);
                insert(app.db(), app.stockLots(), lot);
            }
        });
        // The three records are marked before the sheet opens, since that is when they are
        // counted. The marking runs in offline mode too, where it must not matter.
        auto& outbox = *w.container->read(outboxDaoProvider);
        for (const char* round : { "r1", "r2", "r3" })
            outbox.markDirty(QStringLiteral("tableRounds"), QString::fromLatin1(round), settings_window::seededAt());
        w.show(makeStoreSettingsScreen(*w.container, nullptr, &w.window));
        openAndPick(w, c.to);
        EXPECT_EQ(text(w, QStringLiteral("store-type-blocked-sync")),
            c.blockedSync ? QString::fromUtf8(c.blockedSync) : QStringLiteral("<none>"));
        EXPECT_EQ(w.find<QWidget>(QStringLiteral("store-type-blocked")), nullptr);
        EXPECT_EQ(text(w, QStringLiteral("store-type-warn-lots")),
            c.warnLots ? QString::fromUtf8(c.warnLots) : QStringLiteral("<none>"));
        ASSERT_NE(confirmButton(w), nullptr);
        EXPECT_EQ(confirmButton(w)->isEnabled(), c.enabled);
        // A blocked case ends here. The others go on to confirm, which proves that a warning does
        // not stop the change.
        if (!c.enabled)
            continue;
        click(w, QStringLiteral("store-type-confirm"));
        EXPECT_EQ(w.store().businessTypeKey, QString::fromLatin1(c.to));
    }
}

TEST(BusinessTypeSheet, EffectLinesFollowTheTwoTypes)
{
    struct Case {
        const char* from;
        const char* to;
        std::vector<const char*> effects;
    };
    // The expected lines are the differences between the two types. CAFE to RESTAURANT lists only
    // units, so the tables and the kitchen stay as they were, while SUPERMARKET to RESTAURANT
    // switches both on.
    const std::vector<Case> cases {
        { "SUPERMARKET", "RESTAURANT", { "tables-on", "kitchen-on", "units", "pos-start" } },
        { "CAFE", "RESTAURANT", { "units" } },
        { "PHARMACY", "SUPERMARKET", { "lots-off", "units", "pos-start" } },
        { "RETAIL", "ELECTRONICS", { "attributes", "units", "pos-start" } },
    };
    // The full list lets the loop check absence as well: for CAFE to RESTAURANT one line must be
    // there and the other eight must not.
    const char* all[] = { "tables-on", "tables-off", "kitchen-on", "kitchen-off", "lots-on", "lots-off", "attributes",
        "units", "pos-start" };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.from) + " -> " + c.to);
        const char* from = c.from;
        SettingsWindow w("OWNER", "en", "offline", [from](AppDatabase& app) { setType(app, from); });
        w.show(makeStoreSettingsScreen(*w.container, nullptr, &w.window));
        openAndPick(w, c.to);
        for (const char* effect : all) {
            // Wrapping one side in QByteArray compares the characters; comparing the two pointers
            // would depend on where the literals are stored.
            const bool expected = std::find_if(c.effects.begin(), c.effects.end(), [&](const char* e) {
                return QByteArray(e) == effect;
            }) != c.effects.end();
            EXPECT_EQ(
                w.find<QWidget>(QStringLiteral("type-effect-") + QString::fromLatin1(effect)) != nullptr, expected)
                << effect;
        }
        EXPECT_EQ(w.find<QWidget>(QStringLiteral("store-type-warn-devices")), nullptr);
    }
}

TEST(BusinessTypeSheet, UsualCategoriesAreAddedInTheStoresLanguage)
{
    SettingsWindow w("OWNER", "en", "offline", [](AppDatabase& app) {
        setType(app, "SUPERMARKET");
        CategoriesCompanion own = CategoriesCompanion::insert(
            QStringLiteral("c-own"), QStringLiteral("s1"), settings_window::seededAt(), settings_window::seededAt());
        // The store's own category is bread in German, with spaces around it and in capitals. It
        // must still be recognised as the usual bread category, so that no second one is added in
        // English.
        own.nameI18n = LocalizedText { { QStringLiteral("de"), QStringLiteral("  BROT ") } };
        own.sortOrder = int64_t(30);
        insert(app.db(), app.categories(), own);
    });
    w.show(makeStoreSettingsScreen(*w.container, nullptr, &w.window));
    openAndPick(w, "BAKERY");
    // A store without products starts with the categories switched on.
    auto* categories = w.find<ui::SettingSwitchRow>(QStringLiteral("store-type-categories"));
    ASSERT_NE(categories, nullptr);
    EXPECT_TRUE(categories->value());
    click(w, QStringLiteral("store-type-confirm"));
    EXPECT_EQ(w.store().businessTypeKey, u"BAKERY");
    const std::vector<CategoryRow> added
        = selectRows(w.app().db(), w.app().categories(), QStringLiteral("WHERE id <> 'c-own' ORDER BY sort_order"));
    // Without this check an empty result would pass the loop below unseen.
    ASSERT_FALSE(added.empty());
    for (const CategoryRow& row : added) {
        ASSERT_EQ(row.nameI18n.size(), 1u);
        EXPECT_EQ(row.nameI18n.front().first, u"en") << row.nameI18n.front().second.toStdString();
        EXPECT_NE(row.nameI18n.front().second.trimmed().toLower(), u"bread");
    }
    // The own category sits at 30, so the first added one follows ten further on, at 40, and does
    // not mix with the existing order.
    EXPECT_EQ(added.front().sortOrder, 40);
}

} // namespace
} // namespace business_type_sheet_test
} // namespace tarlex::store_settings
