// The products list on the list kit, through the router's "/products" page: the rows' model
// holds up under Qt's model checks while the list narrows, chooses and pages; the keys move
// over the rows from the search field, open the current one, or choose it while choosing,
// and the current row stays on its product while the chosen marks change; rows of a long
// page are built only once they come in sight, and the wheel over them scrolls the page.

#include "products_window.h"

#include "features/catalog/view/product_overview_screen.h"
#include "features/products/list/view/product_list_blocks.h"
#include "ui/controls/sliver_page.h"
#include "ui/lists/list_model.h"
#include "ui/lists/pager.h"
#include "ui/lists/widget_item_view.h"

#include <QAbstractItemModelTester>
#include <QApplication>
#include <QCheckBox>
#include <QPointingDevice>
#include <QWheelEvent>
#include <QWindow>
#include <QtTest/qtestspontaneevent.h>

namespace tarlex::product_list::product_list_view_test {
namespace {

using products_window::ProductsWindow;

ui::WidgetItemView* listOf(ProductsWindow& w)
{
    return w.screen && w.screen->body() ? w.screen->body()->rowsView() : nullptr;
}

// The id of the product in `row` of the list shown.
QString idAt(ProductsWindow& w, int row)
{
    const ProductRowsModel* model = w.screen && w.screen->body() ? w.screen->body()->rowsModel() : nullptr;
    const ProductListRow* item = model ? model->itemAt(row) : nullptr;
    return item ? item->facts.item.product.id : QString();
}

void press(ProductsWindow& w, Qt::Key key)
{
    QWidget* focused = QApplication::focusWidget();
    ASSERT_NE(focused, nullptr);
    QTest::keyClick(focused, key);
    w.settle();
}

void chooseFromMenu(ProductsWindow& w, catalog::ProductsMenuEntry entry)
{
    auto* more = w.newestNamed<catalog::ProductsMoreMenu>(QStringLiteral("products-more"));
    ASSERT_NE(more, nullptr);
    more->choose(entry);
    w.settle();
}

// Sixty products, "Item 00" to "Item 59": a page of fifty and a second page.
void seedSixty(AppDatabase& app)
{
    for (int i = 0; i < 60; ++i) {
        const QString number = QStringLiteral("%1").arg(i, 2, 10, QLatin1Char('0'));
        offers::offers_window::addProduct(app, QStringLiteral("p-") + number, QStringLiteral("Item ") + number,
            QStringLiteral("صنف ") + number, std::nullopt, QStringLiteral("IQD"), 1000 + i);
    }
}

TEST(ProductListView, TheRowsModelHoldsUpWhileTheListNarrowsChoosesAndPages)
{
    ProductsWindow w("en", "OWNER", seedSixty);
    w.window.resize(1100, 900);
    ASSERT_NE(w.open(), nullptr);
    ASSERT_TRUE(w.waitFor([&] { return listOf(w) != nullptr; }));
    auto tester
        = std::make_unique<QAbstractItemModelTester>(const_cast<ProductRowsModel*>(w.screen->body()->rowsModel()),
            QAbstractItemModelTester::FailureReportingMode::Fatal);
    EXPECT_EQ(listOf(w)->model()->rowCount(), 50);
    EXPECT_EQ(listOf(w)->model()->index(0, 0).data(Qt::AccessibleTextRole).toString(), QStringLiteral("Item 00"))
        << "a screen reader names the row by its product";

    // A search narrows the rows in the list standing.
    QLineEdit* search = w.searchEdit();
    ASSERT_NE(search, nullptr);
    search->setFocus();
    QTest::keyClicks(search, QStringLiteral("item 42"));
    ASSERT_TRUE(w.waitFor([&] { return w.shownIds() == std::vector<QString> { QStringLiteral("p-42") }; }));
    EXPECT_EQ(listOf(w)->model()->rowCount(), 1);
    QTest::keyClick(search, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(search, Qt::Key_Backspace);
    ASSERT_TRUE(w.waitFor([&] { return w.shownIds().size() == 50; }));

    // The second page through its pager.
    auto* pager = w.newestNamed<ui::Pager>(QStringLiteral("products-pager"));
    ASSERT_NE(pager, nullptr);
    w.click(pager->nextButton());
    ASSERT_TRUE(w.waitFor([&] { return w.shownIds().size() == 10; }));
    EXPECT_EQ(w.shownIds().front(), QStringLiteral("p-50"));

    // Choosing builds the list rows anew; the new model is checked as well.
    chooseFromMenu(w, catalog::ProductsMenuEntry::printLabels);
    ASSERT_TRUE(w.waitFor([&] { return listOf(w) && w.newestNamed(QStringLiteral("select-") + idAt(w, 0)); }));
    tester = std::make_unique<QAbstractItemModelTester>(const_cast<ProductRowsModel*>(w.screen->body()->rowsModel()),
        QAbstractItemModelTester::FailureReportingMode::Fatal);
    const QString first = idAt(w, 0);
    w.click(w.newestNamed(QStringLiteral("select-") + first));
    ASSERT_TRUE(w.waitFor([&] { return w.screen->selection().ids() == std::vector<QString> { first }; }));
    EXPECT_EQ(listOf(w)->model()->index(0, 0).data(Qt::CheckStateRole).toInt(), int(Qt::Checked));
    EXPECT_EQ(listOf(w)->model()->index(1, 0).data(Qt::CheckStateRole).toInt(), int(Qt::Unchecked));
}

// Down from the search field puts the keys on the first row; then, for each step, the key
// pressed on the list and the chosen products after it, in the order chosen.
TEST(ProductListView, KeysChooseTheCurrentRowsProductAndTheCurrentRowStaysOverTheChange)
{
    ProductsWindow w("en", "OWNER");
    w.window.resize(1100, 900);
    ASSERT_NE(w.open(), nullptr);
    chooseFromMenu(w, catalog::ProductsMenuEntry::printLabels);
    ASSERT_TRUE(w.screen->selecting());
    ASSERT_TRUE(w.waitFor([&] { return listOf(w) && listOf(w)->model()->rowCount() == 5; }));
    QLineEdit* search = w.searchEdit();
    ASSERT_NE(search, nullptr);
    search->setFocus();
    w.settle();
    press(w, Qt::Key_Down);
    ASSERT_TRUE(listOf(w)->hasFocus()) << "Down in the search field hands the keys to the rows";
    EXPECT_EQ(listOf(w)->currentIndex().row(), 0);

    struct Step {
        Qt::Key key;
        int current;
        std::vector<int> chosen;
    };
    const Step steps[] {
        { Qt::Key_Down, 1, {} },
        { Qt::Key_Space, 1, { 1 } },
        { Qt::Key_Down, 2, { 1 } },
        { Qt::Key_Return, 2, { 1, 2 } },
        { Qt::Key_Space, 2, { 1 } },
        { Qt::Key_Up, 1, { 1 } },
        { Qt::Key_Space, 1, {} },
    };
    for (const Step& step : steps) {
        press(w, step.key);
        std::vector<QString> expected;
        for (const int row : step.chosen)
            expected.push_back(idAt(w, row));
        ASSERT_TRUE(w.waitFor([&] { return w.screen->selection().ids() == expected; })) << int(step.key);
        // Choosing builds the page again (its header counts the chosen): the new list starts
        // on the same row, with the keys.
        ASSERT_TRUE(w.waitFor([&] { return listOf(w) && listOf(w)->hasFocus(); })) << int(step.key);
        EXPECT_EQ(listOf(w)->currentIndex().row(), step.current) << int(step.key);
        for (int row = 0; row < 5; ++row) {
            auto* check = w.newestNamed<QCheckBox>(QStringLiteral("select-") + idAt(w, row));
            ASSERT_NE(check, nullptr) << row;
            const bool chosen = std::find(step.chosen.begin(), step.chosen.end(), row) != step.chosen.end();
            EXPECT_EQ(check->isChecked(), chosen) << row;
        }
    }
}

TEST(ProductListView, ReturnOnATableRowOpensItsProduct)
{
    ProductsWindow w("en", "OWNER");
    w.window.resize(1100, 900);
    ASSERT_NE(w.open(), nullptr);
    ASSERT_TRUE(w.waitFor([&] { return listOf(w) && w.newestNamed(QStringLiteral("products-table")); }));
    QLineEdit* search = w.searchEdit();
    ASSERT_NE(search, nullptr);
    search->setFocus();
    w.settle();
    press(w, Qt::Key_Down);
    press(w, Qt::Key_Down);
    ASSERT_EQ(listOf(w)->currentIndex().row(), 1);
    const QString second = idAt(w, 1);
    press(w, Qt::Key_Return);
    catalog::ProductOverviewScreen* overview = nullptr;
    ASSERT_TRUE(w.waitFor([&] {
        for (auto* screen : w.window.findChildren<catalog::ProductOverviewScreen*>())
            overview = screen;
        return overview != nullptr;
    }));
    EXPECT_EQ(overview->productId(), second);
    w.back();
    // Up on the first row gives the keys back to the search field.
    search = w.searchEdit();
    ASSERT_NE(search, nullptr);
    search->setFocus();
    w.settle();
    press(w, Qt::Key_Down);
    ASSERT_TRUE(listOf(w)->hasFocus());
    press(w, Qt::Key_Up);
    EXPECT_TRUE(w.searchEdit()->hasFocus());
}

// The compact rows of a page of fifty: only those in sight (and a margin) are built; the
// wheel over a row scrolls the page, and the rows that come in sight are built then.
TEST(ProductListView, ALongPageBuildsTheRowsInSightAndTheWheelScrollsThePage)
{
    ProductsWindow w("en", "OWNER", seedSixty);
    w.window.resize(420, 800);
    ASSERT_NE(w.open(), nullptr);
    ASSERT_TRUE(w.waitFor([&] { return listOf(w) && w.newestNamed(QStringLiteral("row-p-00")); }));
    ui::WidgetItemView* list = listOf(w);
    ASSERT_EQ(list->model()->rowCount(), 50);
    EXPECT_EQ(list->rowWidget(49), nullptr) << "the last row is far out of sight";
    EXPECT_LT(list->builtRows().size(), 30u);
    auto* page = w.newest<ui::KSliverPage>();
    ASSERT_NE(page, nullptr);
    // The wheel as the platform delivers it, over the middle of the rows in sight.
    const QPoint middle(w.window.width() / 2, w.window.height() - 200);
    {
        QWidget* under = w.window.childAt(middle);
        ASSERT_NE(under, nullptr);
        ASSERT_TRUE(list->isAncestorOf(under)) << under->objectName().toStdString();
    }
    const double before = page->scrollOffset();
    for (int turn = 0; turn < 40 && list->rowWidget(49) == nullptr; ++turn) {
        const QPoint global = w.window.mapToGlobal(middle);
        QWheelEvent wheel(QPointF(middle), QPointF(global), QPoint(), QPoint(0, -360), Qt::NoButton, Qt::NoModifier,
            Qt::NoScrollPhase, false, Qt::MouseEventNotSynthesized, QPointingDevice::primaryPointingDevice());
        QSpontaneKeyEvent::setSpontaneous(&wheel);
        qApp->notify(w.window.windowHandle(), &wheel);
        w.settle();
    }
    EXPECT_GT(page->scrollOffset(), before) << "the wheel over a row scrolls the page";
    EXPECT_NE(list->rowWidget(49), nullptr) << "the last row is built once it comes in sight";
    EXPECT_EQ(list->rowWidget(0), nullptr) << "the first row went far out of sight";
}

} // namespace
} // namespace tarlex::product_list::product_list_view_test
