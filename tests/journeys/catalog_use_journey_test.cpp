// The catalog's pages as the demo pharmacy's owner works them with the keyboard and the wheel:
// the products list, its filters and the editor, in the order the eye reads them.

#include "journey.h"

#include "support/at_rest.h"
#include "support/event_loop.h"
#include "ui/catalogue.h"

#include <QAbstractItemView>
#include <QLineEdit>
#include <QMenu>

namespace catalog_use_journey_test {

using namespace tarlex;

class CatalogUse : public journey::Journey {
protected:
    // The demo pharmacy started from the welcome screens, its owner signed in with the PIN, the
    // start guide skipped.
    void openTheDemoPharmacy()
    {
        startTheDemoPharmacy();
        ASSERT_FALSE(::testing::Test::HasFatalFailure());
        signInWithTheKeys(0, QStringLiteral("6058"));
    }

    // The name of the widget with the focus, or of the nearest named widget around it.
    QString focusName() const
    {
        for (QWidget* at = focused(); at; at = at->parentWidget())
            if (!at->objectName().isEmpty() && !at->objectName().startsWith(QStringLiteral("qt_")))
                return at->objectName();
        return {};
    }
};

// Opened with a click on the sidebar's "Products", the page gives its search field the keys:
// what the owner types at once searches, and the rows narrow to it.
TEST_F(CatalogUse, TheProductsPageOpenedFromTheSidebarSearchesWhatIsTyped)
{
    openTheDemoPharmacy();
    clickText(ui::catalogueOf(&window()).shellNavProducts());
    ASSERT_TRUE(reach(QStringLiteral("/products")));
    auto* search = find(QStringLiteral("products-search"));
    ASSERT_NE(search, nullptr);
    ASSERT_NE(find(QStringLiteral("products-list")), nullptr);
    type(QStringLiteral("amox"));
    search = find(QStringLiteral("products-search"));
    ASSERT_NE(search, nullptr);
    EXPECT_EQ(search->findChild<QLineEdit*>()->text(), QStringLiteral("amox"))
        << "the keys went to " << focusName().toStdString();
    EXPECT_TRUE(test::processEventsUntil(
        [&] {
            auto* shown = find<QAbstractItemView>(QStringLiteral("products-list"), 0);
            return shown && shown->model() && shown->model()->rowCount() == 2;
        },
        5000))
        << "the two amoxicillin products, not "
        << find<QAbstractItemView>(QStringLiteral("products-list"), 0)->model()->rowCount() << " with the keys on "
        << focusName().toStdString();
}

// A product found with the keys and opened with Arrow Down and Return keeps the keys on its
// page as it loads: they do not fall to the sidebar's first entry, where the next Return would
// leave for the dashboard.
TEST_F(CatalogUse, AProductOpenedWithTheKeysKeepsThemOnItsPage)
{
    openTheDemoPharmacy();
    clickText(ui::catalogueOf(&window()).shellNavProducts());
    ASSERT_TRUE(reach(QStringLiteral("/products")));
    ASSERT_NE(find(QStringLiteral("products-search")), nullptr);
    type(QStringLiteral("Panadol"));
    ASSERT_TRUE(test::processEventsUntil(
        [&] {
            auto* shown = find<QAbstractItemView>(QStringLiteral("products-list"), 0);
            return shown && shown->model() && shown->model()->rowCount() == 1;
        },
        5000));
    key(Qt::Key_Down);
    key(Qt::Key_Return);
    const QString product = productByBarcode(QStringLiteral("5901000000111"), "id").toString();
    ASSERT_TRUE(reach(QStringLiteral("/products/") + product)) << "at " << location().toStdString();
    ASSERT_NE(find(QStringLiteral("overview-page")), nullptr);
    // The page settles: its data comes in and it is built again.
    ASSERT_TRUE(test::sceneAtRest()) << "the window never came to rest; the keys are on " << where();
    EXPECT_TRUE(keysWithin(QStringLiteral("product-overview-screen"))) << "the keys went to " << where();
    key(Qt::Key_Return);
    ASSERT_TRUE(test::sceneAtRest()) << "the window never came to rest; the keys are on " << where();
    EXPECT_NE(location(), QStringLiteral("/home")) << "Return on the product's page left it for the dashboard";
}

// A click that lands beside the search field, on the band it stands in (as one does while the
// page still settles under the pointer), leaves the keys where they were: the letters typed
// next go on into the search.
TEST_F(CatalogUse, AClickBesideTheProductsSearchLeavesItTheKeys)
{
    openTheDemoPharmacy();
    go(QStringLiteral("/products"));
    ASSERT_TRUE(reach(QStringLiteral("/products")));
    auto* search = find(QStringLiteral("products-search"));
    ASSERT_NE(search, nullptr);
    ASSERT_NE(find(QStringLiteral("products-list")), nullptr);
    clickAt(*search->findChild<QLineEdit*>());
    type(QStringLiteral("am"));
    QWidget* band = find(QStringLiteral("kpage-pinned"));
    ASSERT_NE(band, nullptr);
    // Just below the field, inside the band.
    const QPoint below = search->mapTo(band, QPoint(search->width() / 2, search->height() + 2));
    ASSERT_TRUE(band->rect().contains(below));
    ASSERT_EQ(band->childAt(below), nullptr) << "no control there";
    clickAt(*band, below);
    type(QStringLiteral("ox"));
    EXPECT_EQ(search->findChild<QLineEdit*>()->text(), QStringLiteral("amox"))
        << "the keys went to " << focusName().toStdString();
}

// From the search field Tab walks the row under it before the list: the camera, the category
// filter, then the rows; Shift+Tab walks back the same way, also after a search made the
// chips again.
TEST_F(CatalogUse, TabWalksTheProductsFiltersBeforeTheRows)
{
    openTheDemoPharmacy();
    go(QStringLiteral("/products"));
    ASSERT_TRUE(reach(QStringLiteral("/products")));
    auto* search = find(QStringLiteral("products-search"));
    ASSERT_NE(search, nullptr);
    ASSERT_NE(find(QStringLiteral("category-chip-choose")), nullptr);
    QWidget* rows = find(QStringLiteral("products-list"));
    ASSERT_NE(rows, nullptr);
    clickAt(*search->findChild<QLineEdit*>());
    // A search narrows the rows and makes the chips again with their counts.
    type(QStringLiteral("amox"));
    ASSERT_TRUE(test::processEventsUntil(
        [&] {
            auto* shown = find<QAbstractItemView>(QStringLiteral("products-list"), 0);
            return shown && shown->model() && shown->model()->rowCount() == 2;
        },
        5000))
        << "the two amoxicillin products";
    rows = find(QStringLiteral("products-list"));
    const QStringList forward { QStringLiteral("products-camera"), QStringLiteral("category-chip-choose") };
    for (const QString& name : forward) {
        key(Qt::Key_Tab);
        EXPECT_EQ(focusName().toStdString(), name.toStdString());
    }
    key(Qt::Key_Tab);
    EXPECT_EQ(focused(), rows) << "after the filters the rows, not " << focusName().toStdString();
    key(Qt::Key_Backtab);
    EXPECT_EQ(focusName().toStdString(), "category-chip-choose");
    key(Qt::Key_Backtab);
    EXPECT_EQ(focusName().toStdString(), "products-camera");
}

// "Print labels" from the page's menu turns the list into a choice: the keys stay on the page,
// in the search field (whose arrows walk the rows), instead of on the page's frame, which shows
// no focus and from where Tab leaves the page.
TEST_F(CatalogUse, TheKeysStayInTheProductsSearchWhenItsMenuStartsChoosingLabels)
{
    openTheDemoPharmacy();
    go(QStringLiteral("/products"));
    ASSERT_TRUE(reach(QStringLiteral("/products")));
    click(QStringLiteral("products-more"));
    auto* menu = find<QMenu>(QStringLiteral("products-more-menu"));
    ASSERT_NE(menu, nullptr);
    QAction* print = nullptr;
    for (QAction* action : menu->actions())
        if (action->objectName() == QStringLiteral("products-menu-2"))
            print = action;
    ASSERT_NE(print, nullptr);
    clickAt(*menu, menu->actionGeometry(print).center());
    ASSERT_NE(find(QStringLiteral("products-select-cancel")), nullptr) << "the list chooses labels";
    EXPECT_TRUE(test::processEventsUntil(
        [&] {
            QWidget* search = find(QStringLiteral("products-search"), 0);
            return search && focused() && search->isAncestorOf(focused());
        },
        2000))
        << "the keys went to " << focusName().toStdString();
    key(Qt::Key_Tab);
    EXPECT_EQ(focusName().toStdString(), "products-camera");
}

} // namespace catalog_use_journey_test
