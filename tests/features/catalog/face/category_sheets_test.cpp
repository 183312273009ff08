/*
 * Opens the category picker sheet, the category filter sheet and the names editor in a test window
 * and checks what they show, store and hand back. The sheet tests share one path: seed rows, open
 * the sheet on a host widget, settle, find controls by object name, act on them, then read a local
 * that the sheet's callback fills by reference. Where a category is created, the answer is also
 * compared with the row found in the database. The last test needs no sheet; it puts the editor
 * directly on the host.
 */
#include "../catalog_window.h"

#include "data/providers/catalog_providers.h"
#include "features/catalog/face/category_sheets.h"
#include "features/catalog/face/names_editor.h"
#include "ui/catalogue.h"
#include "ui/controls/app_button.h"
#include "ui/controls/category_colors.h"
#include "ui/controls/text_field.h"
#include "ui/forms/text_controller.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace tarlex::catalog {
namespace category_sheets_test {
namespace {

using catalog_window::CatalogWindow;

std::vector<CategoryRow> rowsOf(CatalogWindow& w)
{
    return w.categories();
}

// Used as the window's seed by the search test, whose filter sheet then has a search field; over
// the default rows the sheets show none. Row 7, for example, is c7, "Shelf 7", sort order 70.
void seedNine(AppDatabase& app)
{
    for (int i = 1; i <= 9; ++i)
        catalog_window::addCategory(app, QStringLiteral("c%1").arg(i), QStringLiteral("Shelf %1").arg(i), i * 10);
}

// An empty pick has two meanings: the callback has not run, or it ran without a category. The done
// flag tells them apart, so tests check it before they look at pick.
struct Picked {
    bool done = false;
    std::optional<CategoryPick> pick;
};

TEST(CategoryPicker, CreatesACategoryInlineAndPicksIt)
{
    CatalogWindow w;
    auto* host = w.show(new QWidget(&w.window));
    Picked result;
    const CategoryCounts counts { { QStringLiteral("c-drinks"), 2 } };
    // The first flag allows creating. The second is false here, so the sheet opens on the list;
    // with both true it opens on the create block alone. The id c-bread is the current category,
    // hence the selected row below.
    showCategoryPickerSheet(
        host, true, rowsOf(w), counts, QStringLiteral("c-bread"), false, [&result](std::optional<CategoryPick> pick) {
            result.done = true;
            result.pick = pick;
        });
    w.settle();
    // The rows here are few, so the list comes without a search field.
    EXPECT_EQ(w.inSheet(QStringLiteral("category-search")), nullptr);
    ASSERT_NE(w.inSheet(QStringLiteral("category-none")), nullptr);
    auto* bread = w.inSheet<CategoryOptionRow>(QStringLiteral("category-c-bread"));
    ASSERT_NE(bread, nullptr);
    EXPECT_TRUE(bread->selected());
    w.grab(QStringLiteral("category_picker_en"));

    w.click(w.inSheet(QStringLiteral("category-new")));
    auto* body = w.newest<CategoryPickerBody>();
    ASSERT_NE(body, nullptr);
    ASSERT_TRUE(body->creating());
    // A colour is set before the user touches the palette. The stored row is compared with the
    // same value further down, so a category made without choosing a colour still gets this one.
    EXPECT_EQ(body->color(), u"#3B82F6");
    // No name: the missing line, nothing written; typing hides it again.
    w.click(w.inSheet(QStringLiteral("category-create")));
    EXPECT_TRUE(body->nameMissing());
    EXPECT_FALSE(w.inSheet(QStringLiteral("category-name-missing"))->isHidden());
    // Still the three seeded rows, so the press without a name wrote nothing.
    EXPECT_EQ(w.categories().size(), 3u);
    w.settle();
    QWidget* createButton = w.inSheet(QStringLiteral("category-create"));
    // The position is taken while the missing line is showing and compared after typing has hidden
    // it. If hiding the line gave its space back, the button would move and the comparison would
    // fail. Global coordinates also catch a move of the whole sheet, not only one inside it.
    const QPoint createAt = createButton->mapToGlobal(QPoint(0, 0));
    auto* en = w.inSheet<ui::KTextField>(QStringLiteral("name-en"));
    ASSERT_NE(en, nullptr);
    QTest::keyClicks(en->lineEdit(), QStringLiteral("Dairy"));
    w.settle();
    EXPECT_FALSE(body->nameMissing());
    EXPECT_EQ(createButton->mapToGlobal(QPoint(0, 0)), createAt)
        << "Create stays under the pointer as the name is typed";
    w.grab(QStringLiteral("category_picker_create_en"));
    w.click(w.inSheet(QStringLiteral("category-create")));

    // There is no settle between the click and these checks, so the callback must have run by the
    // time the click helper returns.
    ASSERT_TRUE(result.done);
    ASSERT_TRUE(result.pick.has_value());
    std::optional<CategoryRow> dairy = w.categoryNamed(QStringLiteral("Dairy"));
    ASSERT_TRUE(dairy.has_value());
    // The id handed back must be that of the stored row, since it is all the opener has to find
    // the new category by.
    EXPECT_EQ(result.pick->id, dairy->id);
    EXPECT_EQ(dairy->sortOrder, 40);
    EXPECT_EQ(dairy->colorCode, u"#3B82F6");
    EXPECT_FALSE(dairy->printStationId.has_value());
    EXPECT_EQ(w.sheetCount(), 0);
    // The opener's stream sees the new category.
    w.settle();
    // Three seeded rows and Dairy make four.
    EXPECT_EQ(w.container->read(catalogCategoriesProvider).value().size(), 4u);
}

TEST(CategoryPicker, WithoutTheRightToCreateItIsAPlainList)
{
    CatalogWindow w;
    auto* host = w.show(new QWidget(&w.window));
    // The second flag asks for the create block alone, but without the right to create the list is
    // shown all the same. The empty current id is what makes the none row the selected one, and
    // the empty callback is enough because the test picks nothing.
    showCategoryPickerSheet(host, false, rowsOf(w), {}, QString(), true, {});
    w.settle();
    EXPECT_EQ(w.inSheet(QStringLiteral("category-new")), nullptr);
    EXPECT_EQ(w.inSheet(QStringLiteral("category-create")), nullptr);
    auto* none = w.inSheet<CategoryOptionRow>(QStringLiteral("category-none"));
    ASSERT_NE(none, nullptr);
    EXPECT_TRUE(none->selected());
}

TEST(CategoryPicker, CreateOnlyModeShowsOnlyTheCreateBlock)
{
    CatalogWindow w("OWNER", "ar");
    auto* host = w.show(new QWidget(&w.window));
    Picked result;
    showCategoryPickerSheet(host, true, rowsOf(w), {}, QString(), true, [&result](std::optional<CategoryPick> pick) {
        result.done = true;
        result.pick = pick;
    });
    w.settle();
    EXPECT_EQ(w.inSheet(QStringLiteral("category-none")), nullptr);
    auto* body = w.newest<CategoryPickerBody>();
    ASSERT_NE(body, nullptr);
    // Set on the body directly rather than through the palette, to a colour other than the
    // preselected one, so the check after the refused write cannot pass by a reset to the default.
    body->pickColor(QStringLiteral("#8B5CF6"));
    w.settle();
    // The Arabic field is the one to fill because the interface runs in Arabic.
    auto* ar = w.inSheet<ui::KTextField>(QStringLiteral("name-ar"));
    ASSERT_NE(ar, nullptr);
    // Typed as an input method would (keyClicks takes ASCII only).
    ar->lineEdit()->insert(QStringLiteral("ألبان"));
    w.settle();
    w.grab(QStringLiteral("category_picker_create_ar"));
    // A refused write keeps the sheet with its name and colour.
    w.refuseWrites();
    w.click(w.inSheet(QStringLiteral("category-create")));
    // After the refusal the callback has not run and the sheet is still open, so the user can
    // press Create again. The body and field pointers taken earlier stay usable for the checks
    // below because the sheet was not closed.
    EXPECT_FALSE(result.done);
    EXPECT_EQ(w.sheetCount(), 1);
    EXPECT_EQ(w.notice(), ui::catalogueOf(host).commonErrorGeneric());
    EXPECT_EQ(body->color(), u"#8B5CF6");
    EXPECT_EQ(ar->text(), u"ألبان");
}

// Return in the new category's name, the only field shown, creates it and picks it, as the
// button does; the keys used to be let go there with nothing created.
TEST(CategoryPicker, ReturnInTheNewNameCreatesAndPicksIt)
{
    CatalogWindow w;
    auto* host = w.show(new QWidget(&w.window));
    Picked result;
    showCategoryPickerSheet(host, true, rowsOf(w), {}, QString(), true, [&result](std::optional<CategoryPick> pick) {
        result.done = true;
        result.pick = pick;
    });
    w.settle();
    auto* en = w.inSheet<ui::KTextField>(QStringLiteral("name-en"));
    ASSERT_NE(en, nullptr);
    // Nothing has been clicked yet, so the sheet itself must have put the focus into the name
    // field. The keys below go to whichever widget has the focus, and this assertion keeps them
    // from being typed elsewhere.
    ASSERT_EQ(QApplication::focusWidget(), en->lineEdit());
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("Dairy"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    w.settle();
    ASSERT_TRUE(result.done);
    ASSERT_TRUE(result.pick.has_value());
    std::optional<CategoryRow> dairy = w.categoryNamed(QStringLiteral("Dairy"));
    ASSERT_TRUE(dairy.has_value());
    EXPECT_EQ(result.pick->id, dairy->id);
}

TEST(CategoryFilterSheet, SearchesLongListsAndGivesTheChoice)
{
    CatalogWindow w("OWNER", "en", seedNine);
    auto* host = w.show(new QWidget(&w.window));
    std::optional<CategoryChoice> choice;
    bool done = false;
    showCategoryFilterSheet(host, rowsOf(w), { { QStringLiteral("c3"), 4 } }, QStringLiteral("c3"),
        [&](std::optional<CategoryChoice> chosen) {
            done = true;
            choice = chosen;
        });
    w.settle();
    auto* search = w.inSheet<ui::SearchField>(QStringLiteral("category-search"));
    ASSERT_NE(search, nullptr);
    EXPECT_NE(w.inSheet(QStringLiteral("category-all")), nullptr);
    EXPECT_TRUE(w.inSheet<CategoryOptionRow>(QStringLiteral("category-c3"))->selected());
    w.grab(QStringLiteral("category_filter_en"));
    // Typed in lower case against the stored "Shelf 7", so the match must ignore case.
    QTest::keyClicks(search->lineEdit(), QStringLiteral("shelf 7"));
    w.settle();
    // While a query is typed the row for all categories goes away too, and so does the selected
    // c3, which does not match.
    EXPECT_EQ(w.inSheet(QStringLiteral("category-all")), nullptr);
    EXPECT_EQ(w.inSheet(QStringLiteral("category-c3")), nullptr);
    ASSERT_NE(w.inSheet(QStringLiteral("category-c7")), nullptr);
    // Emptying the field must bring the full list back, including the row for all categories.
    search->lineEdit()->selectAll();
    QTest::keyClick(search->lineEdit(), Qt::Key_Backspace);
    w.settle();
    EXPECT_NE(w.inSheet(QStringLiteral("category-all")), nullptr);
    w.click(w.inSheet(QStringLiteral("category-c7")));
    ASSERT_TRUE(done);
    ASSERT_TRUE(choice.has_value());
    EXPECT_EQ(choice->id, u"c7");
}

TEST(CategoryFilterSheet, AllCategoriesGivesAnEmptyIdInArabic)
{
    CatalogWindow w("OWNER", "ar");
    auto* host = w.show(new QWidget(&w.window));
    std::optional<CategoryChoice> choice;
    showCategoryFilterSheet(host, rowsOf(w), {}, QStringLiteral("c-drinks"),
        [&](std::optional<CategoryChoice> chosen) { choice = chosen; });
    w.settle();
    EXPECT_EQ(w.inSheet(QStringLiteral("category-search")), nullptr);
    w.grab(QStringLiteral("category_filter_ar"));
    w.click(w.inSheet(QStringLiteral("category-all")));
    // An empty optional would mean that nothing was chosen. Choosing all categories is an answer
    // of its own: a choice that is present and has an empty id.
    ASSERT_TRUE(choice.has_value());
    EXPECT_TRUE(choice->id.isEmpty());
}

TEST(CategoryNames, TheInterfaceLanguageComesFirstAndTheOthersFollowTheToggle)
{
    struct Case {
        const char* locale;
        const char* first;
        std::vector<QString> others;
    };
    // German has no name field of its own, so English leads there; Sorani has one and leads
    // itself. The others keep the order ar, ckb, kmr, en with the leading language taken out.
    for (const Case& c :
        { Case { "de", "en", { "ar", "ckb", "kmr" } }, Case { "ckb", "ckb", { "ar", "kmr", "en" } } }) {
        CatalogWindow w("OWNER", c.locale);
        auto* host = w.show(new QWidget(&w.window));
        QObject owner;
        const ui::NameControllers controllers
            = ui::nameControllers({ { QStringLiteral("ar"), QStringLiteral("خبز") } }, &owner);
        auto* fields = new ui::NamesEditor({ .fields = controllers }, host);
        host->setLayout(new QVBoxLayout);
        host->layout()->addWidget(fields);
        w.settle();
        EXPECT_EQ(fields->primaryLanguage(), QString::fromLatin1(c.first)) << c.locale;
        EXPECT_FALSE(fields->othersShown());
        w.click(w.find<QWidget>(QStringLiteral("name-more")));
        EXPECT_TRUE(fields->othersShown());
        for (const QString& code : c.others)
            EXPECT_TRUE(fields->field(code)->isVisible()) << c.locale << " " << code.toStdString();
        // The first field is blank in both cases, yet it passes because the Arabic name is filled.
        // Once that is cleared no name is left, and the same field fails.
        EXPECT_TRUE(fields->firstField()->validate());
        controllers.at(QStringLiteral("ar"))->setText(QString());
        EXPECT_FALSE(fields->firstField()->validate());
    }
}

} // namespace
} // namespace category_sheets_test
} // namespace tarlex::catalog
