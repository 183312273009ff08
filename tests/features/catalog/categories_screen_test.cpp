/*
 * Exercises the categories screen from the user's side: rows are tapped, names typed and sheets
 * saved, then the shown list, the notice and the stored rows are compared. ScreenWindow holds the
 * shared steps, and its helpers settle after acting, so checks can follow directly. Many tests run
 * as one sequence in which later steps depend on rows saved earlier, so moving a block changes
 * what row 0 is. Refusals are provoked by switching off the members in the database after the
 * screen is open, and a failed read by renaming a table.
 */
#include "catalog_window.h"

#include "core/i18n_field.h"
#include "features/catalog/view/catalog_group_list.h"
#include "features/catalog/view/categories_screen.h"
#include "features/catalog/view/category_dialog.h"
#include "ui/controls/app_button.h"
#include "ui/controls/category_colors.h"
#include "ui/controls/segmented_choice.h"
#include "ui/controls/state_views.h"
#include "ui/controls/text_field.h"
#include "ui/forms/labeled_dropdown.h"
#include "ui/lists/adaptive_list_view.h"

#include <QComboBox>
#include <QHelpEvent>
#include <QLineEdit>
#include <QToolTip>

#include <gtest/gtest.h>

namespace tarlex::catalog {
namespace categories_screen_test {
namespace {

using catalog_window::CatalogWindow;

// Opens the categories screen as soon as the base window has been set up with the chosen role,
// locale and seed. The screen has the window as its parent, so this pointer does not own it.
struct ScreenWindow : CatalogWindow {
    explicit ScreenWindow(const char* role = "OWNER", const char* locale = "en",
        const std::function<void(AppDatabase&)>& seed = catalog_window::seedCategories)
        : CatalogWindow(role, locale, seed)
    {
        screen = show(new CategoriesScreen(*container, nullptr, &window));
    }

    // Null while the screen shows something other than a list, such as the error view, so the
    // helpers below assert on it first.
    ui::AdaptiveListView* list() const { return screen->listView(); }
    std::vector<QString> shownNames() const
    {
        std::vector<QString> names;
        for (const CatalogGroupItem& item : screen->categoryModel().items())
            names.push_back(item.name);
        return names;
    }
    void tapRow(int row)
    {
        ASSERT_NE(list(), nullptr);
        const QRect rect = list()->visualRect(list()->model()->index(row, 0));
        // The press lands a quarter of the row's width left of its centre: in a row 400 wide,
        // about 100 from the left edge. Item rectangles are in viewport coordinates, so the click
        // goes to the viewport and not to the list widget.
        QTest::mouseClick(list()->viewport(), Qt::LeftButton, {}, rect.center() - QPoint(rect.width() / 4, 0));
        settle();
    }
    // A delta of -1 presses the row's up button and 1 its down button. The buttons are reached
    // through their rectangle inside the row and are not looked up as named widgets.
    void pressMove(int row, int delta)
    {
        ASSERT_NE(list(), nullptr);
        QTest::mouseClick(list()->viewport(), Qt::LeftButton, {}, catalogMoveButtonRect(*list(), row, delta).center());
        settle();
    }
    // Looks the form up on every call, because each sheet builds its own. It is null when no form
    // is open, so a test asserts on it before reading from it.
    CatalogGroupForm* form() const { return newest<CatalogGroupForm>(); }
    void typeName(const QString& code, const QString& text)
    {
        ui::KTextField* field = form()->names()->field(code);
        ASSERT_NE(field, nullptr);
        // Clearing first makes the typed text replace the old name; otherwise the keys would be
        // added to it.
        field->lineEdit()->clear();
        QTest::keyClicks(field->lineEdit(), text);
        settle();
    }
    void save() { click(inSheet<ui::AppButton>(QStringLiteral("group-save"))); }

    CategoriesScreen* screen = nullptr;
};

TEST(CategoriesScreen, CreatesRenamesRecoloursAndDeletesACategory)
{
    ScreenWindow w;
    ASSERT_EQ(w.shownNames(), (std::vector<QString> { "Drinks", "Bread", "Sweets" }));
    // The two are p-cola and p-juice, the seeded products in c-drinks.
    EXPECT_EQ(w.screen->categoryModel().items().front().count, 2);
    w.grab(QStringLiteral("categories_screen_en"));

    // Create: the page action opens an empty form with the first free palette colour.
    w.click(w.find<QWidget>(QStringLiteral("kpage-primary")));
    ASSERT_NE(w.form(), nullptr);
    // The seeded categories use #10B981, #F59E0B and #EC4899, so #3B82F6 is still free and is
    // offered first.
    EXPECT_EQ(w.form()->color(), u"#3B82F6");
    w.save(); // no name in any language: refused, nothing written
    EXPECT_EQ(w.form()->names()->field(QStringLiteral("en"))->errorShown(),
        u"Enter at least one name — it appears on the receipt.");
    EXPECT_EQ(w.categories().size(), 3u);
    w.typeName(QStringLiteral("en"), QStringLiteral("Fruit"));
    w.grab(QStringLiteral("category_form_new_en"));
    w.save();
    EXPECT_EQ(w.sheetCount(), 0);
    EXPECT_EQ(w.notice(), u"Saved.");
    std::optional<CategoryRow> fruit = w.categoryNamed(QStringLiteral("Fruit"));
    ASSERT_TRUE(fruit.has_value());
    // A new category goes behind the last one: the highest seeded order is 30, and one step of ten
    // more gives 40.
    EXPECT_EQ(fruit->sortOrder, 40);
    EXPECT_EQ(fruit->colorCode, u"#3B82F6");
    EXPECT_EQ(w.shownNames().back(), u"Fruit");

    // Rename and recolour the first row; its order and station stay.
    w.tapRow(0);
    ASSERT_NE(w.form(), nullptr);
    EXPECT_EQ(w.form()->color(), u"#10B981");
    // Only the English field is retyped. The Arabic name checked after saving shows that the other
    // languages are carried over and not dropped.
    w.typeName(QStringLiteral("en"), QStringLiteral("Cold drinks"));
    // The colour is set twice, first through the form and then by a swatch, and the later choice
    // is the one stored. #EC4899 already belongs to Sweets, so a colour in use can still be picked
    // by hand.
    w.form()->pickColor(QStringLiteral("#EF4444"));
    w.settle();
    ui::CategoryColorPicker* picker = w.inSheet<ui::CategoryColorPicker>(QStringLiteral("category-color-picker"));
    ASSERT_NE(picker, nullptr);
    w.click(picker->swatches().at(5)); // the palette's sixth colour, #EC4899
    EXPECT_EQ(w.form()->color(), u"#EC4899");
    w.grab(QStringLiteral("category_form_edit_en"));
    w.save();
    std::optional<CategoryRow> drinks = w.categoryNamed(QStringLiteral("Cold drinks"));
    ASSERT_TRUE(drinks.has_value());
    EXPECT_EQ(drinks->id, u"c-drinks");
    EXPECT_EQ(drinks->colorCode, u"#EC4899");
    EXPECT_EQ(drinks->sortOrder, 10);
    EXPECT_EQ(pickI18n(drinks->nameI18n, QStringLiteral("ar")), u"Drinks ع");
    EXPECT_EQ(w.shownNames().front(), u"Cold drinks");

    // Delete: the two products lose the category and stay.
    w.tapRow(0);
    w.click(w.inSheet<ui::AppButton>(QStringLiteral("group-delete")));
    ui::ConfirmDialog* dialog = w.newest<ui::ConfirmDialog>();
    ASSERT_NE(dialog, nullptr);
    EXPECT_FALSE(dialog->findChildren<QLabel*>().isEmpty());
    // The message is searched for among all labels of the dialog, so the test depends on its
    // wording and its count but not on which label carries it.
    bool named = false;
    for (QLabel* label : dialog->findChildren<QLabel*>())
        named = named || label->text().startsWith(u"2 products lose the category");
    EXPECT_TRUE(named);
    w.confirm();
    EXPECT_EQ(w.sheetCount(), 0);
    EXPECT_EQ(w.notice(), u"Deleted.");
    EXPECT_FALSE(w.categoryNamed(QStringLiteral("Cold drinks")).has_value());
    // Only the two drinks are without a category now; p-roll still points to c-bread and is not
    // selected.
    const auto products = selectRows(w.app().db(), w.app().products(), QStringLiteral("WHERE \"category_id\" IS NULL"));
    EXPECT_EQ(products.size(), 2u);
    EXPECT_EQ(w.shownNames().front(), u"Bread");
}

// Follows one brand from creation to deletion, since its presence alone switches the layout:
// without brands there is a button for the first one, and with a brand the tabs take that button's
// place.
TEST(CategoriesScreen, TheFirstBrandBringsTheTabsAndTheLastOneTakesThemAway)
{
    ScreenWindow w;
    EXPECT_EQ(w.find<ui::SegmentedChoice>(QStringLiteral("categories-tabs")), nullptr);
    w.click(w.find<QWidget>(QStringLiteral("categories-brand-new")));
    ASSERT_NE(w.form(), nullptr);
    EXPECT_EQ(w.form()->kind(), CatalogGroupKind::brand);
    // A brand has no colour, so the picker that a category form shows must be absent here.
    EXPECT_EQ(w.inSheet(QStringLiteral("category-color-picker")), nullptr);
    w.typeName(QStringLiteral("en"), QStringLiteral("Acme"));
    w.grab(QStringLiteral("brand_form_en"));
    w.save();
    auto* tabs = w.find<ui::SegmentedChoice>(QStringLiteral("categories-tabs"));
    ASSERT_NE(tabs, nullptr);
    ASSERT_EQ(tabs->count(), 2);
    EXPECT_EQ(tabs->item(0).label, u"Categories");
    EXPECT_EQ(tabs->item(0).count, 3);
    EXPECT_EQ(tabs->item(1).label, u"Brands");
    EXPECT_EQ(tabs->item(1).count, 1);
    EXPECT_EQ(tabs->selected(), u"0") << "the tabs start on the categories";
    EXPECT_EQ(w.find<QWidget>(QStringLiteral("categories-brand-new")), nullptr);

    // Rename the brand on its tab.
    QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->segmentRect(1).center());
    // The click was aimed at the rectangle of the second segment, because both segments belong to
    // one widget. The new list has to be in place before the screen is asked which tab it shows.
    w.settle();
    ASSERT_EQ(w.screen->tab(), 1);
    ASSERT_TRUE(w.screen->brandsShown());
    EXPECT_EQ(w.screen->brandModel().items().size(), 1u);
    w.grab(QStringLiteral("brands_tab_en"));
    // The list follows the selected tab, so row 0 is now the brand Acme and no longer the category
    // Drinks.
    w.tapRow(0);
    w.typeName(QStringLiteral("en"), QStringLiteral("Acme Foods"));
    w.save();
    ASSERT_EQ(w.screen->brandModel().items().size(), 1u);
    EXPECT_EQ(w.screen->brandModel().items().front().name, u"Acme Foods");

    // Delete it: no product has it, and the screen returns to the categories.
    w.tapRow(0);
    w.click(w.inSheet<ui::AppButton>(QStringLiteral("group-delete")));
    w.confirm();
    w.settle();
    // With the last brand gone there is no tab left to stay on, so the screen must fall back to
    // index 0 by itself.
    EXPECT_EQ(w.screen->tab(), 0);
    EXPECT_EQ(w.find<ui::SegmentedChoice>(QStringLiteral("categories-tabs")), nullptr);
    EXPECT_NE(w.find<QWidget>(QStringLiteral("categories-brand-new")), nullptr);
    EXPECT_TRUE(selectRows(w.app().db(), w.app().brands(), QStringLiteral("WHERE \"deleted_at\" IS NULL")).empty());
}

TEST(CategoriesScreen, ReorderWritesStepsOfTenAndAnUnchangedOrderWritesNothing)
{
    ScreenWindow w;
    w.click(w.find<QWidget>(QStringLiteral("categories-reorder")));
    ASSERT_TRUE(w.screen->reorder().active());
    // The action for a new category is hidden while reordering, so no row can be added to an order
    // that has not been saved yet.
    EXPECT_EQ(w.find<QWidget>(QStringLiteral("kpage-primary")), nullptr);
    const CatalogGroupRows& model = w.screen->categoryModel();
    // The ends are closed: row 0 has nothing above it, and row 2, the last of three, nothing
    // below.
    EXPECT_FALSE(model.canMove(0, -1));
    EXPECT_FALSE(model.canMove(2, 1));
    EXPECT_TRUE(model.canMove(1, -1));
    w.grab(QStringLiteral("categories_reorder_en"));

    // Unchanged: leaves the mode, writes nothing, says nothing.
    const QDateTime before = w.categories().front().updatedAt;
    w.click(w.find<QWidget>(QStringLiteral("categories-done")));
    EXPECT_FALSE(w.screen->reorder().active());
    EXPECT_EQ(w.notice(), QString());
    // An unchanged timestamp on the first row, together with the empty notice, shows that leaving
    // the mode without a move did not save.
    EXPECT_EQ(w.categories().front().updatedAt, before);

    w.click(w.find<QWidget>(QStringLiteral("categories-reorder")));
    w.pressMove(2, -1); // Sweets above Bread
    w.pressMove(0, -1); // the first row's up button does nothing
    w.pressMove(0, 1); // Drinks below Sweets
    // The order went from Drinks, Bread, Sweets to Drinks, Sweets, Bread, stayed there for the
    // press on the first row's up button, and ended as Sweets, Drinks, Bread.
    EXPECT_EQ(w.shownNames(), (std::vector<QString> { "Sweets", "Drinks", "Bread" }));
    w.click(w.find<QWidget>(QStringLiteral("categories-done")));
    EXPECT_FALSE(w.screen->reorder().active());
    EXPECT_EQ(w.notice(), u"Saved.");
    // Ids are compared together with their numbers, because the order is numbered anew by
    // position: Sweets goes from 30 to 10, Drinks from 10 to 20 and Bread from 20 to 30.
    std::vector<std::pair<QString, int64_t>> stored;
    for (const CategoryRow& row : w.categories())
        stored.emplace_back(row.id, row.sortOrder);
    EXPECT_EQ(stored,
        (std::vector<std::pair<QString, int64_t>> { { "c-sweets", 10 }, { "c-drinks", 20 }, { "c-bread", 30 } }));
}

TEST(CategoriesScreen, RefusedWritesKeepReorderModeAndTheSheetWithItsValues)
{
    ScreenWindow w;
    w.click(w.find<QWidget>(QStringLiteral("categories-reorder")));
    w.pressMove(1, 1);
    // The right is withdrawn after the move and before saving, so the refusal meets an order that
    // differs from the stored one. An unchanged order would write nothing and could not be
    // refused.
    w.refuseWrites();
    w.click(w.find<QWidget>(QStringLiteral("categories-done")));
    EXPECT_EQ(w.notice(), u"Something went wrong. Please try again.");
    ASSERT_TRUE(w.screen->reorder().active());
    EXPECT_FALSE(w.screen->reorder().saving());
    // The moved order stays on screen after the refusal, with the mode active and the button
    // enabled, so the user can try again without repeating the moves.
    EXPECT_EQ(w.shownNames(), (std::vector<QString> { "Drinks", "Sweets", "Bread" }));
    auto* done = w.find<ui::AppButton>(QStringLiteral("categories-done"));
    ASSERT_NE(done, nullptr);
    EXPECT_TRUE(done->isEnabled());
    EXPECT_TRUE(w.screen->categoryModel().canMove(1, 1));
    // The database still holds the old order, Drinks with 10 and Bread second, so nothing of the
    // refused save was kept.
    EXPECT_EQ(w.categories().front().sortOrder, 10);
    EXPECT_EQ(w.categories().at(1).id, u"c-bread");
}

TEST(CategoriesScreen, ARefusedSaveOrDeleteKeepsTheSheetOpen)
{
    ScreenWindow w;
    w.tapRow(1);
    ASSERT_NE(w.form(), nullptr);
    w.typeName(QStringLiteral("en"), QStringLiteral("Rolls"));
    // The sheet is already open and filled in when the writes start to be refused, so the failure
    // comes from saving and not from opening the form.
    w.refuseWrites();
    w.save();
    EXPECT_EQ(w.notice(), u"Something went wrong. Please try again.");
    ASSERT_EQ(w.sheetCount(), 1);
    EXPECT_EQ(w.form()->names()->field(QStringLiteral("en"))->text(), u"Rolls");
    auto* save = w.inSheet<ui::AppButton>(QStringLiteral("group-save"));
    ASSERT_NE(save, nullptr);
    // A button left busy could not be pressed again; the sheet would keep the typed name with no
    // way to save it.
    EXPECT_FALSE(save->busy());
    EXPECT_TRUE(w.categoryNamed(QStringLiteral("Bread")).has_value());

    w.click(w.inSheet<ui::AppButton>(QStringLiteral("group-delete")));
    // The confirmation itself succeeds and only the delete behind it is refused. The sheet must
    // therefore outlast the dialog, and the row must still be found under its old name.
    w.confirm();
    EXPECT_EQ(w.sheetCount(), 1);
    EXPECT_TRUE(w.categoryNamed(QStringLiteral("Bread")).has_value());
}

TEST(CategoriesScreen, ACashierSeesTheListsOnly)
{
    ScreenWindow w("CASHIER");
    EXPECT_FALSE(w.screen->canWrite());
    EXPECT_EQ(w.find<QWidget>(QStringLiteral("kpage-primary")), nullptr);
    EXPECT_EQ(w.find<QWidget>(QStringLiteral("categories-reorder")), nullptr);
    EXPECT_EQ(w.find<QWidget>(QStringLiteral("categories-brand-new")), nullptr);
    EXPECT_FALSE(w.screen->categoryModel().tappable());
    // The tap shows that the missing right also holds for the rows themselves, beyond the hidden
    // buttons: no sheet opens.
    w.tapRow(0);
    EXPECT_EQ(w.sheetCount(), 0);
    bool readOnly = false;
    for (QLabel* label : w.window.findChildren<QLabel*>())
        readOnly = readOnly || label->text() == u"Categories and brands are changed by the store owner.";
    EXPECT_TRUE(readOnly);
}

TEST(CategoriesScreen, EmptyAndSingleCategoryStates)
{
    // The empty braces replace the default seed with an empty function, so no categories or
    // products are added.
    ScreenWindow empty("OWNER", "en", {});
    EXPECT_NE(empty.find<ui::EmptyState>(QStringLiteral("categories-empty")), nullptr);
    // The empty state brings its own action for the first category, so the page's usual one is
    // left out and the same step is not offered twice.
    EXPECT_EQ(empty.find<QWidget>(QStringLiteral("kpage-primary")), nullptr);
    empty.click(empty.find<QWidget>(QStringLiteral("empty-action")));
    ASSERT_NE(empty.form(), nullptr);
    empty.typeName(QStringLiteral("en"), QStringLiteral("First"));
    empty.save();
    std::optional<CategoryRow> first = empty.categoryNamed(QStringLiteral("First"));
    ASSERT_TRUE(first.has_value());
    // With no earlier category to follow, the numbering starts at 10.
    EXPECT_EQ(first->sortOrder, 10);
    // One category: nothing to reorder, but the way to the first brand.
    EXPECT_EQ(empty.find<QWidget>(QStringLiteral("categories-reorder")), nullptr);
    EXPECT_NE(empty.find<QWidget>(QStringLiteral("categories-brand-new")), nullptr);
}

// A list that cannot be read shows the error view instead of endless loading; its retry reads
// all three lists again.
TEST(CategoriesScreen, AFailedReadShowsTheErrorViewAndRetryReadsAgain)
{
    // Renaming the brands table makes one read fail while the categories could still be read. The
    // whole screen must then show the error, because it does not present a partial result.
    ScreenWindow w("OWNER", "en", [](AppDatabase& app) {
        catalog_window::seedCategories(app);
        app.db().execute(QStringLiteral("ALTER TABLE \"brands\" RENAME TO \"brands_away\""));
    });
    ASSERT_TRUE(test::processEventsUntil([&] { return w.find<ui::ErrorView>(QStringLiteral("categories-error")); }));
    EXPECT_EQ(w.find<QWidget>(QStringLiteral("kpage-primary")), nullptr);
    EXPECT_EQ(w.screen->listView(), nullptr);
    // The table has to be back before the retry is pressed, or the second read would fail as the
    // first did.
    w.app().db().execute(QStringLiteral("ALTER TABLE \"brands_away\" RENAME TO \"brands\""));
    auto* error = w.find<ui::ErrorView>(QStringLiteral("categories-error"));
    ASSERT_NE(error->retryButton(), nullptr);
    w.click(error->retryButton());
    ASSERT_TRUE(test::processEventsUntil([&] { return w.screen->listView() != nullptr; }));
    w.settle();
    EXPECT_EQ(w.find<QWidget>(QStringLiteral("categories-error")), nullptr);
    EXPECT_EQ(w.shownNames(), (std::vector<QString> { "Drinks", "Bread", "Sweets" }));
    EXPECT_NE(w.find<QWidget>(QStringLiteral("categories-brand-new")), nullptr);
}

TEST(CategoriesScreen, ArabicGrabs)
{
    // The added brand makes this the layout with tabs. Its name exists only in English, although
    // the window runs in Arabic.
    ScreenWindow w("OWNER", "ar", [](AppDatabase& app) {
        catalog_window::seedCategories(app);
        catalog_window::addBrand(app, QStringLiteral("b1"), QStringLiteral("Acme"));
    });
    EXPECT_EQ(w.screen->layoutDirection(), Qt::RightToLeft);
    w.grab(QStringLiteral("categories_screen_ar"));
    w.click(w.find<QWidget>(QStringLiteral("categories-reorder")));
    w.grab(QStringLiteral("categories_reorder_ar"));
    // Tooltips name the row they move.
    const QRect up = catalogMoveButtonRect(*w.list(), 1, -1);
    // The rectangle is worked out for a right-to-left row here, so a valid result shows that the
    // mirrored layout still yields a button.
    EXPECT_TRUE(up.isValid());
    w.click(w.find<QWidget>(QStringLiteral("categories-done")));
    w.tapRow(0);
    ASSERT_NE(w.form(), nullptr);
    // The form leads with the window's language, so the Arabic field is the primary one here.
    EXPECT_EQ(w.form()->names()->primaryLanguage(), u"ar");
    w.grab(QStringLiteral("category_form_edit_ar"));
}

} // namespace
} // namespace categories_screen_test
} // namespace tarlex::catalog

namespace tarlex::catalog {
namespace categories_screen_test {
namespace {

// Adds what the station choice needs: kitchen printing switched on for store s1 and two stations,
// grill and bar. Bread is then tied to bar, which requires the categories to be inserted first, as
// the last statement only updates an existing row.
void seedKitchen(AppDatabase& app)
{
    catalog_window::seedCategories(app);
    StoresCompanion store;
    store.kitchenPrintEnabled = true;
    store.printStations = PrintStations { { QStringLiteral("grill"), QStringLiteral("Grill") },
        { QStringLiteral("bar"), QStringLiteral("Bar") } };
    update(app.db(), app.stores(), store, QStringLiteral("\"id\" = ?"), { QStringLiteral("s1") });
    app.db().execute(QStringLiteral("UPDATE \"categories\" SET \"print_station_id\" = 'bar' WHERE \"id\" = 'c-bread'"));
}

TEST(CategoryForm, TheStationIsKeptUnlessPickedAndPickedValuesAreStored)
{
    ScreenWindow w("OWNER", "en", seedKitchen);
    // Looks the row up by id, because the test renames Bread to Rolls on the way. An unknown id
    // gives "missing", which keeps it apart from a category that exists but has no station and so
    // returns an empty value.
    const auto stationOf = [&w](const char* id) {
        for (const CategoryRow& row : w.categories()) {
            if (row.id == QString::fromLatin1(id))
                return row.printStationId;
        }
        return std::optional<QString>(QStringLiteral("missing"));
    };
    const auto pick = [&w](int index) {
        auto* dropdown = w.inSheet<ui::LabeledDropdown>(QStringLiteral("station-category"));
        ASSERT_NE(dropdown, nullptr);
        dropdown->field()->setCurrentIndex(index);
        // Setting the index from code does not make a combo box emit activated, which Qt reserves
        // for a choice by the user. The signal is therefore sent by hand to make this count as a
        // pick.
        Q_EMIT dropdown->field()->activated(index);
        w.settle();
    };
    // Untouched: the stored station stays.
    w.tapRow(1);
    ASSERT_NE(w.inSheet<ui::LabeledDropdown>(QStringLiteral("station-category")), nullptr);
    // The stored id "bar" is shown by the station's name, "Bar".
    EXPECT_EQ(w.inSheet<ui::LabeledDropdown>(QStringLiteral("station-category"))->field()->currentText(), u"Bar");
    w.grab(QStringLiteral("category_form_station_en"));
    w.typeName(QStringLiteral("en"), QStringLiteral("Rolls"));
    w.save();
    EXPECT_EQ(stationOf("c-bread"), std::optional<QString>(QStringLiteral("bar")));
    // Default, Grill, Bar, Don't print.
    w.tapRow(1);
    pick(3);
    w.save();
    // Index 3, not printing at all, is stored as the word "none". Index 0, the default, is stored
    // as no value, so the two must not be treated as the same.
    EXPECT_EQ(stationOf("c-bread"), std::optional<QString>(QStringLiteral("none")));
    w.tapRow(1);
    pick(0);
    w.save();
    EXPECT_FALSE(stationOf("c-bread").has_value());

    // A brand has neither colour nor station.
    w.click(w.find<QWidget>(QStringLiteral("categories-brand-new")));
    EXPECT_EQ(w.inSheet(QStringLiteral("station-category")), nullptr);
    EXPECT_EQ(w.inSheet(QStringLiteral("category-color-picker")), nullptr);
}

TEST(CategoryForm, WithoutKitchenStationsThereIsNoStationChoice)
{
    ScreenWindow w;
    w.tapRow(0);
    ASSERT_NE(w.form(), nullptr);
    EXPECT_NE(w.inSheet(QStringLiteral("category-color-picker")), nullptr);
    // The default seed sets up no stations, so a category form has the colour picker but leaves
    // the station dropdown out.
    EXPECT_EQ(w.inSheet(QStringLiteral("station-category")), nullptr);
    // A cancelled delete keeps the sheet and the category.
    w.click(w.inSheet<ui::AppButton>(QStringLiteral("group-delete")));
    ui::ConfirmDialog* dialog = w.newest<ui::ConfirmDialog>();
    ASSERT_NE(dialog, nullptr);
    w.click(dialog->cancelButton());
    EXPECT_EQ(w.sheetCount(), 1);
    EXPECT_TRUE(w.categoryNamed(QStringLiteral("Drinks")).has_value());
}

TEST(CategoriesScreen, MoveButtonsNameTheirRowInTheirTooltips)
{
    ScreenWindow w;
    w.click(w.find<QWidget>(QStringLiteral("categories-reorder")));
    ui::AdaptiveListView* list = w.list();
    ASSERT_NE(list, nullptr);
    const QRect up = catalogMoveButtonRect(*list, 1, -1);
    // The help event is built by hand and given to the delegate directly, so the test needs no
    // hovering or waiting. It carries the button's centre twice, in viewport and in screen
    // coordinates.
    QHelpEvent help(QEvent::ToolTip, up.center(), list->viewport()->mapToGlobal(up.center()));
    QStyleOptionViewItem option;
    option.initFrom(list);
    // Normally the view fills in the option before it calls the delegate; here the rectangle and
    // direction of row 1 have to be supplied, and they must match the row that the button
    // rectangle was taken from.
    option.rect = list->visualRect(list->model()->index(1, 0));
    option.direction = list->layoutDirection();
    ASSERT_NE(catalogGroupDelegate(*list), nullptr);
    EXPECT_TRUE(catalogGroupDelegate(*list)->helpEvent(&help, list, option, list->model()->index(1, 0)));
    EXPECT_EQ(QToolTip::text(), u"Move Bread up");
    // The tooltip text is shared by the whole application, so it is hidden here and does not
    // linger into later tests.
    QToolTip::hideText();
}

} // namespace
} // namespace categories_screen_test
} // namespace tarlex::catalog

namespace tarlex::catalog {
namespace categories_screen_test {
namespace {

TEST(CategoriesScreen, OpensItsSheetsInAWindowThatMarksNoContainer)
{
    // As under the router: only the screen itself tells its sheets which providers to read.
    CatalogWindow w;
    // Declared after w, so it is destroyed first: the screen inside it reads from w's container
    // and must not outlive it.
    QWidget bare;
    // A plain widget brings none of the surroundings that the settings window sets up, so the
    // texts, the theme and the reduced motion are attached here before the screen is built.
    new LocalizationScope(lookupAppLocalizations(AppLocale::fromTag(QStringLiteral("en"))), &bare);
    applyTheme(bare, ui::TarlexTheme::forLocale(ui::TarlexSurface::light, AppLocale::fromTag(QStringLiteral("en"))));
    ui::setReduceMotion(bare, true);
    bare.resize(800, 900);
    auto* layout = new QVBoxLayout(&bare);
    auto* screen = new CategoriesScreen(*w.container, nullptr, &bare);
    layout->addWidget(screen);
    bare.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&bare));
    w.settle();
    ASSERT_NE(screen->listView(), nullptr);
    const QRect rect = screen->listView()->visualRect(screen->listView()->model()->index(0, 0));
    QTest::mouseClick(screen->listView()->viewport(), Qt::LeftButton, {}, rect.center() - QPoint(rect.width() / 4, 0));
    w.settle();
    // One form under this window shows that the sheet opened here and found its providers through
    // the screen.
    EXPECT_EQ(bare.findChildren<CatalogGroupForm*>().size(), 1);
    // The direct children are deleted while w is still whole, and each takes its own descendants
    // along, open sheet included. The loop walks a list made beforehand, so deleting does not
    // disturb it.
    for (QWidget* child : bare.findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
        delete child;
    // Lets pending events run once more with the screen gone and its container still alive.
    w.settle();
}

} // namespace
} // namespace categories_screen_test
} // namespace tarlex::catalog
