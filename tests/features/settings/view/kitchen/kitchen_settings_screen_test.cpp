/*
 * Drives the kitchen settings from the switch, station picker and product search through to the
 * saved store, category and product rows, and checks the edit model without a screen. The form
 * keeps its working state in a KitchenEdit, whose savePlan compares that state with the stored row
 * and yields only what changed, or nothing when the input is not valid. A choice has three forms
 * throughout: a station id, kNoStation for printing nowhere, and no value for inheriting the
 * default. Window tests settle after each click, so that the form and database have caught up
 * before they are read.
 */
#include "features/settings/face/station_picker.h"
#include "features/settings/settings_window.h"
#include "features/settings/state/kitchen/kitchen_edit.h"
#include "features/settings/view/kitchen/kitchen_form.h"
#include "features/settings/view/kitchen/kitchen_settings_screen.h"
#include "ui/controls/app_button.h"
#include "ui/controls/setting_switch_row.h"
#include "ui/forms/labeled_dropdown.h"
#include "ui/settings/choice_list.h"

#include <QComboBox>

#include <gtest/gtest.h>

namespace tarlex::store_settings {
namespace kitchen_settings_screen_test {
namespace {

using settings_window::SettingsWindow;

// Puts two categories and one product into store s1. The juice belongs to c1, so a test can send
// the category and the product to different places and see that both choices are kept.
void seedMenu(AppDatabase& app)
{
    for (const auto& [id, name, colour] :
        { std::tuple { "c1", "Grill", "#1E88E5" }, std::tuple { "c2", "Drinks", "#FFF" } }) {
        CategoriesCompanion category = CategoriesCompanion::insert(
            QString::fromLatin1(id), QStringLiteral("s1"), settings_window::seededAt(), settings_window::seededAt());
        category.nameI18n = LocalizedText { { QStringLiteral("en"), QString::fromLatin1(name) },
            { QStringLiteral("ar"), QStringLiteral("صنف") } };
        category.colorCode = QString::fromLatin1(colour);
        insert(app.db(), app.categories(), category);
    }
    ProductsCompanion juice = ProductsCompanion::insert(
        QStringLiteral("p1"), QStringLiteral("s1"), settings_window::seededAt(), settings_window::seededAt());
    juice.nameI18n = LocalizedText { { QStringLiteral("en"), QStringLiteral("Orange juice") } };
    // The row goes straight into the table, so its search text is written here as well; the form's
    // search for "orange" has to find this product.
    juice.nameSearch = QStringLiteral("orange juice");
    juice.categoryId = std::optional<QString>(QStringLiteral("c1"));
    insert(app.db(), app.products(), juice);
}

TEST(KitchenSettingsScreen, StationsAreAssignedToACategoryAndAProduct)
{
    SettingsWindow w("OWNER", "en", "offline", seedMenu);
    auto* screen = w.show(new KitchenSettingsScreen(*w.container, nullptr, &w.window));
    KitchenForm* form = screen->form();
    ASSERT_NE(form, nullptr);
    QTest::mouseClick(w.find<ui::SettingSwitchRow>(QStringLiteral("kitchen-switch")), Qt::LeftButton);
    w.settle();
    // Turning printing on creates a first station, so the form is never left printing without one.
    ASSERT_EQ(form->edit().stations().size(), 1u);
    EXPECT_EQ(form->edit().stations().front().name, u"Kitchen");
    QTest::mouseClick(w.find<ui::AppButton>(QStringLiteral("kitchen-add-station")), Qt::LeftButton);
    w.settle();
    ASSERT_EQ(form->edit().stations().size(), 2u);
    // A copy, not a reference: the id is needed after the save and after further edits to the
    // station list.
    const EditedStation bar = form->edit().stations().back();
    EXPECT_EQ(bar.name, u"Station 2");

    // The category through its picker button and the sheet.
    auto* picker = w.find<StationPickerButton>(QStringLiteral("kitchen-cat-picker-c1"));
    ASSERT_NE(picker, nullptr);
    EXPECT_EQ(picker->label(), u"Default (Kitchen)");
    QTest::mouseClick(picker, Qt::LeftButton);
    w.settle();
    // The entry for the default comes before the stations, so with two stations choice-2 is the
    // second one, Station 2.
    auto* barChoice = w.find<ui::ChoiceRow>(QStringLiteral("choice-2"));
    ASSERT_NE(barChoice, nullptr);
    w.grab(QStringLiteral("station_picker_sheet_en"));
    barChoice->tap();
    w.settle();
    EXPECT_EQ(form->edit().categoryChoice(form->edit().categories().front()), std::optional<QString>(bar.id));

    // The product found through the search and sent nowhere.
    form->search(QStringLiteral("orange"));
    w.settle();
    ASSERT_NE(w.find<QWidget>(QStringLiteral("kitchen-hit-p1")), nullptr);
    form->search(QStringLiteral("orange"));
    ProductRow juice = selectRows(w.app().db(), w.app().products()).front();
    // Picking the hit brings the product into the form, where it can be given a choice of its own.
    form->pickProduct(juice);
    w.settle();
    // kNoStation is stored as a value. Leaving the choice empty would make the juice follow its
    // category to the bar station.
    form->edit().setProductChoice(QStringLiteral("p1"), kNoStation);
    QTest::mouseClick(w.find<ui::SettingSwitchRow>(QStringLiteral("pickup-switch")), Qt::LeftButton);
    w.settle();
    w.grab(QStringLiteral("kitchen_form_en"));
    QTest::mouseClick(w.find<ui::AppButton>(QStringLiteral("kitchen-save")), Qt::LeftButton);
    w.settle();

    // Up to here the choices were read from the form's edit; from here on the checks read the
    // database rows.
    const StoreRow store = w.store();
    EXPECT_TRUE(store.kitchenPrintEnabled);
    EXPECT_TRUE(store.pickupEnabled);
    ASSERT_EQ(store.printStations.size(), 2u);
    EXPECT_EQ(store.printStations.back().name, u"Station 2");
    // Ordering by id fixes the positions: index 0 is c1, which was assigned, and index 1 is c2,
    // which was not touched and must stay empty.
    const std::vector<CategoryRow> categories
        = selectRows(w.app().db(), w.app().categories(), QStringLiteral("ORDER BY id"));
    EXPECT_EQ(categories.at(0).printStationId, std::optional<QString>(bar.id));
    EXPECT_EQ(categories.at(1).printStationId, std::nullopt);
    EXPECT_EQ(selectRows(w.app().db(), w.app().products()).front().printStationId, std::optional<QString>(kNoStation));
    EXPECT_EQ(w.notice(), u"Saved.");
    w.settle();
    // After the save the product still has its own row in the form, because its choice differs
    // from plain inheriting.
    EXPECT_NE(w.find<QWidget>(QStringLiteral("kitchen-prod-p1")), nullptr);

    // Deleting the station sends its category back to the default.
    form->edit().remove(bar.id);
    QTest::mouseClick(w.find<ui::AppButton>(QStringLiteral("kitchen-save")), Qt::LeftButton);
    w.settle();
    EXPECT_EQ(selectRows(w.app().db(), w.app().categories(), QStringLiteral("ORDER BY id")).at(0).printStationId,
        std::nullopt);
    EXPECT_EQ(w.store().printStations.size(), 1u);
}

TEST(KitchenSettingsScreen, ArabicGrabAndASupermarketIsTurnedAway)
{
    SettingsWindow w("OWNER", "ar", "offline", [](AppDatabase& app) {
        seedMenu(app);
        StoresCompanion change;
        change.kitchenPrintEnabled = true;
        change.printStations = PrintStations { { QStringLiteral("k"), QStringLiteral("مطبخ"), true },
            { QStringLiteral("b"), QStringLiteral("بار"), false } };
        update(app.db(), app.stores(), change, QStringLiteral("\"id\" = ?"), { QStringLiteral("s1") });
    });
    w.show(new KitchenSettingsScreen(*w.container, nullptr, &w.window));
    EXPECT_NE(w.find<QWidget>(QStringLiteral("kitchen-station-b")), nullptr);
    w.grab(QStringLiteral("kitchen_form_ar"));

    // A second window with its own database, whose store is a supermarket. The screen shows a
    // notice in place of the form.
    SettingsWindow shop("OWNER", "en", "offline", [](AppDatabase& app) {
        StoresCompanion change;
        change.businessTypeKey = QStringLiteral("SUPERMARKET");
        update(app.db(), app.stores(), change, QStringLiteral("\"id\" = ?"), { QStringLiteral("s1") });
    });
    shop.show(new KitchenSettingsScreen(*shop.container, nullptr, &shop.window));
    EXPECT_NE(shop.find<QWidget>(QStringLiteral("kitchen-only-gastro")), nullptr);
}

TEST(KitchenEdit, ChoicesSummariesAndPlans)
{
    StoreRow row;
    row.kitchenPrintEnabled = true;
    row.printStations = { { QStringLiteral("k"), QStringLiteral("Kitchen"), true },
        { QStringLiteral("b"), QStringLiteral("Bar"), true } };
    KitchenEdit edit(row);
    CategoryRow grill;
    grill.id = QStringLiteral("c1");
    grill.nameI18n = { { QStringLiteral("en"), QStringLiteral("Grill") } };
    CategoryRow drinks = grill;
    drinks.id = QStringLiteral("c2");
    drinks.nameI18n = { { QStringLiteral("en"), QStringLiteral("Drinks") } };
    // No station has this id. The category then counts under the default station, which is why the
    // first station lists both Grill and Drinks below.
    drinks.printStationId = QStringLiteral("gone");
    ProductRow juice;
    juice.id = QStringLiteral("p1");
    juice.printStationId = QStringLiteral("b");
    edit.setInputs({ grill, drinks }, { juice });
    EXPECT_EQ(edit.prints(0, QStringLiteral("en")).first,
        (QStringList { QStringLiteral("Grill"), QStringLiteral("Drinks") }));
    // The second part of the pair counts products: only the juice points at the bar.
    EXPECT_EQ(edit.prints(1, QStringLiteral("en")).second, 1);
    edit.setCategoryChoice(QStringLiteral("c1"), QStringLiteral("b"));
    // Undoing the choice puts the category back to its loaded value, so the plan has no
    // assignments, and the unchanged station list is not written either.
    edit.setCategoryChoice(QStringLiteral("c1"), std::nullopt);
    std::optional<KitchenSavePlan> plan = edit.savePlan(row);
    ASSERT_TRUE(plan);
    EXPECT_TRUE(plan->assignments.empty());
    EXPECT_FALSE(plan->store.printStations.present());
    // Moves the station at index 1 up by one: k, b becomes b, k.
    edit.move(1, -1);
    EXPECT_EQ(edit.stations().front().id, u"b");
    edit.remove(QStringLiteral("b"));
    plan = edit.savePlan(row);
    ASSERT_TRUE(plan);
    // Removing b leaves the juice pointing at nothing, so the plan clears it. Drinks had an
    // unknown id from the start and causes no assignment.
    ASSERT_EQ(plan->assignments.size(), 1u);
    EXPECT_EQ(plan->assignments.front().choice, std::nullopt);
    EXPECT_EQ(plan->assignments.front().productIds, std::vector<QString> { QStringLiteral("p1") });
    // A name of 41 characters is too long. The whole plan is refused, so the other changes are not
    // saved either.
    edit.rename(QStringLiteral("k"), QString(41, QLatin1Char('x')));
    EXPECT_EQ(edit.savePlan(row), std::nullopt);
    EXPECT_EQ(categoryDotColor(QStringLiteral("#1E88E5")), QColor(0x1E, 0x88, 0xE5));
    // Only a hash sign with six hex digits is accepted; the rest gets one fallback colour.
    // "#GGGGGG" and "#0x1234" have the right length, so checking the length alone would let them
    // through.
    for (const char* code : { "#FFF", "", "#GGGGGG", "#0x1234" })
        EXPECT_EQ(categoryDotColor(QString::fromLatin1(code)), QColor(0x64, 0x74, 0x8B)) << code;
}

TEST(KitchenEdit, TheDropdownSelectsTheInheritEntryForAnUnknownId)
{
    QWidget parent;
    std::vector<StationChoice> picked;
    ui::LabeledDropdown* dropdown = makeStationDropdown(
        StationPickKind::product, { { QStringLiteral("k"), QStringLiteral("Kitchen"), true } }, QStringLiteral("gone"),
        [&](const StationChoice& choice) { picked.push_back(choice); }, &parent);
    EXPECT_EQ(dropdown->objectName(), u"station-product");
    // A station id that is no longer in the list selects the inherit entry, so the dropdown does
    // not show up blank.
    EXPECT_EQ(dropdown->currentValue(), std::nullopt);
    // One station makes three entries: inherit, Kitchen and no station, the last at index 2.
    EXPECT_EQ(dropdown->field()->count(), 3);
    // QComboBox emits activated only for a user's pick, not when the index is set from code, so
    // the signal is raised by hand.
    Q_EMIT dropdown->field()->activated(2);
    // Exactly one entry also proves that building the dropdown with a preselected value does not
    // call back.
    EXPECT_EQ(picked, std::vector<StationChoice> { kNoStation });
}

TEST(KitchenSettingsScreen, TheStationPickerInArabic)
{
    SettingsWindow w("OWNER", "ar", "offline", [](AppDatabase& app) {
        seedMenu(app);
        StoresCompanion change;
        change.kitchenPrintEnabled = true;
        change.printStations = PrintStations { { QStringLiteral("k"), QStringLiteral("مطبخ"), true },
            { QStringLiteral("b"), QStringLiteral("بار"), false } };
        update(app.db(), app.stores(), change, QStringLiteral("\"id\" = ?"), { QStringLiteral("s1") });
    });
    w.show(new KitchenSettingsScreen(*w.container, nullptr, &w.window));
    auto* picker = w.find<StationPickerButton>(QStringLiteral("kitchen-cat-picker-c1"));
    ASSERT_NE(picker, nullptr);
    QTest::mouseClick(picker, Qt::LeftButton);
    w.settle();
    // The stations come from the seed with known ids, so the saved category can be compared with
    // "b" directly. The position is the same as in the English sheet.
    auto* bar = w.find<ui::ChoiceRow>(QStringLiteral("choice-2"));
    ASSERT_NE(bar, nullptr);
    w.grab(QStringLiteral("station_picker_sheet_ar"));
    bar->tap();
    w.settle();
    QTest::mouseClick(w.find<ui::AppButton>(QStringLiteral("kitchen-save")), Qt::LeftButton);
    w.settle();
    EXPECT_EQ(selectRows(w.app().db(), w.app().categories(), QStringLiteral("ORDER BY id")).at(0).printStationId,
        std::optional<QString>(QStringLiteral("b")));
}

} // namespace
} // namespace kitchen_settings_screen_test
} // namespace tarlex::store_settings
