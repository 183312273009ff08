#include "catalog_window.h"

#include "app_state/router/router.h"
#include "features/catalog/view/catalog_nav.h"
#include "features/catalog/view/categories_screen.h"
#include "features/catalog/view/product_list_blocks.h"
#include "features/products/editor/view/product_edit_screen.h"
#include "features/stock/view/product_history_screen.h"
#include "ui/catalog/plain_page.h"
#include "ui/catalogue.h"
#include "ui/controls/sliver_page.h"
#include "ui/controls/text_field.h"

#include <QMenu>
#include <QPointer>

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

    // The editor for a new product (with the trimmed ingredient), the form of an existing one
    // on its focus, and the stock history: each a page of its own that leaving closes.
    CatalogNav::openProductEditor(*host, nullptr, QStringLiteral("  Paracetamol "));
    w.settle();
    ASSERT_NE(w.newest<PlainPage>(), nullptr);
    auto* creating = qobject_cast<product_editor::ProductEditScreen*>(w.newest<PlainPage>()->content());
    ASSERT_NE(creating, nullptr);
    ASSERT_TRUE(test::processEventsUntil([&] { return creating->form() != nullptr; }));
    EXPECT_EQ(creating->form()->setup().prefillIngredient, u"Paracetamol");
    EXPECT_FALSE(creating->form()->setup().detail);
    CatalogNav::leaveProductEditor(*creating, nullptr);
    w.settle();
    EXPECT_EQ(w.newest<PlainPage>(), nullptr);

    CatalogNav::openProductEdit(*host, nullptr, QStringLiteral("p-cola"), QStringLiteral("preis"));
    w.settle();
    ASSERT_NE(w.newest<PlainPage>(), nullptr);
    auto* editing = qobject_cast<product_editor::ProductEditScreen*>(w.newest<PlainPage>()->content());
    ASSERT_NE(editing, nullptr);
    ASSERT_TRUE(test::processEventsUntil([&] { return editing->form() != nullptr; }));
    ASSERT_TRUE(editing->form()->setup().detail);
    EXPECT_EQ(editing->form()->setup().detail->product.id, u"p-cola");
    EXPECT_EQ(editing->form()->setup().focusKey, u"preis");
    CatalogNav::leaveProductEditor(*editing, nullptr);
    w.settle();
    EXPECT_EQ(w.newest<PlainPage>(), nullptr);

    CatalogNav::openProductHistory(*host, nullptr, QStringLiteral("p-cola"));
    w.settle();
    ASSERT_NE(w.newest<PlainPage>(), nullptr);
    auto* history = qobject_cast<stock::ProductHistoryScreen*>(w.newest<PlainPage>()->content());
    ASSERT_NE(history, nullptr);
    auto* back = w.find<QWidget>(QStringLiteral("history-back"));
    ASSERT_NE(back, nullptr);
    w.click(back);
    EXPECT_EQ(w.newest<PlainPage>(), nullptr) << "the history's back button closes its page";

    CatalogNav::openMissingPage(*host);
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

TEST(ProductListBlocks, TheResetButtonShowsExactlyWhileThePageHidesItsFilterRow)
{
    CatalogWindow w;
    int cleared = 0;
    QPointer<ProductSearchRow> row;
    ui::KSliverPage::Options options;
    options.title = QStringLiteral("Products");
    options.pinned = [&](QWidget& parent) {
        row = new ProductSearchRow({ .narrowed = true, .onClearNarrowing = [&cleared] { ++cleared; } }, &parent);
        return row.data();
    };
    options.filters = [](QWidget& parent) {
        auto* filters = new QWidget(&parent);
        filters->setFixedHeight(60);
        return filters;
    };
    options.slivers = [](QWidget& parent, const ui::KPageLayout&) {
        auto* tall = new QWidget(&parent);
        tall->setFixedHeight(4000);
        return std::vector<QWidget*> { tall };
    };
    auto* page = w.show(new ui::KSliverPage(std::move(options), &w.window));
    ASSERT_NE(row, nullptr);
    EXPECT_FALSE(row->resetShown()) << "the filter row is in sight";
    page->setScrollOffset(page->maxScrollOffset());
    w.settle();
    ASSERT_TRUE(page->filtersHidden().value());
    EXPECT_TRUE(row->resetShown());
    EXPECT_EQ(row->resetButton()->accessibleDescription(), ui::catalogueOf(row).uiFiltersActive());
    QTest::mouseClick(row->resetButton(), Qt::LeftButton);
    EXPECT_EQ(cleared, 1);
    page->setScrollOffset(0);
    w.settle();
    EXPECT_FALSE(row->resetShown());
}

} // namespace
} // namespace catalog_nav_test
} // namespace tarlex::catalog
