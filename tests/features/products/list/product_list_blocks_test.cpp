/*
 * Drives the more menu and the search row of the products list as real widgets in a CatalogWindow
 * and watches them through their callbacks. The callbacks write into locals captured by reference,
 * so those locals are declared before the widgets that report to them. The last test builds the
 * search row inside a sliver page, because its reset button depends on how far that page is
 * scrolled.
 */
#include "../../catalog/catalog_window.h"

#include "features/products/list/view/product_list_blocks.h"
#include "ui/catalogue.h"
#include "ui/controls/sliver_page.h"
#include "ui/controls/text_field.h"

#include <QMenu>
#include <QPointer>
#include <QTest>

#include <gtest/gtest.h>

namespace tarlex::catalog {
namespace product_list_blocks_test {
namespace {

using catalog_window::CatalogWindow;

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
    // Import was just found last in entries(), so the last action of the menu stands for it here.
    importing.menu()->actions().back()->trigger();
    // Both menus report into the same vector, so a size of 1 also shows that building them and
    // reading their entries reported nothing.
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
    // Two keys are clicked and the last report must hold the whole text; how many reports came
    // before it is left open.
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
        // The page calls this builder with the parent it wants, so the row is caught in a QPointer
        // for the checks below.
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
        // Far taller than the window, so the page has a range to scroll and the 60 px filter row
        // can leave sight.
        tall->setFixedHeight(4000);
        return std::vector<QWidget*> { tall };
    };
    auto* page = w.show(new ui::KSliverPage(std::move(options), &w.window));
    ASSERT_NE(row, nullptr);
    EXPECT_FALSE(row->resetShown()) << "the filter row is in sight";
    // The offset is set first and the events settled after it; the hidden state is read only once
    // the page has caught up.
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
} // namespace product_list_blocks_test
} // namespace tarlex::catalog
