// The till's product grid over a long list holds only the pages around what it shows: pages
// far from view are parked (their products let go) and load again when the grid comes back
// to them, while the count, the order and the changes of shown products stay as they were.
#include "features/pos/state/pos_cart_controller.h"
#include "features/pos/state/pos_product_pages.h"
#include "features/pos/till_fixture.h"
#include "features/pos/view/products/product_results.h"
#include "features/pos/view/products/product_results_model.h"
#include "pos_cart_support.h"

#include <QScrollBar>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <map>

namespace pos_product_window_test {

namespace {

using namespace tarlex;
using namespace tarlex::pos;

constexpr int kProducts = 1200; // ten pages

QString idOf(int i)
{
    return QStringLiteral("p%1").arg(i, 4, 10, QLatin1Char('0'));
}

class ProductWindowTest : public tarlex::test::TillFixture {
protected:
    void SetUp() override
    {
        addStore();
        linkCurrency(QStringLiteral("IQD"), true, 0);
        db().transaction([&] {
            for (int i = 0; i < kProducts; ++i)
                addProduct({ .id = idOf(i), .name = QStringLiteral("Item ") + idOf(i), .priceIqd = 500 });
        });
        results = new ProductResults(*container,
            { .currency = QStringLiteral("IQD"), .design = PosDesign::of(PosPreset::standard) }, &till.root);
        results->setGeometry(till.root.rect());
        till.root.show();
        ASSERT_TRUE(tarlex::test::processEventsUntil([&] { return results->view() == ProductResults::View::grid; }));
    }

    QScrollBar& bar() { return *results->verticalScrollBar(); }
    PosProductPages pages()
    {
        const auto value = container->read(posProductPagesProvider);
        return value.hasValue() ? value.value() : PosProductPages();
    }
    // The products of the cells in view, by row; false when one of them is still parked.
    bool recordShown(std::map<int64_t, QString>& seen)
    {
        const auto [first, count] = results->cellsInView();
        for (int64_t row = first; row < first + count; ++row) {
            const PosProduct* product = results->productAt(row);
            if (!product)
                return false;
            seen[row] = product->id;
        }
        return count > 0;
    }
    // Scrolls to `value` and waits until every cell in view shows its product.
    void scrollTo(int value, std::map<int64_t, QString>& seen)
    {
        bar().setValue(value);
        EXPECT_TRUE(tarlex::test::processEventsUntil([&] { return recordShown(seen); })) << "at " << value;
    }
    // Scrolls to the end, page after page, until the whole list is counted.
    void scrollThrough(std::map<int64_t, QString>& seen)
    {
        ASSERT_TRUE(tarlex::test::processEventsUntil(
            [&] {
                bar().setValue(bar().maximum());
                recordShown(seen);
                return results->resultCount() == kProducts && !results->hasMore();
            },
            60000));
        scrollTo(bar().maximum(), seen);
    }
    size_t heldPages()
    {
        size_t held = 0;
        for (const PosProductPage& page : pages().pages)
            held += page.isParked() ? 0 : 1;
        return held;
    }

    tarlex::pos::testing::TillWindow till { "en", true, QSize(1280, 800) };
    ProductResults* results = nullptr;
};

// Which pages the list holds for the page it shows: a few before, a few after, and the last
// one asked for.
TEST(PosPageHeldTest, PagesAroundTheShownOneAndTheLast)
{
    struct Case {
        int64_t page, pageCount, shown;
        bool held;
    };
    const Case cases[] = {
        { 0, 1, 0, true },
        { 4, 10, 0, true },
        { 5, 10, 0, false },
        { 9, 10, 0, true },
        { 0, 10, 5, false },
        { 3, 10, 5, true },
        { 2, 10, 5, false },
        { 9, 10, 5, true },
        { 0, 10, 2, true },
    };
    for (const Case& c : cases)
        EXPECT_EQ(posPageHeld(c.page, c.pageCount, c.shown), c.held)
            << c.page << " of " << c.pageCount << " showing " << c.shown;
}

// Scrolled to the end, the first pages are parked, the count and the scroll range stay; back
// at the top they load again and show the very same products in the very same rows.
TEST_F(ProductWindowTest, FarPagesGoAndComeBackWithTheSameRows)
{
    std::map<int64_t, QString> seen;
    scrollThrough(seen);
    const int range = bar().maximum();
    EXPECT_EQ(results->resultCount(), kProducts);
    EXPECT_EQ(pages().pages.size(), 11u) << "ten full pages and the empty one that ends the paging";
    EXPECT_TRUE(pages().pages.front().isParked()) << "the first page is far from the end";
    EXPECT_LE(heldPages(), size_t(kPosPagesBefore + kPosPagesAfter + 2));
    EXPECT_EQ(results->productAt(0), nullptr);
    EXPECT_FALSE(results->resultsModel().data(results->resultsModel().index(0), Qt::DisplayRole).isValid());
    EXPECT_LT(results->sorted().size(), size_t(kProducts)) << "the parked products are let go";

    std::map<int64_t, QString> again;
    for (int value = range; value >= 0; value -= 700) {
        scrollTo(value, again);
        EXPECT_EQ(results->resultCount(), kProducts);
        EXPECT_EQ(bar().maximum(), range) << "the scroll bar stays right while pages come and go";
    }
    scrollTo(0, again);
    EXPECT_FALSE(pages().pages.front().isParked());
    EXPECT_TRUE(pages().pages[7].isParked()) << "the pages at the end are parked in turn";
    ASSERT_GT(again.size(), 100u);
    for (const auto& [row, id] : again) {
        EXPECT_EQ(id, idOf(int(row))) << "row " << row;
        if (seen.contains(row)) {
            EXPECT_EQ(seen[row], id) << "row " << row;
        }
    }
}

// A product shown after the list came back to its page changes in place: its row announces
// the change and shows the new stock; the count stays.
TEST_F(ProductWindowTest, AChangeOfAShownProductReachesItsRow)
{
    std::map<int64_t, QString> seen;
    scrollThrough(seen);
    scrollTo(0, seen);
    const int row = int(results->cellsInView().first) + 1;
    ASSERT_NE(results->productAt(row), nullptr);
    const QString id = results->productAt(row)->id;
    QSignalSpy changed(&results->resultsModel(), &QAbstractItemModel::dataChanged);
    ProductsCompanion patch;
    patch.stockQtyMilli = int64_t(77000);
    update(db(), app().products(), patch, QStringLiteral("id = ?"), { id });
    ASSERT_TRUE(tarlex::test::processEventsUntil(
        [&] { return results->productAt(row) && results->productAt(row)->stockMilli == 77000; }));
    EXPECT_EQ(results->productAt(row)->id, id);
    bool reached = false;
    for (const QList<QVariant>& args : changed) {
        const int first = args[0].toModelIndex().row();
        const int last = args[1].toModelIndex().row();
        reached = reached || (first <= row && row <= last);
    }
    EXPECT_TRUE(reached) << "the row is announced, not the list reset";
    EXPECT_EQ(results->resultCount(), kProducts);
}

// A new search starts a new list: reset to its own count, shown from its first page.
TEST_F(ProductWindowTest, ANewSearchResets)
{
    std::map<int64_t, QString> seen;
    scrollThrough(seen);
    ASSERT_GT(container->read(posPageWindowProvider), 0);
    QSignalSpy reset(&results->resultsModel(), &QAbstractItemModel::modelReset);
    container->notifier(posFilterProvider).setText(QStringLiteral("Item p001"));
    ASSERT_TRUE(tarlex::test::processEventsUntil([&] { return results->resultCount() == 10; }));
    EXPECT_GE(reset.count(), 1);
    EXPECT_EQ(container->read(posPageWindowProvider), 0);
    EXPECT_EQ(results->productAt(0)->id, idOf(10));
    EXPECT_EQ(results->productAt(9)->id, idOf(19));
    EXPECT_FALSE(results->hasMore());
}

} // namespace

} // namespace pos_product_window_test
