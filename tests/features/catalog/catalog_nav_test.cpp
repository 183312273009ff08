/*
 * Checks how moves between the catalog pages change the router's location and which page then
 * stands on top. The first two tests use a bare router and compare locations, including the query
 * text and whether there is a page to go back to. The third puts the program's routed screens into
 * a window and follows each move to the page it builds and back to the product list. The last one
 * passes no router at all and expects the window to stay as it was. Screens are built through the
 * event loop, so the window tests settle it after a move before they look at the top page.
 */
#include "../routed_screens.h"
#include "catalog_window.h"

#include "app_state/router/router.h"
#include "features/catalog/state/catalog_nav.h"
#include "features/catalog/view/categories_screen.h"
#include "features/products/editor/view/product_edit_screen.h"
#include "features/products/list/view/products_screen.h"
#include "features/stock/view/product_history_screen.h"

#include <gtest/gtest.h>

namespace tarlex::catalog {
namespace catalog_nav_test {
namespace {

using catalog_window::CatalogWindow;

TEST(CatalogNav, OpensTheProductPagesByTheirLocations)
{
    CatalogWindow w;
    app_state::Router router({}, app_state::Location::parse(QStringLiteral("/products")));
    struct Case {
        std::function<void()> move;
        const char* expected;
    };
    // Blank ingredients count as none and add no query. Others are trimmed and percent-encoded:
    // the & in "para & co" becomes %26, as a bare one would end the value there. Given both an
    // ingredient and a product id, the id wins and the ingredient is dropped.
    const std::vector<Case> cases {
        { [&] { CatalogNav::openProductEditor(&router); }, "/products/new" },
        { [&] { CatalogNav::openProductEditor(&router, QStringLiteral("   ")); }, "/products/new" },
        { [&] { CatalogNav::openProductEditor(&router, QStringLiteral(" para & co ")); },
            "/products/new?wirkstoff=para%20%26%20co" },
        { [&] { CatalogNav::openProductEditor(&router, QStringLiteral("x"), QStringLiteral("p1")); }, "/products/p1" },
        { [&] { CatalogNav::openProductEdit(&router, QStringLiteral("p1"), QStringLiteral("preis")); },
            "/products/p1/edit?feld=preis" },
        { [&] { CatalogNav::openProductHistory(&router, QStringLiteral("p1")); }, "/products/p1/history" },
        { [&] { CatalogNav::openCategories(&router); }, "/categories" },
    };
    for (const Case& c : cases) {
        // Every case starts again from the list, so that a page left by the case before cannot be
        // what canPop() finds.
        router.go(QStringLiteral("/products"));
        c.move();
        EXPECT_EQ(router.currentLocation().toString(), QString::fromLatin1(c.expected));
        EXPECT_TRUE(router.canPop()) << c.expected;
    }
}

TEST(CatalogNav, LeavingLandsOnTheListOrTheFallback)
{
    CatalogWindow w;
    app_state::Router router({}, app_state::Location::parse(QStringLiteral("/products/p1/history")));
    // Removes whatever the start location has put beneath itself. With nothing left to go back to,
    // leaving has to use the fallback.
    while (router.canPop())
        router.pop();
    CatalogNav::leaveProductEditor(&router, QStringLiteral("/products/p1"));
    EXPECT_EQ(router.currentLocation().toString(), u"/products/p1");
    router.push(app_state::Location::parse(QStringLiteral("/products/p1/edit")));
    // Now there is a page below the edit form, so leaving goes back to /products/p1 and needs no
    // fallback.
    CatalogNav::leaveProductEditor(&router);
    EXPECT_EQ(router.currentLocation().toString(), u"/products/p1");
    router.go(QStringLiteral("/customers"));
    // Neither a page below nor a fallback is given here, so the product list is the last resort.
    CatalogNav::leaveProductEditor(&router);
    EXPECT_EQ(router.currentLocation().toString(), u"/products");
    router.go(QStringLiteral("/categories"));
    router.push(app_state::Location::parse(QStringLiteral("/products/p1")));
    // Unlike leaving the editor, this does not stop at the page below: it passes over /categories,
    // lands on the list and leaves nothing to go back to.
    CatalogNav::leaveToProductList(&router);
    EXPECT_EQ(router.currentLocation().toString(), u"/products");
    EXPECT_FALSE(router.canPop());
}

TEST(CatalogNav, ThePagesAreTheProgramsRoutedScreensAndLeavingClosesThem)
{
    CatalogWindow w;
    test::RoutedScreens routed(QStringLiteral("/products"));
    w.show(routed.makeView(*w.container, w.window));
    // top() gives null when the page on top is of another type, so these checks tell which screen
    // is showing and not merely that there is one.
    ASSERT_NE(routed.top<product_list::ProductsScreen>(), nullptr);
    CatalogNav::openCategories(&routed.router);
    w.settle();
    auto* screen = routed.top<CategoriesScreen>();
    ASSERT_NE(screen, nullptr);
    // The routed screen reads the window's providers.
    w.settle();
    EXPECT_EQ(screen->categoryModel().items().size(), 3u);
    CatalogNav::leaveToProductList(&routed.router);
    w.settle();
    EXPECT_EQ(routed.location(), u"/products");
    EXPECT_NE(routed.top<product_list::ProductsScreen>(), nullptr);
    EXPECT_FALSE(routed.router.canPop());

    // The editor for a new product (with the trimmed ingredient), the form of an existing one
    // on its focus, and the stock history: each a page of its own that leaving closes.
    CatalogNav::openProductEditor(&routed.router, QStringLiteral("  Paracetamol "));
    w.settle();
    auto* creating = routed.top<product_editor::ProductEditScreen>();
    ASSERT_NE(creating, nullptr);
    // The form appears some time after its screen, so the test has to wait before it reads
    // setup().
    ASSERT_TRUE(test::processEventsUntil([&] { return creating->form() != nullptr; }));
    EXPECT_EQ(creating->form()->setup().prefillIngredient, u"Paracetamol");
    // An empty detail marks a new product; the edit page further down has one, with the stored
    // product in it.
    EXPECT_FALSE(creating->form()->setup().detail);
    CatalogNav::leaveProductEditor(&routed.router);
    w.settle();
    EXPECT_EQ(routed.location(), u"/products");
    EXPECT_NE(routed.top<product_list::ProductsScreen>(), nullptr);

    CatalogNav::openProductEdit(&routed.router, QStringLiteral("p-cola"), QStringLiteral("preis"));
    w.settle();
    auto* editing = routed.top<product_editor::ProductEditScreen>();
    ASSERT_NE(editing, nullptr);
    ASSERT_TRUE(test::processEventsUntil([&] { return editing->form() != nullptr; }));
    ASSERT_TRUE(editing->form()->setup().detail);
    EXPECT_EQ(editing->form()->setup().detail->product.id, u"p-cola");
    // The key travels through the location as the feld part of the query and reaches the form
    // unchanged.
    EXPECT_EQ(editing->form()->setup().focusKey, u"preis");
    CatalogNav::leaveProductEditor(&routed.router);
    w.settle();
    EXPECT_EQ(routed.location(), u"/products");

    CatalogNav::openProductHistory(&routed.router, QStringLiteral("p-cola"));
    w.settle();
    auto* history = routed.top<stock::ProductHistoryScreen>();
    ASSERT_NE(history, nullptr);
    auto* back = w.find<QWidget>(QStringLiteral("history-back"));
    ASSERT_NE(back, nullptr);
    // Uses the page's own button rather than CatalogNav, so the wiring between the button and the
    // router is tested as well.
    w.click(back);
    EXPECT_EQ(routed.location(), u"/products") << "the history's back button closes its page";
    EXPECT_EQ(routed.top<stock::ProductHistoryScreen>(), nullptr);

    // A location the program does not have is the router's not-found page; leaving it
    // returns to the list as well.
    routed.router.push(app_state::Location::parse(QStringLiteral("/products/p-cola/nowhere")));
    w.settle();
    ASSERT_NE(routed.view->currentScreen(), nullptr);
    EXPECT_EQ(routed.view->currentScreen()->objectName(), u"not-found");
    CatalogNav::leaveProductEditor(&routed.router);
    w.settle();
    EXPECT_EQ(routed.location(), u"/products");
}

TEST(CatalogNav, WithoutARouterAMoveDoesNothing)
{
    CatalogWindow w;
    // Gives the window visible content, so that the check at the end can tell if a move hid it.
    auto* host = w.show(new QWidget(&w.window));
    const std::vector<std::function<void()>> moves {
        [] { CatalogNav::openProductEditor(nullptr, QStringLiteral("x")); },
        [] { CatalogNav::openProductEditor(nullptr, std::nullopt, QStringLiteral("p-cola")); },
        [] { CatalogNav::openProductEdit(nullptr, QStringLiteral("p-cola")); },
        [] { CatalogNav::openProductHistory(nullptr, QStringLiteral("p-cola")); },
        [] { CatalogNav::openCategories(nullptr); },
        [] { CatalogNav::leaveProductEditor(nullptr); },
        [] { CatalogNav::leaveToProductList(nullptr); },
        [] { OfferNav::openOfferForm(nullptr); },
        [] { OfferNav::openCouponCodes(nullptr, QStringLiteral("o1")); },
    };
    // findChildren() searches all levels, so a page built anywhere inside the window would raise
    // this count.
    const qsizetype before = w.window.findChildren<QWidget*>().size();
    for (const auto& move : moves) {
        move();
        // Settling after each move gives a page that is built late the time to appear before the
        // widgets are counted again.
        w.settle();
    }
    EXPECT_EQ(w.window.findChildren<QWidget*>().size(), before) << "no page is built over the window";
    EXPECT_TRUE(host->isVisible());
}

} // namespace
} // namespace catalog_nav_test
} // namespace tarlex::catalog
