/*
 * Drives the product grid and the panel around it in real, offscreen-sized windows over a till
 * database, and checks what a cashier would see: paging, taps, keys, pictures, categories, hints
 * and lot expiry. Each test seeds products first, opens a window, then turns the event loop until
 * the widget reaches the expected state, because rows arrive in later turns. The widgets read
 * everything through the fixture's provider container, so a test changes the filter, the stock or
 * the page window there and looks at the widget afterwards. Windows are locals of the tests and
 * own their widgets, which therefore go before the container does.
 */
#include "data/repositories/setup_authority.h"
#include "features/pos/state/pos_cart_controller.h"
#include "features/pos/state/pos_product_pages.h"
#include "features/pos/till_fixture.h"
#include "features/pos/view/products/category_bar.h"
#include "features/pos/view/products/product_panel.h"
#include "features/pos/view/products/product_results_model.h"
#include "pos_cart_support.h"
#include "support/screen_grab.h"

#include "data/providers/data_providers.h"
#include "data/providers/stock_lot_providers.h"
#include "data/providers/stock_repository_provider.h"
#include "data/repositories/catalog_repository.h"
#include "ui/controls/state_views.h"
#include "ui/controls/text_field.h"
#include "ui/theme_scope.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

namespace pos_product_panel_test {

namespace {

using namespace tarlex;
using namespace tarlex::pos;

// Every test gets its own instance, so the seeded rows, the container and the taps never carry
// over from one test to another.
class ProductPanelTest : public tarlex::test::TillFixture {
protected:
    void SetUp() override
    {
        addStore();
        // The products seeded here are priced in IQD, and a product the till cannot price is left
        // out of the list. Without this link the grid would stay empty and the waits for it would
        // run out.
        linkCurrency(QStringLiteral("IQD"), true, 0);
    }
    // The index is padded to four digits, so the names sort as text in number order up to 10000
    // products: "Item p0002" comes before "Item p0010", which "p2" and "p10" would not. Prices run
    // from 250 to 2250 and stock in thousandths from -1000 to 3000, so index 0 is below zero,
    // index 1 is at zero and index 4 has 3 units.
    void addProducts(int count, const std::optional<QString>& category = std::nullopt)
    {
        for (int i = 0; i < count; ++i) {
            const QString id = QStringLiteral("p%1").arg(i, 4, 10, QLatin1Char('0'));
            addProduct({ .id = id,
                .name = QStringLiteral("Item ") + id,
                .categoryId = category,
                .priceIqd = 250 * (1 + i % 9),
                .stockMilli = (i % 5) * 1000 - 1000 });
        }
    }
    // Returns only once the first rows are in, since the grid view stands for a loaded, non-empty
    // list; products must be seeded before the call. The window owns the returned widget. The wait
    // is an EXPECT because an ASSERT cannot be used in a function that returns a value, so after a
    // timeout the caller still gets a pointer.
    ProductResults* resultsIn(QWidget& window, PosDesign design = PosDesign::of(PosPreset::standard))
    {
        auto* results = new ProductResults(*container,
            { .currency = QStringLiteral("IQD"),
                .design = design,
                .onProductTap = [this](const PosProduct& p) { tapped.push_back(p.id); } },
            &window);
        results->setGeometry(window.rect());
        window.show();
        EXPECT_TRUE(tarlex::test::processEventsUntil([&] { return results->view() == ProductResults::View::grid; }));
        return results;
    }
    // Ids in the order they were tapped, written by the callback that resultsIn installs. That
    // callback holds the fixture, not the window.
    std::vector<QString> tapped;
};

// 300 products make pages of 120, 120 and 60. The last page is short, so it ends the paging by
// itself and no empty fourth page is needed.
TEST_F(ProductPanelTest, PagesInAtTheEndAndPaintsOnlyVisibleCells)
{
    addProducts(300);
    tarlex::pos::testing::TillWindow till("en", true, QSize(1280, 800));
    ProductResults* results = resultsIn(till.root);
    ASSERT_EQ(results->sorted().size(), 120u);
    EXPECT_TRUE(results->hasMore());
    EXPECT_EQ(results->aboveGrid(), 28) << "the more hint while more pages can load";
    tarlex::test::drainEvents();
    results->viewport()->repaint();
    const auto [first, painted] = results->lastPainted();
    EXPECT_EQ(first, 0);
    EXPECT_GT(painted, 0);
    EXPECT_LT(painted, int64_t(results->sorted().size())) << "a viewport of 800 shows a few rows, not the page";
    // The bound is ten rows of cells: 800 / 100 gives 8 rows for the height and 2 more allow for
    // rows cut at the top and bottom. It holds for any column count the width gives.
    EXPECT_LE(painted, results->columns() * (800 / 100 + 2));
    EXPECT_EQ(results->viewport()->findChildren<QWidget*>().size(), 0) << "cells are painted, not widgets";

    // Scrolling to the end asks for the next page, once per frame.
    results->verticalScrollBar()->setValue(results->verticalScrollBar()->maximum());
    // The page is awaited before scrolling again, because the bar's maximum grows with the new
    // rows. A second jump made too early would go to the old end.
    ASSERT_TRUE(tarlex::test::processEventsUntil([&] { return results->sorted().size() == 240u; }));
    results->verticalScrollBar()->setValue(results->verticalScrollBar()->maximum());
    ASSERT_TRUE(
        tarlex::test::processEventsUntil([&] { return results->sorted().size() == 300u && !results->hasMore(); }));
    const auto pages = container->read(posProductPagesProvider);
    ASSERT_TRUE(pages.hasValue());
    // The widget merges each page into what it already sorted. Comparing with a sort of all pages
    // at once catches a merge that is right within a page but wrong across a page border.
    EXPECT_EQ(results->sorted(), tillSortedPages(pages.value(), QStringLiteral("en")))
        << "pages sorted as they come in give the order of the whole list";
    // The counter is taken after the last page came in, so the comparison below sees just the
    // requests that this further jump to the end would cause.
    const int64_t requests = results->pageRequests();
    results->verticalScrollBar()->setValue(results->verticalScrollBar()->maximum());
    tarlex::test::drainEvents();
    EXPECT_EQ(results->pageRequests(), requests) << "no request once every page is loaded";
    EXPECT_EQ(results->aboveGrid(), 28) << "the hint stays while more than one page is loaded";
    results->viewport()->repaint();
    // With 300 results and a few rows in view, the end of the list starts well past index 200. A
    // first painted index near 0 would mean the paint range ignores the scroll position.
    EXPECT_GT(results->lastPainted().first, 200);
    EXPECT_LE(results->lastPainted().second, results->columns() * (800 / 100 + 2));
    EXPECT_FALSE(tarlex::testing::saveScreenGrab(till.root, QStringLiteral("pos-results-end-en-dark")).isEmpty());
}

// Cell rectangles are in viewport coordinates, so they can be clicked and compared with the
// viewport's height directly, and they move as the view scrolls.
TEST_F(ProductPanelTest, TapsRightToLeftColumnsAndTheMarkedResult)
{
    addProducts(200);
    tarlex::pos::testing::TillWindow till("ar", false, QSize(1024, 700));
    ProductResults* results = resultsIn(till.root);
    const QRectF a = results->cellRect(0);
    const QRectF b = results->cellRect(1);
    EXPECT_GT(a.left(), b.left()) << "the first result stands in the rightmost column";
    QTest::mouseClick(results->viewport(), Qt::LeftButton, {}, a.center().toPoint());
    ASSERT_EQ(tapped.size(), 1u);
    EXPECT_EQ(tapped[0], results->sorted()[0].id);

    // A result below the view scrolls so that its bottom is 12 above the edge; marking it
    // again scrolls no more.
    ProductResultsInputs inputs { .currency = QStringLiteral("IQD"), .design = PosDesign::of(PosPreset::standard) };
    // Index 100 lies within the first page of 120 but below a view 700 high, so showing it needs a
    // scroll and no further page.
    inputs.markedIndex = 100;
    results->setInputs(inputs);
    tarlex::test::drainEvents();
    const QRectF marked = results->cellRect(100);
    // The scroll bar holds whole numbers while cell edges are fractional, hence the tolerance of
    // 1.5.
    EXPECT_NEAR(marked.bottom(), results->viewport()->height() - 12, 1.5);
    // The view is moved away by hand and the same mark is given again. The index already revealed
    // is remembered, so the cashier's own scrolling is not undone whenever the inputs are set
    // anew.
    results->verticalScrollBar()->setValue(0);
    results->setInputs(inputs);
    tarlex::test::drainEvents();
    EXPECT_EQ(results->verticalScrollBar()->value(), 0);
    EXPECT_EQ(results->revealedIndex(), 100);
    // An index past the results counts as none.
    inputs.markedIndex = 500;
    // 500 is past the 200 products there are. The remembered index goes back to -1, so a later
    // valid mark counts as new.
    results->setInputs(inputs);
    EXPECT_EQ(results->revealedIndex(), -1);
}

// The results' model follows the pages in place: a product whose stock changes is one changed
// row, a page more is rows appended, and only another search is another list.
TEST_F(ProductPanelTest, TheResultsModelChangesRowsInPlaceAndResetsForAnotherSearch)
{
    addProducts(300);
    tarlex::pos::testing::TillWindow till("en", true, QSize(1280, 800));
    ProductResults* results = resultsIn(till.root);
    const ProductResultsModel& model = results->resultsModel();
    QSignalSpy resets(&model, &QAbstractItemModel::modelReset);
    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
    QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
    // The spies are attached after the first page is in, so that its arrival is not counted. At
    // least 120 rows is all that is certain here.
    ASSERT_GE(model.rowCount(), 120);

    QScrollBar* bar = results->verticalScrollBar();
    // The jump to the end is repeated on every turn, since each page moves the maximum further
    // down. Both conditions are needed: all 300 rows present and the paging known to be over.
    ASSERT_TRUE(tarlex::test::processEventsUntil([&] {
        bar->setValue(bar->maximum());
        return model.rowCount() == 300 && !results->hasMore();
    }));
    ASSERT_GE(inserted.size(), 1);
    // The arguments of rowsInserted are parent, first and last, so index 2 is the last new row:
    // 299 for a list of 300.
    EXPECT_EQ(inserted.back()[2].toInt(), 299);
    EXPECT_EQ(resets.size(), 0) << "a page more is rows appended";

    inserted.clear();
    changed.clear();
    // A copy, because the list it comes from changes with the write below and its id is still
    // needed afterwards.
    const PosProduct fifth = results->sorted()[5];
    ProductsCompanion patch;
    // Seeded stock never exceeds 3000, so 77000 can come only from this write. The stock does not
    // take part in the comparison of places here: the product has to stay at row 5.
    patch.stockQtyMilli = int64_t(77000);
    update(db(), app().products(), patch, QStringLiteral("id = ?"), { fifth.id });
    ASSERT_TRUE(tarlex::test::processEventsUntil([&] { return results->productAt(5)->stockMilli == 77000; }));
    EXPECT_EQ(resets.size(), 0);
    EXPECT_EQ(inserted.size(), 0);
    // One signal whose first and last row are both 5. A signal over the whole list would also show
    // the right stock but would make every tile look changed.
    ASSERT_EQ(changed.size(), 1) << "only the product that changed";
    EXPECT_EQ(changed[0][0].toModelIndex().row(), 5);
    EXPECT_EQ(changed[0][1].toModelIndex().row(), 5);
    EXPECT_EQ(results->productAt(5)->id, fifth.id);

    // The text matches p0000 to p0099, which is 100 of the 300 products; "Item p0100" does not
    // contain it. 100 rows fit in one page, so the count is final as soon as the model resets.
    container->notifier(posFilterProvider).setText(QStringLiteral("p00"));
    ASSERT_TRUE(tarlex::test::processEventsUntil([&] { return resets.size() == 1; }));
    EXPECT_EQ(model.rowCount(), 100);
}

// With the focus on the grid the keys move a framed result, mirrored in Arabic, and Enter taps it.
TEST_F(ProductPanelTest, KeysMoveTheFramedResultAndEnterTapsIt)
{
    addProducts(200);
    tarlex::pos::testing::TillWindow till("ar", false, QSize(1024, 700));
    ProductResults* results = resultsIn(till.root);
    // A widget has the keyboard focus only while its window is the active one, so the window is
    // activated before the focus is set. Otherwise hasFocus would be false.
    QApplication::setActiveWindow(&till.root);
    results->setFocus();
    ASSERT_TRUE(results->hasFocus());
    QTest::keyClick(results, Qt::Key_Home);
    EXPECT_EQ(results->currentIndex().row(), 0);
    EXPECT_TRUE(results->cellFor(0).marked);
    QTest::keyClick(results, Qt::Key_Left);
    EXPECT_EQ(results->currentIndex().row(), 1) << "left is the next result right to left";
    QTest::keyClick(results, Qt::Key_Down);
    // Left went from 0 to 1, and Down then moves by one full row of cells and keeps the column.
    // With 5 columns, for example, that would be index 6.
    const int row = 1 + results->columns();
    EXPECT_EQ(results->currentIndex().row(), row);
    EXPECT_FALSE(results->cellFor(0).marked);
    QTest::keyClick(results, Qt::Key_Return);
    ASSERT_EQ(tapped.size(), 1u);
    EXPECT_EQ(tapped[0], results->sorted()[size_t(row)].id);
    // The keys move the current index alone. A selection as well would be a second state that
    // could disagree with the frame.
    EXPECT_FALSE(results->selectionModel()->hasSelection()) << "moving over the results selects nothing";
}

// The provider's list is empty throughout and its filter is never touched, so the text shown
// follows from the inputs alone: filterEmpty false means that a search found nothing, not that the
// catalog has no products.
TEST_F(ProductPanelTest, EmptyCatalogAndEmptySearch)
{
    tarlex::pos::testing::TillWindow till("en", true, QSize(800, 600));
    auto* results = new ProductResults(
        *container, { .currency = QStringLiteral("IQD"), .design = PosDesign::of(PosPreset::standard) }, &till.root);
    results->setGeometry(till.root.rect());
    till.root.show();
    ASSERT_TRUE(tarlex::test::processEventsUntil([&] { return results->view() == ProductResults::View::empty; }));
    auto labelsOf = [](QWidget* w) {
        QStringList texts;
        for (QLabel* l : w->findChildren<QLabel*>())
            texts << l->text();
        return texts;
    };
    EXPECT_TRUE(labelsOf(results->stateView())
                    .contains(QStringLiteral("Add your first product \u2014 it shows up here right away.")));

    int created = 0;
    int cleared = 0;
    // Both handlers are given and creating a product wins the one button. Without onCreateProduct,
    // as in the next inputs, the same button clears the search.
    results->setInputs({ .currency = QStringLiteral("IQD"),
        .design = PosDesign::of(PosPreset::list),
        .onCreateProduct = [&] { ++created; },
        .onClearSearch = [&] { ++cleared; },
        .filterEmpty = false });
    tarlex::test::drainEvents();
    ASSERT_EQ(results->view(), ProductResults::View::empty);
    EXPECT_TRUE(labelsOf(results->stateView()).contains(QStringLiteral("No product found.")));
    auto* action = static_cast<ui::EmptyState*>(results->stateView())->actionButton();
    ASSERT_NE(action, nullptr);
    EXPECT_EQ(action->text(), QStringLiteral("Add product"));
    action->click();
    EXPECT_EQ(created, 1);

    results->setInputs({ .currency = QStringLiteral("IQD"),
        .design = PosDesign::of(PosPreset::list),
        .onClearSearch = [&] { ++cleared; },
        .filterEmpty = false });
    tarlex::test::drainEvents();
    // The button is looked up again instead of reusing the pointer, as new inputs may have
    // replaced the state view and what is in it.
    action = static_cast<ui::EmptyState*>(results->stateView())->actionButton();
    ASSERT_NE(action, nullptr);
    EXPECT_EQ(action->text(), QStringLiteral("Clear search"));
    action->click();
    EXPECT_EQ(cleared, 1);
}

TEST_F(ProductPanelTest, AFailedListShowsAFriendlyTextWithoutTechnicalDetail)
{
    // The container is exchanged before any widget exists, since a widget made earlier would still
    // refer to the old one. The new one keeps the fixture's database path and clock and replaces
    // just the raw pages.
    container = std::make_unique<state::ProviderContainer>(
        std::vector<state::Override> {
            databasePathProvider.overrideWithValue(dir.filePath(QStringLiteral("till.sqlite"))),
            appClockProvider.overrideWithValue(clock),
            posRawPageProvider.overrideWith(
                [](state::Ref&, const PosPageKey&, state::StreamSink<std::vector<ProductListItem>> sink) {
                    // An error worded like one from the database, so that a leak into the window
                    // can be found by the table name in it.
                    sink.addError("no such table: product_prices");
                }),
        },
        state::ContainerOptions { .scheduler = [](std::function<void()>) {} });
    tarlex::pos::testing::TillWindow till("en", true, QSize(800, 600));
    auto* results = new ProductResults(
        *container, { .currency = QStringLiteral("IQD"), .design = PosDesign::of(PosPreset::standard) }, &till.root);
    results->setGeometry(till.root.rect());
    till.root.show();
    ASSERT_TRUE(tarlex::test::processEventsUntil([&] { return results->view() == ProductResults::View::error; }));
    // The cast is right only because the wait above saw the error view; in the empty view the same
    // call gives another type.
    auto* error = static_cast<ui::ErrorView*>(results->stateView());
    EXPECT_EQ(error->messageLabel()->text(),
        lookupAppLocalizations(AppLocale::fromTag(QStringLiteral("en"))).commonErrorGeneric());
    EXPECT_EQ(error->detailLabel(), nullptr) << "what went wrong goes to the log";
    // Searching all labels under the view, not just the message, also catches the raw text if it
    // turns up somewhere else.
    for (QLabel* label : error->findChildren<QLabel*>())
        EXPECT_FALSE(label->text().contains(QStringLiteral("product_prices")));
    ASSERT_NE(error->retryButton(), nullptr);
}

// Finds a descendant at any depth by its object name, so these names are part of what the tests
// rely on. An unknown name gives null, and the callers use the result without a check.
QWidget* child(QWidget* root, const char* name)
{
    return root->findChild<QWidget*>(QString::fromLatin1(name));
}

// A product's image path is a key of the store's pictures, never a file the grid opens: without
// a loader no picture is drawn and no row makes room for one, and a picture the loader cannot
// give is asked for once and then leaves its row short.
TEST_F(ProductPanelTest, PicturesComeOnlyThroughTheLoader)
{
    // The path leads to a real, readable picture. If the grid opened files by itself, the case
    // without a loader would show it and get a tall first row.
    QTemporaryDir files;
    const QString file = files.filePath(QStringLiteral("tea.png"));
    QImage picture(40, 40, QImage::Format_RGB32);
    picture.fill(Qt::green);
    ASSERT_TRUE(picture.save(file));
    // "Apple tea" sorts before every "Item ...", which puts the one product with a picture into
    // the first row and leaves the second row without any. The two heights can then be compared.
    addProduct({ .id = QStringLiteral("a1"), .name = QStringLiteral("Apple tea"), .priceIqd = 500, .imagePath = file });
    addProducts(20);
    struct Case {
        const char* name;
        bool loader;
        bool gives;
        bool tallFirstRow;
    } cases[] = {
        { "no loader", false, false, false },
        { "a loader with the picture", true, true, true },
        { "a loader without it", true, false, false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Declared inside the loop and before the window: each case counts its own requests, and
        // the loader's reference to the list outlives the widget that holds the loader.
        std::vector<QString> asked;
        ProductResultsInputs inputs { .currency = QStringLiteral("IQD"), .design = PosDesign::of(PosPreset::standard) };
        if (c.loader) {
            // The answer is given at once, so the callback argument is not needed. An empty answer
            // stands for a picture the store does not have.
            inputs.loadImage = [&asked, gives = c.gives](const QString& path, const QSize&,
                                   const std::function<void()>&) -> std::optional<QImage> {
                asked.push_back(path);
                if (!gives)
                    return std::nullopt;
                QImage image(20, 20, QImage::Format_RGB32);
                image.fill(Qt::red);
                return image;
            };
        }
        tarlex::pos::testing::TillWindow till("en", true, QSize(1000, 700));
        auto* results = new ProductResults(*container, inputs, &till.root);
        results->setGeometry(till.root.rect());
        till.root.show();
        ASSERT_TRUE(tarlex::test::processEventsUntil([&] { return results->view() == ProductResults::View::grid; }));
        ASSERT_EQ(results->sorted().front().id, QStringLiteral("a1"));
        // Two paints with the event loop between them: the first asks for the picture and lets the
        // row heights settle, the second would ask again if the answer, given or missing, were not
        // remembered.
        results->viewport()->repaint();
        tarlex::test::drainEvents();
        results->viewport()->repaint();
        ASSERT_GE(results->rowHeights().size(), 2u);
        EXPECT_EQ(results->rowHeights()[0] > results->rowHeights()[1], c.tallFirstRow);
        if (c.loader) {
            ASSERT_FALSE(asked.empty());
            EXPECT_EQ(asked.front(), file);
            EXPECT_EQ(std::count(asked.begin(), asked.end(), file), 1)
                << "a given picture is kept, a missing one is not asked for again";
        }
    }
}

TEST_F(ProductPanelTest, SearchRowAndCategoryPlacementByWidth)
{
    addCategory(QStringLiteral("c1"), QStringLiteral("#10B981"));
    addCategory(QStringLiteral("c2"), QStringLiteral("#F59E0B"));
    addProducts(30, QStringLiteral("c1"));
    tarlex::pos::testing::TillWindow till("en", true, QSize(1280, 800));
    auto* column = new QVBoxLayout(&till.root);
    column->setContentsMargins(0, 0, 0, 0);
    // By default a layout gives its window a minimum size from its contents. Without a constraint
    // the window can really shrink to the 359 tried below.
    column->setSizeConstraint(QLayout::SetNoConstraint);
    ProductPanelOptions options { .currency = QStringLiteral("IQD"), .design = PosDesign::of(PosPreset::standard) };
    // The handlers do nothing because these buttons are only looked at here, for their names and
    // sizes, and never pressed.
    options.onCamera = [] {};
    options.onCustomAmount = [] {};
    options.onToggleHidden = [] {};
    options.wide = true;
    auto* panel = new ProductPanel(*container, options, &till.root);
    column->addWidget(panel);
    till.root.show();
    ASSERT_TRUE(
        tarlex::test::processEventsUntil([&] { return panel->results()->view() == ProductResults::View::grid; }));
    // The categories are read apart from the products, so the grid may be up before the category
    // area exists.
    ASSERT_TRUE(tarlex::test::processEventsUntil([&] { return panel->categoryArea() != nullptr; }));
    EXPECT_NE(qobject_cast<CategorySideBar*>(panel->categoryArea()), nullptr);
    EXPECT_EQ(panel->searchField()->accessibleName(), QStringLiteral("Search products"));
    EXPECT_EQ(child(panel, "pos-custom-amount")->accessibleName(), QStringLiteral("Custom amount"));
    EXPECT_EQ(child(panel, "pos-hide-items")->accessibleName(), QStringLiteral("Hide products"));
    EXPECT_EQ(child(panel, "pos-hide-items")->toolTip(), QStringLiteral("Hide products (F2)"));
    EXPECT_TRUE(panel->hint().keyHint);
    EXPECT_EQ(panel->searchField()->lineEdit()->placeholderText(), QStringLiteral("Scan a barcode or type a name"));
    EXPECT_FALSE(
        tarlex::testing::saveScreenGrab(till.root, QStringLiteral("pos-product-panel-en-dark-1280")).isEmpty());

    // Each limit is tried from both sides: 359 to 360 changes the square buttons from 44 to 56 and
    // the gap from 4 to 8, and 559 to 560 brings the side bar. The wide option stays true all
    // along, so the changes come from the panel's own width.
    struct Case {
        int width;
        int square;
        int gap;
        bool side;
    } cases[] = { { 359, 44, 4, false }, { 360, 56, 8, false }, { 559, 56, 8, false }, { 560, 56, 8, true } };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.width);
        till.root.resize(c.width, 700);
        tarlex::test::drainEvents();
        EXPECT_EQ(child(panel, "pos-camera")->width(), c.square);
        EXPECT_EQ(panel->searchRow()->layout()->spacing(), c.gap);
        EXPECT_EQ(qobject_cast<CategorySideBar*>(panel->categoryArea()) != nullptr, c.side);
        EXPECT_EQ(child(panel, "pos-custom-amount")->accessibleName(), QStringLiteral("Custom amount"));
        // Of the widths tried, 559 and 560 get here. On the narrower ones the button may be
        // smaller than its size hint, and its accessible name still tells what it does.
        if (c.width >= 480) {
            EXPECT_GE(child(panel, "pos-custom-amount")->width(), child(panel, "pos-custom-amount")->sizeHint().width())
                << "where the row has room the label is never cut for the search field";
        }
    }

    // A tap on a category narrows the list; the side bar's selection follows the filter.
    till.root.resize(1280, 800);
    tarlex::test::drainEvents();
    // Fetched again after every step that can rebuild the category area, as a pointer from before
    // the resize or the tap may no longer be valid.
    auto* side = qobject_cast<CategorySideBar*>(panel->categoryArea());
    ASSERT_NE(side, nullptr);
    // The chip at index 1 is the one of c1, so the categories start after a first chip that is not
    // one of them.
    side->chips()[1]->click();
    tarlex::test::drainEvents();
    EXPECT_EQ(container->read(posFilterProvider).categoryId, QStringLiteral("c1"));
    side = qobject_cast<CategorySideBar*>(panel->categoryArea());
    ASSERT_NE(side, nullptr);
    EXPECT_TRUE(side->chips()[1]->selected());
    panel->clearFilter();
    tarlex::test::drainEvents();
    // Clearing gives no category at all, not an empty id, which would be a filter of its own.
    EXPECT_EQ(container->read(posFilterProvider).categoryId, std::nullopt);
}

TEST_F(ProductPanelTest, WithProductsHiddenTheSearchFieldHasAStrongIdleBorder)
{
    tarlex::pos::testing::TillWindow till("ar", false, QSize(700, 400));
    auto* column = new QVBoxLayout(&till.root);
    column->setContentsMargins(0, 0, 0, 0);
    ProductPanelOptions options { .currency = QStringLiteral("IQD"), .design = PosDesign::of(PosPreset::standard) };
    auto* panel = new ProductPanel(*container, options, &till.root);
    column->addWidget(panel);
    till.root.show();
    tarlex::test::drainEvents();
    const QColor primary = ui::paletteOf(panel).primary;
    // Kept across both setOptions calls below, so the panel has to change its search field in
    // place. A field made anew would also lose the text being typed.
    QLineEdit* line = panel->searchField()->lineEdit();
    // The pixel just inside the outer edge, halfway down the straight side, of the idle field.
    const auto innerEdge = [&] {
        // A focused field has another border, so the focus is dropped before each grab. Column 1
        // is the second pixel: a border of 1 ends before it and a border of 2 covers it, which is
        // how one pixel tells the two apart.
        line->clearFocus();
        const QImage image = line->grab().toImage();
        return QColor(image.pixel(1, image.height() / 2));
    };
    EXPECT_EQ(panel->searchField()->idleBorder(), std::nullopt);
    // Drawn colours may differ from the palette's by rounding.
    const auto isPrimary = [&](const QColor& c) {
        return std::abs(c.red() - primary.red()) <= 6 && std::abs(c.green() - primary.green()) <= 6
            && std::abs(c.blue() - primary.blue()) <= 6;
    };
    EXPECT_FALSE(isPrimary(innerEdge())) << "the theme's one-pixel border";

    options.hidden = true;
    panel->setOptions(options);
    tarlex::test::drainEvents();
    // The option is checked as a value and then in the painted pixel, since a border that is set
    // but never drawn would pass the first check alone.
    EXPECT_EQ(panel->searchField()->idleBorder(), std::optional<ui::SearchFieldBorder>({ primary, 2 }));
    EXPECT_TRUE(isPrimary(innerEdge())) << innerEdge().name().toStdString();
    EXPECT_FALSE(tarlex::testing::saveScreenGrab(till.root, QStringLiteral("pos-product-panel-ar-hidden")).isEmpty());

    options.hidden = false;
    panel->setOptions(options);
    tarlex::test::drainEvents();
    EXPECT_EQ(panel->searchField()->idleBorder(), std::nullopt);
    EXPECT_FALSE(isPrimary(innerEdge()));
}

// The count over the results with products hidden: the products loaded so far, as pages come
// in and while pages far from view are parked.
TEST_F(ProductPanelTest, WithProductsHiddenTheCountFollowsTheLoadedPages)
{
    // All 1000 names contain "Item", so the filter set below narrows nothing and there are more
    // products than the eight pages loaded here.
    addProducts(1000);
    tarlex::pos::testing::TillWindow till("en", false, QSize(700, 500));
    auto* column = new QVBoxLayout(&till.root);
    ProductPanelOptions options { .currency = QStringLiteral("IQD"), .design = PosDesign::of(PosPreset::standard) };
    options.hidden = true;
    options.typing = true;
    auto* panel = new ProductPanel(*container, options, &till.root);
    column->addWidget(panel);
    container->notifier(posFilterProvider).setText(QStringLiteral("Item"));
    till.root.show();
    // A missing or hidden label reads as an empty text, so the wait goes on until the label is
    // really visible.
    const auto countText = [&] {
        const auto* label = panel->findChild<QLabel*>(QStringLiteral("pos-hidden-results"));
        return label && label->isVisible() ? label->text() : QString();
    };
    ASSERT_TRUE(tarlex::test::processEventsUntil([&] { return countText() == QStringLiteral("120 results"); }))
        << countText().toStdString();
    // Seven requests after the first page make 8 pages of 120, so 960 results. Each page is
    // awaited because a request made while one is still loading is ignored, and the loop would end
    // with fewer pages.
    for (int page = 1; page < 8; ++page) {
        posLoadMore(*container);
        ASSERT_TRUE(tarlex::test::processEventsUntil([&] {
            const auto pages = container->read(posProductPagesProvider);
            return pages.hasValue() && !pages.value().loadingMore && pages.value().pages.size() == size_t(page + 1);
        }));
    }
    tarlex::test::drainEvents();
    EXPECT_EQ(countText(), QStringLiteral("960 results"));
    // Moving the window to the last page, index 7, leaves page 0 far from view. It is then parked,
    // and the count must not drop with it.
    container->notifier(posPageWindowProvider).show(7);
    ASSERT_TRUE(tarlex::test::processEventsUntil([&] {
        const auto pages = container->read(posProductPagesProvider);
        return pages.hasValue() && pages.value().pages.front().isParked();
    }));
    tarlex::test::drainEvents();
    EXPECT_EQ(countText(), QStringLiteral("960 results")) << "parked pages still count";
}

// The lots reach the tiles as the one value every reader shares: a lot received for a shown
// product puts its expiry on the tile at once, and writing the lot off takes it away again.
// Collects what a widget paints: the union of its paint events' regions.
class PaintedRegion final : public QObject {
public:
    explicit PaintedRegion(QWidget& widget) { widget.installEventFilter(this); }
    // Hands over the collected region and starts an empty one, so each call tells only what was
    // painted since the call before.
    QRegion taken() { return std::exchange(m_region, QRegion()); }

protected:
    // Returning false lets the event go on to the widget, which still paints as usual. Returning
    // true would swallow it and leave the tiles undrawn.
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            m_region += static_cast<QPaintEvent*>(event)->region();
        return false;
    }

private:
    QRegion m_region;
};

TEST_F(ProductPanelTest, ALotChangeReachesTheShownTileAtOnce)
{
    addProducts(3);
    // Inactive, so it has no tile, yet it can receive stock. A lot for it changes the shared lots
    // without changing anything shown.
    addProduct({ .id = QStringLiteral("off"), .name = QStringLiteral("Off the list"), .active = false });
    tarlex::pos::testing::TillWindow till("en", true, QSize(1024, 700));
    ProductResults* results = resultsIn(till.root);
    // Places are looked up by id on each use, as they are not fixed while lists reload. The null
    // check covers an index with no product at hand. A miss is reported with ADD_FAILURE, since an
    // ASSERT cannot leave a lambda that returns a value.
    const auto indexOf = [&](const QString& id) -> int64_t {
        for (int64_t i = 0; i < results->resultCount(); ++i) {
            if (results->productAt(i) && results->productAt(i)->id == id)
                return i;
        }
        ADD_FAILURE() << "no tile of " << id.toStdString();
        return -1;
    };
    const auto expiryOf = [&](const QString& id) -> std::optional<TileExpiry> {
        const int64_t index = indexOf(id);
        return index >= 0 ? results->cellFor(index).expiry : std::nullopt;
    };
    // The lots are read on a worker: they come a moment after the first rows.
    ASSERT_TRUE(tarlex::test::processEventsUntil([&] { return container->read(productLotsProvider).hasValue(); }));
    EXPECT_EQ(expiryOf(QStringLiteral("p0001")), std::nullopt);
    tarlex::test::drainEvents();
    // Watched only after the loop has been drained, so paints left over from opening the window
    // are not taken for an answer to the lot.
    PaintedRegion painted(*results->viewport());

    StockRepository& stock = *container->read(stockRepositoryProvider);
    stock.receiveStock(2000, QStringLiteral("2024-03-04"), QStringLiteral("L-1"), std::nullopt, QStringLiteral("p0001"),
        std::nullopt, SetupAuthority::actor());
    // The regions are added up over the turns, because taken() empties the collector each time and
    // the tile may be painted in an earlier turn than the one that passes the other checks.
    // QRegion::contains with a rectangle is true on any overlap, so part of the tile is enough.
    QRegion sincePaint;
    ASSERT_TRUE(tarlex::test::processEventsUntil([&] {
        sincePaint += painted.taken();
        const std::optional<TileExpiry> expiry = expiryOf(QStringLiteral("p0001"));
        return expiry && expiry->badge
            && sincePaint.contains(results->cellRect(indexOf(QStringLiteral("p0001"))).toRect());
    })) << "the received lot's expiry shows on the tile, painted again";

    // Lots read again without a change for the tiles shown (as after a sale of other products)
    // paint no tile.
    const SharedLotsByProduct before = container->read(productLotsProvider).value();
    tarlex::test::drainEvents();
    // Throws away what was painted so far, so that afterOff holds only paints that follow the
    // second lot.
    painted.taken();
    stock.receiveStock(1000, QStringLiteral("2024-03-09"), QStringLiteral("L-2"), std::nullopt, QStringLiteral("off"),
        std::nullopt, SetupAuthority::actor());
    ASSERT_TRUE(
        tarlex::test::processEventsUntil([&] { return container->read(productLotsProvider).value() != before; }));
    // The new lots are in the provider before the widget has reacted to them. Draining gives a
    // wrong repaint the time to happen; without it the check could pass too early.
    tarlex::test::drainEvents();
    const QRegion afterOff = painted.taken();
    for (int64_t i = 0; i < results->resultCount(); ++i)
        EXPECT_FALSE(afterOff.intersects(results->cellRect(i).toRect())) << "tile " << i << " painted again";
    // Still the badge of the first lot. The kind and the number of days are counted from the
    // fixture's clock, so another day there changes both.
    EXPECT_EQ(expiryOf(QStringLiteral("p0001"))->badge->kind, ExpiryBadgeKind::week);
    EXPECT_EQ(expiryOf(QStringLiteral("p0001"))->badge->days, 3);
    EXPECT_EQ(expiryOf(QStringLiteral("p0002")), std::nullopt) << "the other tiles stay as they were";

    const LotsByProduct* lots = loadedLots(container->read(productLotsProvider));
    ASSERT_NE(lots, nullptr);
    ASSERT_EQ(lots->at(QStringLiteral("p0001")).lots.size(), 1u);
    // The whole 2000 that was received is written off, so nothing of the lot remains. A smaller
    // amount would leave stock that still expires.
    stock.writeOffLot(lots->at(QStringLiteral("p0001")).lots.front().id, 2000, std::nullopt, SetupAuthority::actor());
    EXPECT_TRUE(tarlex::test::processEventsUntil([&] { return !expiryOf(QStringLiteral("p0001")); }))
        << "a lot written off leaves no expiry on the tile";
}

TEST_F(ProductPanelTest, SearchHintFitsTheField)
{
    const AppLocalizations en = lookupAppLocalizations(AppLocale::fromTag(QStringLiteral("en")));
    QFont font;
    font.setPixelSize(18);
    const QFontMetricsF m(font);
    // The widths are measured, not fixed, because they depend on the fonts of the machine. The
    // cast cuts the fraction off and the 1 makes up for it, so the text surely fits.
    const int longWidth = int(m.horizontalAdvance(en.uiSgSearchHint())) + 1;
    const int shortWidth = int(m.horizontalAdvance(en.posSearchHintShort())) + 1;
    // Each width is a text's width plus 64 and some slack. A slack of 60 has room for the key
    // hint, which also needs the wide flag; with 10 the long text stays and the key hint goes
    // first. Below that comes the short text, and at 40, less than the 64 alone, the plain word is
    // left.
    struct Case {
        const char* name;
        int width;
        bool wide;
        QString text;
        bool key;
    } cases[] = {
        { "roomy and wide", longWidth + 64 + 60, true, en.uiSgSearchHint(), true },
        { "roomy but not wide", longWidth + 64 + 60, false, en.uiSgSearchHint(), false },
        { "long fits without the key hint", longWidth + 64 + 10, true, en.uiSgSearchHint(), false },
        { "short", shortWidth + 64 + 2, false, en.posSearchHintShort(), false },
        { "nothing fits", 40, true, en.commonSearch(), false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const SearchHint hint = searchHintFor(en, font, c.width, c.wide);
        EXPECT_EQ(hint.text, c.text);
        EXPECT_EQ(hint.keyHint, c.key);
    }
}

TEST_F(ProductPanelTest, GrabsInArabicAndEnglishAtTwoWidths)
{
    addCategory(QStringLiteral("c1"), QStringLiteral("#10B981"));
    addProducts(80, QStringLiteral("c1"));
    // Built by hand with the id of a seeded product, so that the tile of p0003 has a quantity in
    // the cart: 2000 thousandths, or 2 units. The cart lives in the container, so all four windows
    // show it.
    PosProduct inCart;
    inCart.id = QStringLiteral("p0003");
    inCart.nameI18n = LocalizedText { { QStringLiteral("en"), QStringLiteral("Item p0003") } };
    inCart.priceMinor = 1000;
    container->notifier(posCartProvider).add(inCart, 2000);
    struct Case {
        const char* language;
        bool dark;
        QSize size;
        PosPreset preset;
        const char* name;
    } cases[] = {
        { "en", true, QSize(1280, 800), PosPreset::standard, "pos-product-panel-en-dark-wide" },
        { "ar", true, QSize(1280, 800), PosPreset::standard, "pos-product-panel-ar-dark-wide" },
        { "en", false, QSize(390, 800), PosPreset::list, "pos-product-panel-en-light-narrow" },
        { "ar", false, QSize(390, 800), PosPreset::standard, "pos-product-panel-ar-light-narrow" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        tarlex::pos::testing::TillWindow till(c.language, c.dark, c.size);
        auto* column = new QVBoxLayout(&till.root);
        column->setContentsMargins(0, 0, 0, 0);
        ProductPanelOptions options { .currency = QStringLiteral("IQD"), .design = PosDesign::of(c.preset) };
        options.onCustomAmount = [] {};
        options.onToggleHidden = [] {};
        // The panel is told its class by the caller: a width of 390 is compact and 1280 is wide,
        // and no case lies between 600 and 1024, where it would be neither.
        options.compact = c.size.width() < 600;
        options.wide = c.size.width() >= 1024;
        auto* panel = new ProductPanel(*container, options, &till.root);
        column->addWidget(panel);
        till.root.show();
        ASSERT_TRUE(
            tarlex::test::processEventsUntil([&] { return panel->results()->view() == ProductResults::View::grid; }));
        tarlex::test::drainEvents();
        // The picture is for a person to look at. The test itself checks that a grab was saved,
        // not what is in it.
        EXPECT_FALSE(tarlex::testing::saveScreenGrab(till.root, QString::fromLatin1(c.name)).isEmpty());
    }
}

} // namespace

} // namespace pos_product_panel_test
