/*
 * Checks the catalog's locations in two layers: the first two tests move a bare Router and compare
 * the location text it reports, while the third mounts RoutedScreens in a CatalogWindow and also
 * looks at which screen is on top. The last test shows a product overview without a router and
 * presses its controls. In the mounted test a move is followed by settle() before top() is asked,
 * because the page is replaced as events run. A screen pointer is good only until the next move
 * away from its page.
 */
#include "../routed_screens.h"
#include "catalog_window.h"

#include "app_state/router/router.h"
#include "app_state/router/routes.h"
#include "features/catalog/view/categories_screen.h"
#include "features/catalog/view/product_overview_screen.h"
#include "features/products/editor/view/product_edit_screen.h"
#include "features/products/list/view/products_screen.h"
#include "features/stock/view/product_history_screen.h"

#include <gtest/gtest.h>

namespace tarlex::catalog {
namespace catalog_routes_test {
namespace {

using catalog_window::CatalogWindow;

TEST(CatalogRoutes, OpensTheProductPagesByTheirLocations)
{
    CatalogWindow w;
    app_state::Router router({}, app_state::Location::parse(QStringLiteral("/products")));
    // The move is stored as a callback so that it runs inside the loop, after the router has been
    // put back on the list, and not while the table is being built.
    struct Case {
        std::function<void()> move;
        const char* expected;
    };
    // The ingredient is trimmed first: three spaces leave nothing, so no query is added. " para &
    // co " becomes "para & co" and is then percent-encoded, the space as %20 and the ampersand as
    // %26, which keeps it from splitting the query in two.
    const std::vector<Case> cases {
        { [&] { router.push(app_state::Routes::productNew()); }, "/products/new" },
        { [&] { router.push(app_state::Routes::productNewWithIngredient(QStringLiteral("   "))); }, "/products/new" },
        { [&] { router.push(app_state::Routes::productNewWithIngredient(QStringLiteral(" para & co "))); },
            "/products/new?wirkstoff=para%20%26%20co" },
        { [&] { router.push(app_state::Routes::product(QStringLiteral("p1"))); }, "/products/p1" },
        { [&] { router.push(app_state::Routes::productEdit(QStringLiteral("p1"), QStringLiteral("preis"))); },
            "/products/p1/edit?feld=preis" },
        { [&] { router.push(app_state::Routes::productHistory(QStringLiteral("p1"))); }, "/products/p1/history" },
        { [&] { router.push(app_state::Routes::categories()); }, "/categories" },
    };
    for (const Case& c : cases) {
        // Going to the list empties the stack below it, so each case starts alike. A true canPop()
        // afterwards shows that the move put a page on top and did not replace the list.
        router.go(QStringLiteral("/products"));
        c.move();
        EXPECT_EQ(router.currentLocation().toString(), QString::fromLatin1(c.expected));
        EXPECT_TRUE(router.canPop()) << c.expected;
    }
}

TEST(CatalogRoutes, LeavingLandsOnTheListOrTheFallback)
{
    CatalogWindow w;
    app_state::Router router({}, app_state::Location::parse(QStringLiteral("/products/p1/history")));
    // The number of pages that the start location puts on the stack is left open. Popping until
    // nothing is left guarantees that the next backOr has to take its fallback.
    while (router.canPop())
        router.pop();
    router.backOr(app_state::Routes::product(QStringLiteral("p1")));
    EXPECT_EQ(router.currentLocation().toString(), u"/products/p1");
    // With the edit page pushed over /products/p1, backOr pops to that page and ignores the
    // fallback /products.
    router.push(app_state::Location::parse(QStringLiteral("/products/p1/edit")));
    router.backOr(app_state::Routes::products());
    EXPECT_EQ(router.currentLocation().toString(), u"/products/p1");
    // A go leaves no earlier page behind, so backOr cannot return to /products/p1 and lands on its
    // fallback instead.
    router.go(QStringLiteral("/customers"));
    router.backOr(app_state::Routes::products());
    EXPECT_EQ(router.currentLocation().toString(), u"/products");
    router.go(QStringLiteral("/categories"));
    router.push(app_state::Location::parse(QStringLiteral("/products/p1")));
    // Both /categories and the page pushed over it are dropped by this go, which is why canPop()
    // is false although a push came before.
    router.go(app_state::Routes::products());
    EXPECT_EQ(router.currentLocation().toString(), u"/products");
    EXPECT_FALSE(router.canPop());
}

TEST(CatalogRoutes, ThePagesAreTheProgramsRoutedScreensAndLeavingClosesThem)
{
    CatalogWindow w;
    test::RoutedScreens routed(QStringLiteral("/products"));
    w.show(routed.makeView(*w.container, w.window));
    ASSERT_NE(routed.top<product_list::ProductsScreen>(), nullptr);
    routed.router.push(app_state::Routes::categories());
    w.settle();
    auto* screen = routed.top<CategoriesScreen>();
    ASSERT_NE(screen, nullptr);
    // The routed screen reads the window's providers.
    w.settle();
    EXPECT_EQ(screen->categoryModel().items().size(), 3u);
    routed.router.go(app_state::Routes::products());
    w.settle();
    EXPECT_EQ(routed.location(), u"/products");
    EXPECT_NE(routed.top<product_list::ProductsScreen>(), nullptr);
    EXPECT_FALSE(routed.router.canPop());

    // The editor for a new product (with the trimmed ingredient), the form of an existing one
    // on its focus, and the stock history: each a page of its own that leaving closes.
    routed.router.push(app_state::Routes::productNewWithIngredient(QStringLiteral("  Paracetamol ")));
    w.settle();
    auto* creating = routed.top<product_editor::ProductEditScreen>();
    ASSERT_NE(creating, nullptr);
    // The screen exists before its form does, so form() is polled until it is set; the lines below
    // dereference it.
    ASSERT_TRUE(test::processEventsUntil([&] { return creating->form() != nullptr; }));
    EXPECT_EQ(creating->form()->setup().prefillIngredient, u"Paracetamol");
    // An empty detail marks the form of a new product; the edit form further down carries the
    // loaded product there.
    EXPECT_FALSE(creating->form()->setup().detail);
    routed.router.backOr(app_state::Routes::products());
    w.settle();
    EXPECT_EQ(routed.location(), u"/products");
    EXPECT_NE(routed.top<product_list::ProductsScreen>(), nullptr);

    routed.router.push(app_state::Routes::productEdit(QStringLiteral("p-cola"), QStringLiteral("preis")));
    w.settle();
    auto* editing = routed.top<product_editor::ProductEditScreen>();
    ASSERT_NE(editing, nullptr);
    ASSERT_TRUE(test::processEventsUntil([&] { return editing->form() != nullptr; }));
    ASSERT_TRUE(editing->form()->setup().detail);
    EXPECT_EQ(editing->form()->setup().detail->product.id, u"p-cola");
    EXPECT_EQ(editing->form()->setup().focusKey, u"preis");
    routed.router.backOr(app_state::Routes::products());
    w.settle();
    EXPECT_EQ(routed.location(), u"/products");

    routed.router.push(app_state::Routes::productHistory(QStringLiteral("p-cola")));
    w.settle();
    auto* history = routed.top<stock::ProductHistoryScreen>();
    ASSERT_NE(history, nullptr);
    auto* back = w.find<QWidget>(QStringLiteral("history-back"));
    ASSERT_NE(back, nullptr);
    // The click settles the window itself, so the location and the top screen can be read straight
    // after it.
    w.click(back);
    EXPECT_EQ(routed.location(), u"/products") << "the history's back button closes its page";
    EXPECT_EQ(routed.top<stock::ProductHistoryScreen>(), nullptr);

    // A location the program does not have is the router's not-found page; leaving it
    // returns to the list as well.
    routed.router.push(app_state::Location::parse(QStringLiteral("/products/p-cola/nowhere")));
    w.settle();
    ASSERT_NE(routed.view->currentScreen(), nullptr);
    EXPECT_EQ(routed.view->currentScreen()->objectName(), u"not-found");
    routed.router.backOr(app_state::Routes::products());
    w.settle();
    EXPECT_EQ(routed.location(), u"/products");
}

TEST(CatalogRoutes, WithoutARouterAMoveDoesNothing)
{
    // A product overview shown on its own, as a plain page over the window: every move it offers
    // (back, the form, a field of it, a label) leaves the window as it is.
    CatalogWindow w;
    auto* screen = w.show(new ProductOverviewScreen(*w.container, nullptr, QStringLiteral("p-cola"), &w.window));
    ASSERT_TRUE(test::processEventsUntil([&] { return w.find<QWidget>(QStringLiteral("overview-page")) != nullptr; }));
    w.settle();
    // The baseline is taken after settling, so widgets that are still being built are not counted
    // as the result of a click. A page opened over the window would raise this number.
    const qsizetype before = w.window.findChildren<QWidget*>().size();
    for (const char* name : { "editor-back", "overview-edit", "overview-label", "tile-price", "overview-main" }) {
        auto* control = w.find<QWidget>(QString::fromLatin1(name));
        ASSERT_NE(control, nullptr) << name;
        w.click(control);
        EXPECT_EQ(w.window.findChildren<QWidget*>().size(), before) << name << ": no page is built over the window";
    }
    EXPECT_TRUE(screen->isVisible());
}

} // namespace
} // namespace catalog_routes_test
} // namespace tarlex::catalog
