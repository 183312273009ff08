#include "catalog_window.h"

#include "app_state/router/router.h"
#include "features/catalog/view/catalog_nav.h"
#include "features/catalog/view/categories_screen.h"
#include "features/catalog/view/plain_page.h"
#include "features/catalog/view/product_list_blocks.h"
#include "ui/controls/text_field.h"

#include <QMenu>

#include <gtest/gtest.h>

namespace tarlex::catalog {
namespace catalog_nav_test {
namespace {

using catalog_window::CatalogWindow;

TEST(CatalogNav, OpensTheProductPagesByTheirLocations)
{
    CatalogWindow w;
    auto* host = w.show(new QWidget(&w.window));
    app_state::Router router({}, app_state::Location::parse(QStringLiteral("/products")));
    struct Case {
        std::function<void()> move;
        const char* expected;
    };
    const std::vector<Case> cases {
        { [&] { CatalogNav::openProductEditor(*host, &router); }, "/products/new" },
        { [&] { CatalogNav::openProductEditor(*host, &router, QStringLiteral("   ")); }, "/products/new" },
        { [&] { CatalogNav::openProductEditor(*host, &router, QStringLiteral(" para & co ")); },
            "/products/new?wirkstoff=para%20%26%20co" },
        { [&] { CatalogNav::openProductEditor(*host, &router, QStringLiteral("x"), QStringLiteral("p1")); },
            "/products/p1" },
        { [&] { CatalogNav::openProductEdit(*host, &router, QStringLiteral("p1"), QStringLiteral("preis")); },
            "/products/p1/edit?feld=preis" },
        { [&] { CatalogNav::openProductHistory(*host, &router, QStringLiteral("p1")); }, "/products/p1/history" },
        { [&] { CatalogNav::openCategories(*host, &router); }, "/categories" },
    };
    for (const Case& c : cases) {
        router.go(QStringLiteral("/products"));
        c.move();
        EXPECT_EQ(router.currentLocation().toString(), QString::fromLatin1(c.expected));
        EXPECT_TRUE(router.canPop()) << c.expected;
    }
}

TEST(CatalogNav, LeavingLandsOnTheListOrTheFallback)
{
    CatalogWindow w;
    auto* host = w.show(new QWidget(&w.window));
    app_state::Router router({}, app_state::Location::parse(QStringLiteral("/products/p1/history")));
    while (router.canPop())
        router.pop();
    CatalogNav::leaveProductEditor(*host, &router, QStringLiteral("/products/p1"));
    EXPECT_EQ(router.currentLocation().toString(), u"/products/p1");
    router.push(app_state::Location::parse(QStringLiteral("/products/p1/edit")));
    CatalogNav::leaveProductEditor(*host, &router);
    EXPECT_EQ(router.currentLocation().toString(), u"/products/p1");
    router.go(QStringLiteral("/customers"));
    CatalogNav::leaveProductEditor(*host, &router);
    EXPECT_EQ(router.currentLocation().toString(), u"/products");
    router.go(QStringLiteral("/categories"));
    router.push(app_state::Location::parse(QStringLiteral("/products/p1")));
    CatalogNav::leaveToProductList(*host, &router);
    EXPECT_EQ(router.currentLocation().toString(), u"/products");
    EXPECT_FALSE(router.canPop());
}

TEST(CatalogNav, WithoutARouterPagesArePushedOverTheWindowAndClosedAgain)
{
    CatalogWindow w;
    auto* host = w.show(new QWidget(&w.window));
    CatalogNav::openCategories(*host, nullptr);
    w.settle();
    auto* page = w.newest<PlainPage>();
    ASSERT_NE(page, nullptr);
    auto* screen = qobject_cast<CategoriesScreen*>(page->content());
    ASSERT_NE(screen, nullptr);
    // The pushed screen reads the opener's providers.
    w.settle();
    EXPECT_EQ(screen->categoryModel().items().size(), 3u);
    CatalogNav::leaveToProductList(*screen, nullptr);
    w.settle();
    EXPECT_EQ(w.newest<PlainPage>(), nullptr);

    CatalogNav::openProductEditor(*host, nullptr);
    w.settle();
    auto* missing = w.find<QWidget>(QStringLiteral("catalog-missing-page"));
    ASSERT_NE(missing, nullptr);
    CatalogNav::leaveProductEditor(*missing, nullptr);
    w.settle();
    EXPECT_EQ(w.newest<PlainPage>(), nullptr);
}

TEST(ProductListBlocks, TheMoreMenuOffersImportOnlyToThoseWhoMay)
{
    CatalogWindow w;
    auto* host = w.show(new QWidget(&w.window));
    std::vector<ProductsMenuEntry> chosen;
    ProductsMoreMenu plain(
        false, [&chosen](ProductsMenuEntry e) { chosen.push_back(e); }, host);
    EXPECT_EQ(plain.entries(),
        (std::vector<ProductsMenuEntry> { ProductsMenuEntry::categories, ProductsMenuEntry::printLabels }));
    EXPECT_EQ(plain.objectName(), u"products-more");
    EXPECT_GE(plain.minimumWidth(), 48);
    ProductsMoreMenu importing(
        true, [&chosen](ProductsMenuEntry e) { chosen.push_back(e); }, host);
    ASSERT_EQ(importing.entries().size(), 3u);
    EXPECT_EQ(importing.entries().back(), ProductsMenuEntry::import);
    importing.menu()->actions().back()->trigger();
    ASSERT_EQ(chosen.size(), 1u);
    EXPECT_EQ(int(chosen.front()), 1);
}

TEST(ProductListBlocks, TheSearchRowReportsTypingAndHasACameraOnlyWhenGiven)
{
    CatalogWindow w;
    auto* host = w.show(new QWidget(&w.window));
    QStringList typed;
    ProductSearchRow bare({ .onQuery = [&typed](const QString& text) { typed << text; } }, host);
    EXPECT_EQ(bare.cameraButton(), nullptr);
    EXPECT_EQ(bare.resetButton(), nullptr);
    QTest::keyClicks(bare.field()->lineEdit(), QStringLiteral("ab"));
    EXPECT_EQ(typed.back(), u"ab");
    int cleared = 0;
    int scans = 0;
    ProductSearchRow narrowed(
        { .narrowed = true, .onCamera = [&scans] { ++scans; }, .onClearNarrowing = [&cleared] { ++cleared; } }, host);
    ASSERT_NE(narrowed.cameraButton(), nullptr);
    QTest::mouseClick(narrowed.cameraButton(), Qt::LeftButton);
    EXPECT_EQ(scans, 1);
    // Outside a page nothing hides the filter row, so the reset stays away.
    narrowed.show();
    w.settle();
    EXPECT_FALSE(narrowed.resetShown());
}

} // namespace
} // namespace catalog_nav_test
} // namespace tarlex::catalog
