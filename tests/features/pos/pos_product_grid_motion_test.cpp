/*
 * Drives the product grid in a till window with mouse events, cart changes and accessibility
 * actions, then checks the tap motions, the colour fade and what a screen reader finds. Both
 * motions read their time from the fixture's nowMs, so a test steps through an animation by adding
 * milliseconds and reading the state back. A motion's timer stops only once a tick sees that the
 * time is up, so tests call tick() or run the event loop before they expect rest. Products are
 * added before the grid is built, since gridIn waits until the results are shown.
 */
#include "features/pos/state/pos_cart_controller.h"
#include "features/pos/till_fixture.h"
#include "features/pos/view/products/product_results.h"
#include "features/pos/view/products/tile_fill_fade.h"
#include "features/pos/view/products/tile_tap_motion.h"
#include "pos_cart_support.h"
#include "support/screen_grab.h"

#include "ui/motion.h"
#include "ui/theme_scope.h"

#include <QAccessible>
#include <QImage>
#include <QScrollBar>
#include <QTest>

#include <gtest/gtest.h>

namespace pos_product_grid_motion_test {

namespace {

using namespace tarlex;
using namespace tarlex::pos;

// The product grid's motions (the tap dip and "+1", the colour fade) and the accessible cells,
// with the motions' clock moved by the test.
class ProductGridMotionTest : public tarlex::test::TillFixture {
protected:
    void SetUp() override
    {
        addStore();
        linkCurrency(QStringLiteral("IQD"), true, 0);
    }
    // The ids are padded to four digits so that their order as text is their order as numbers:
    // "p0002" comes before "p0010". The accessibility test counts on p0000 and p0001 being the
    // first two results.
    void addProducts(int count)
    {
        for (int i = 0; i < count; ++i) {
            const QString id = QStringLiteral("p%1").arg(i, 4, 10, QLatin1Char('0'));
            addProduct({ .id = id, .name = QStringLiteral("Item ") + id, .stockMilli = 5000 });
        }
    }
    // Changes the unit of a row that is already in the database, so it has to come after
    // addProducts; with no such id the update would match nothing. Draining the events lets
    // whatever listens to the table catch up before the test goes on.
    void sellByKilo(const QString& id)
    {
        ProductsCompanion patch;
        patch.unitKey = QStringLiteral("kg");
        update(db(), app().products(), patch, QStringLiteral("id = ?"), { id });
        tarlex::test::drainEvents();
    }
    // Builds the grid as a child of the window, which therefore deletes it. The callbacks and
    // clocks capture the fixture, which outlives the window because each test holds its window as
    // a local.
    ProductResults* gridIn(QWidget& window, PosDesign design = PosDesign::of(PosPreset::standard))
    {
        auto* results = new ProductResults(*container,
            { .currency = QStringLiteral("IQD"),
                .design = design,
                .onProductTap =
                    [this](const PosProduct& p) {
                        // Every tap is recorded, but it reaches the cart only when a test asks for
                        // that. The tap motion can so be tested without a cart change starting the
                        // colour fade as well.
                        tapped.push_back(p.id);
                        if (addOnTap)
                            container->notifier(posCartProvider).add(p);
                    } },
            &window);
        results->setGeometry(window.rect());
        window.show();
        // The results arrive through the event loop. Callers index sorted() and cellRect() right
        // after this method returns, so it must not return before the grid is up.
        EXPECT_TRUE(tarlex::test::processEventsUntil([&] { return results->view() == ProductResults::View::grid; }));
        // Both motions share one clock: a step of nowMs moves the dip, the "+1" and the fade
        // together, and between steps time stands still however long the test takes.
        results->tapMotion().setClock([this] { return nowMs; });
        results->fillFade().setClock([this] { return nowMs; });
        return results;
    }
    // The point is in the viewport's coordinates, so the mouse events have to be sent to the
    // viewport and not to the grid itself.
    static QPoint centreOf(ProductResults* results, int64_t index)
    {
        return results->cellRect(index).center().toPoint();
    }

    // Nothing sets this back within a test, so time only goes forward, also across the windows of
    // a test that opens several.
    int64_t nowMs = 1000;
    bool addOnTap = false;
    std::vector<QString> tapped;
};

TEST_F(ProductGridMotionTest, APressedTileDipsUntilReleaseAndNothingRunsAtRest)
{
    addProducts(40);
    tarlex::pos::testing::TillWindow till("en", false, QSize(1024, 700));
    ui::setReduceMotion(till.root, false);
    ProductResults* results = gridIn(till.root);
    // Paints at once, so that the checks for rest below also show that a plain paint starts no
    // timer.
    results->viewport()->repaint();
    TileTapMotion& motion = results->tapMotion();
    EXPECT_FALSE(motion.ticking()) << "no timer at rest";
    EXPECT_FALSE(results->fillFade().ticking());
    const QString id = results->sorted()[0].id;

    QTest::mousePress(results->viewport(), Qt::LeftButton, {}, centreOf(results, 0));
    EXPECT_TRUE(motion.ticking());
    EXPECT_DOUBLE_EQ(motion.scale(id), 1.0);
    nowMs += 40;
    EXPECT_NEAR(motion.scale(id), 0.98, 1e-9) << "half way through the 80 ms dip";
    nowMs += 40;
    // No event loop runs here, so the tick is given by hand. It lets the motion see that the 80 ms
    // are over and stop its timer while the scale stays down.
    motion.tick();
    EXPECT_DOUBLE_EQ(motion.scale(id), TileTapMotion::kDipScale);
    EXPECT_FALSE(motion.ticking()) << "a held dip needs no frames";
    nowMs += 2000;
    EXPECT_DOUBLE_EQ(motion.scale(id), TileTapMotion::kDipScale) << "a long press keeps the dip";
    EXPECT_DOUBLE_EQ(motion.scale(results->sorted()[1].id), 1.0) << "only the pressed tile dips";
    EXPECT_TRUE(tapped.empty()) << "the press alone adds nothing";

    // The tap counts on release, not on press. The release also starts two motions: the 80 ms way
    // back and the longer rise of the "+1".
    QTest::mouseRelease(results->viewport(), Qt::LeftButton, {}, centreOf(results, 0));
    ASSERT_EQ(tapped, std::vector<QString> { id });
    EXPECT_EQ(motion.taps(id), 1);
    nowMs += 40;
    EXPECT_NEAR(motion.scale(id), 0.98, 1e-9) << "on its way back";
    nowMs += 40;
    EXPECT_DOUBLE_EQ(motion.scale(id), 1.0);
    // The scale is back already, but the "+1" is still rising. Only when its time is over too can
    // the tick drop the tile and stop the timer.
    nowMs += TileTapMotion::kRiseMs;
    motion.tick();
    EXPECT_FALSE(motion.ticking());
    EXPECT_TRUE(motion.atRest()) << "a tile at rest is forgotten";

    // A press that ends off its tile adds nothing and still comes back.
    QTest::mousePress(results->viewport(), Qt::LeftButton, {}, centreOf(results, 0));
    QTest::mouseRelease(results->viewport(), Qt::LeftButton, {}, centreOf(results, 5));
    EXPECT_EQ(tapped.size(), 1u);
    // Press and release fell on the same instant of the clock, so the dip had no time to go down;
    // one dip's length later the tile must be at full size in any case.
    nowMs += TileTapMotion::kDipMs;
    EXPECT_DOUBLE_EQ(motion.scale(id), 1.0);
}

TEST_F(ProductGridMotionTest, PlusOneRestartsOnEveryTapAndRisesOutOfItsTile)
{
    addProducts(40);
    tarlex::pos::testing::TillWindow till("en", false, QSize(1024, 700));
    ui::setReduceMotion(till.root, false);
    ProductResults* results = gridIn(till.root);
    TileTapMotion& motion = results->tapMotion();
    // A tile of the second row, so that the row gap above it is in view.
    const int64_t index = results->columns();
    const QString id = results->sorted()[size_t(index)].id;
    const QRect cell = results->cellRect(index).toAlignedRect();
    // A strip in the gap between the rows, 7 to 2 pixels above the tile's top and as wide as its
    // middle third. It leaves out the tile itself, so the dip cannot change it and only something
    // drawn outside the tile can.
    const QRect gapAbove(cell.left() + cell.width() / 3, cell.top() - 7, cell.width() / 3, 6);
    // Taken before any tap, as the picture that the strip is compared with while the "+1" rises
    // and again after it has gone.
    const QImage atRest = results->viewport()->grab().toImage().copy(gapAbove);

    for (int tap = 1; tap <= 3; ++tap) {
        SCOPED_TRACE(tap);
        QTest::mouseClick(results->viewport(), Qt::LeftButton, {}, cell.center());
        // The taps come 100 ms apart, well inside the 400 ms rise, so the tile is never at rest
        // between them and its count goes on: 1, 2, 3.
        EXPECT_EQ(motion.taps(id), tap);
        ASSERT_TRUE(motion.rise(id).has_value());
        EXPECT_DOUBLE_EQ(*motion.rise(id), 0.0) << "each tap starts the rise again";
        nowMs += 100;
        EXPECT_DOUBLE_EQ(*motion.rise(id), 0.25);
    }
    EXPECT_EQ(tapped.size(), 3u);
    nowMs += 200; // 0.75 of the way: the "+1" stands 11 above the tile's top
    const QImage rising = results->viewport()->grab().toImage().copy(gapAbove);
    EXPECT_NE(rising, atRest) << "the \"+1\" is drawn outside its tile";
    EXPECT_FALSE(tarlex::testing::saveScreenGrab(*results, QStringLiteral("pos-grid-plus-one")).isEmpty());
    // 100 + 200 + 100 ms since the last tap make exactly 400, and the end itself already counts as
    // gone.
    nowMs += 100;
    EXPECT_FALSE(motion.rise(id).has_value()) << "gone after 400 ms";
    motion.tick();
    EXPECT_FALSE(motion.ticking());
    // An exact match with the first picture shows that the "+1" left no pixels behind in the gap.
    EXPECT_EQ(results->viewport()->grab().toImage().copy(gapAbove), atRest);
}

TEST_F(ProductGridMotionTest, WhoDipsAndWhoShowsPlusOne)
{
    struct Case {
        const char* name;
        bool kilo;
        bool designMotion;
        bool reduce;
        bool rows;
        bool dips;
        bool plusOne;
    };
    // Either switch alone, the design's or the system's, stops both motions, and so do list rows.
    // The unit stops only the "+1": a product sold by the kilo still dips.
    const Case cases[] = {
        { "a piece with motion on", false, true, false, false, true, true },
        { "a product sold by the kilo", true, true, false, false, true, false },
        { "the design's motion off", false, false, false, false, false, false },
        { "the system asks for reduced motion", false, true, true, false, false, false },
        { "list rows have no tap motion", false, true, false, true, false, false },
    };
    addProducts(12);
    // Only p0000 is sold by the kilo; p0001 stays a piece, so the same products serve every case.
    sellByKilo(QStringLiteral("p0000"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        tapped.clear();
        // Each case gets its own window and grid, because the design is handed over when the grid
        // is built. The list of taps belongs to the fixture and is emptied by hand above.
        tarlex::pos::testing::TillWindow till("en", false, QSize(1024, 700));
        ui::setReduceMotion(till.root, c.reduce);
        PosDesign design = PosDesign::of(PosPreset::standard);
        design.cartMotion = c.designMotion;
        if (c.rows)
            design.style = PosTileStyle::row;
        ProductResults* results = gridIn(till.root, design);
        int64_t index = 0;
        // Finds the product by its id instead of trusting its place in the order. The loop has no
        // other end, so both ids must be among the loaded results, which the 12 products and the
        // wait in gridIn see to.
        while (results->sorted()[size_t(index)].id != (c.kilo ? QStringLiteral("p0000") : QStringLiteral("p0001")))
            ++index;
        const QString id = results->sorted()[size_t(index)].id;
        QTest::mousePress(results->viewport(), Qt::LeftButton, {}, centreOf(results, index));
        // Read at the full depth of the dip, before the release; at the instant of the press the
        // scale is still 1 even for a tile that dips.
        nowMs += TileTapMotion::kDipMs;
        EXPECT_EQ(results->tapMotion().scale(id) < 1, c.dips);
        QTest::mouseRelease(results->viewport(), Qt::LeftButton, {}, centreOf(results, index));
        EXPECT_EQ(tapped, std::vector<QString> { id }) << "the tap adds in every case";
        EXPECT_EQ(results->tapMotion().rise(id).has_value(), c.plusOne);
        nowMs += TileTapMotion::kRiseMs;
        results->tapMotion().tick();
        EXPECT_FALSE(results->tapMotion().ticking());
    }
}

TEST_F(ProductGridMotionTest, ACellsColoursFadeWhenItEntersTheCart)
{
    addProducts(40);
    tarlex::pos::testing::TillWindow till("en", false, QSize(1024, 700));
    ui::setReduceMotion(till.root, false);
    ProductResults* results = gridIn(till.root);
    TileFillFade& fade = results->fillFade();
    // The second cell and not the first, so that the first can show that a neighbour does not fade
    // along.
    const PosProduct product = results->sorted()[1];
    const QRect cell = results->cellRect(1).toAlignedRect();
    // Inside the border, in the padding beside the name: only the fill shows there.
    const QPoint probe(cell.left() + 4, cell.center().y());
    // Each call paints the viewport anew, so the colour is the one for the present nowMs and not
    // that of the last frame on screen.
    const auto fillNow = [&] { return results->viewport()->grab().toImage().pixelColor(probe); };
    const ui::TarlexPalette& palette = ui::paletteOf(results);
    const QColor before = tileColorsOf(palette, std::nullopt, false).background;
    const QColor after = tileColorsOf(palette, std::nullopt, true).background;
    // With equal colours the checks below would say nothing about a fade, so the test stops here.
    ASSERT_NE(before, after);
    // This grab also paints the cell in its old colour before the product enters the cart, which
    // gives the fade something to start from.
    EXPECT_EQ(fillNow(), before);

    container->notifier(posCartProvider).add(product);
    tarlex::test::drainEvents();
    EXPECT_EQ(fillNow(), before) << "the fade starts from the old colour";
    EXPECT_TRUE(fade.fading(product.id));
    EXPECT_FALSE(fade.fading(results->sorted()[0].id)) << "only the cell that changed fades";
    EXPECT_TRUE(fade.ticking());
    nowMs += TileFillFade::kFadeMs / 2;
    const QColor half = fillNow();
    // Strictly between, so a channel that is the same in both colours can never pass. That is why
    // one channel of the three is enough here, and the loop below checks the exact middle.
    const auto between = [](int a, int b, int x) { return std::min(a, b) < x && x < std::max(a, b); };
    EXPECT_TRUE(between(before.red(), after.red(), half.red()) || between(before.green(), after.green(), half.green())
        || between(before.blue(), after.blue(), half.blue()))
        << half.name().toStdString() << " between " << before.name().toStdString() << " and "
        << after.name().toStdString();
    // Every channel must be at the mean of its two ends, give or take 2 for rounding: from 240 to
    // 200, anything from 218 to 222 passes. A channel that does not change has its own value as
    // the mean.
    for (int channel = 0; channel < 3; ++channel) {
        SCOPED_TRACE(channel);
        const int b = channel == 0 ? before.red() : channel == 1 ? before.green() : before.blue();
        const int a = channel == 0 ? after.red() : channel == 1 ? after.green() : after.blue();
        const int h = channel == 0 ? half.red() : channel == 1 ? half.green() : half.blue();
        EXPECT_NEAR(h, (a + b) / 2.0, 2.0) << "linear over 200 ms";
    }
    nowMs += TileFillFade::kFadeMs / 2;
    EXPECT_EQ(fillNow(), after);
    EXPECT_FALSE(fade.fading(product.id));
    // No tick by hand this time: the event loop runs the fade's own timer, which has to find the
    // fade over and stop by itself.
    ASSERT_TRUE(tarlex::test::processEventsUntil([&] { return !fade.ticking(); }));

    // Cells that scroll into view show their colours at once, and the scroll starts nothing.
    results->verticalScrollBar()->setValue(results->verticalScrollBar()->maximum());
    // Paints the cells that came into view right away, so a fade wrongly started by their first
    // paint would show in the next check.
    results->viewport()->repaint();
    EXPECT_FALSE(fade.ticking());
    EXPECT_FALSE(results->tapMotion().ticking());
}

TEST_F(ProductGridMotionTest, ColoursChangeAtOnceWithReducedMotion)
{
    addProducts(10);
    tarlex::pos::testing::TillWindow till("en", false, QSize(1024, 700));
    // Reduced motion is not switched off here as in the other tests; the window stays as
    // TillWindow sets it up.
    ProductResults* results = gridIn(till.root);
    const PosProduct product = results->sorted()[0];
    // The cell must have been painted in its old colour before the product is added. Without this,
    // the missing fade could just mean that the cell was being painted for the first time.
    results->viewport()->repaint();
    container->notifier(posCartProvider).add(product);
    tarlex::test::drainEvents();
    results->viewport()->repaint();
    EXPECT_FALSE(results->fillFade().fading(product.id));
    EXPECT_FALSE(results->fillFade().ticking());
}

// The grid is a Qt list view: a screen reader finds every result, each with its name (and
// what is in the cart) and its price, and selecting one taps it.
TEST_F(ProductGridMotionTest, EveryResultIsAnAccessibleItemWithItsNameAndPrice)
{
    // Far more than fit in view, and enough that the grid does not load them all at the start, so
    // the test can tell painted, loaded and remaining results apart.
    addProducts(300);
    sellByKilo(QStringLiteral("p0001"));
    tarlex::pos::testing::TillWindow till("en", false, QSize(1024, 700));
    ui::setReduceMotion(till.root, false);
    addOnTap = true;
    ProductResults* results = gridIn(till.root);
    QAccessibleInterface* grid = QAccessible::queryAccessibleInterface(results);
    ASSERT_NE(grid, nullptr);
    EXPECT_EQ(grid->role(), QAccessible::List);
    const auto [first, inView] = results->cellsInView();
    EXPECT_EQ(first, 0);
    EXPECT_GT(inView, 0);
    EXPECT_LT(inView, int64_t(results->sorted().size())) << "only the cells in view are painted";
    // The children follow the loaded results and not the whole catalogue, so the count is checked
    // again after the scroll below has loaded the rest.
    ASSERT_EQ(grid->childCount(), results->resultCount()) << "every loaded result, also those out of view";
    const std::vector<PosProduct> sorted = results->sorted();
    for (int i = 0; i < grid->childCount(); ++i) {
        QAccessibleInterface* item = grid->child(i);
        ASSERT_NE(item, nullptr) << i;
        const PosProduct& product = sorted[size_t(i)];
        ASSERT_EQ(item->text(QAccessible::Name), tileName(product, QStringLiteral("en"))) << i;
        ASSERT_TRUE(item->text(QAccessible::Description).contains(QStringLiteral("IQD"))) << i;
    }

    QAccessibleInterface* cell = grid->child(0);
    ASSERT_NE(cell, nullptr);
    EXPECT_EQ(cell->role(), QAccessible::ListItem);
    EXPECT_EQ(cell->text(QAccessible::Name), QStringLiteral("Item p0000"));
    EXPECT_EQ(cell->parent(), grid);
    EXPECT_EQ(grid->indexOfChild(cell), 0);
    // The pointer comparisons around this rely on it, and so does the end of the test, which still
    // uses this object after the cart has changed and the grid has scrolled.
    EXPECT_EQ(grid->child(0), cell) << "a cell keeps its accessible object";
    EXPECT_EQ(grid->childAt(cell->rect().center().x(), cell->rect().center().y()), cell);
    // An accessible rectangle is in screen coordinates, so the viewport's has to be mapped to the
    // screen before the two are compared.
    EXPECT_TRUE(QRect(results->viewport()->mapToGlobal(QPoint()), results->viewport()->size()).contains(cell->rect()));

    // Selecting a result is the tap: it adds to the cart, with the tile's "+1".
    QAccessibleActionInterface* action = cell->actionInterface();
    ASSERT_NE(action, nullptr);
    ASSERT_TRUE(action->actionNames().contains(QAccessibleActionInterface::toggleAction()));
    action->doAction(QAccessibleActionInterface::toggleAction());
    // A second toggle must add again and not take the product out. Two taps make 2000 thousandths
    // in the cart, which the cell's name shows as 2.
    action->doAction(QAccessibleActionInterface::toggleAction());
    tarlex::test::drainEvents();
    EXPECT_EQ(tapped.size(), 2u);
    EXPECT_EQ(results->inCartMilli(QStringLiteral("p0000")), 2000);
    EXPECT_EQ(results->tapMotion().taps(QStringLiteral("p0000")), 2);
    EXPECT_EQ(cell->text(QAccessible::Name), QStringLiteral("Item p0000 \u2014 2\u00d7 in cart"));

    QAccessibleInterface* kilo = grid->child(1);
    ASSERT_NE(kilo, nullptr);
    kilo->actionInterface()->doAction(QAccessibleActionInterface::toggleAction());
    tarlex::test::drainEvents();
    EXPECT_FALSE(results->tapMotion().rise(QStringLiteral("p0001")).has_value()) << "no \"+1\" for a measured unit";
    // The toggle put in 1000 thousandths and this adds 500, so the name must show 1500 as 1.5.
    container->notifier(posCartProvider).add(results->sorted()[1], 500);
    tarlex::test::drainEvents();
    EXPECT_EQ(kilo->text(QAccessible::Name), QStringLiteral("Item p0001 \u2014 1.5\u00d7 in cart"));

    // A cell scrolled away stays in the list, named, but out of sight.
    QScrollBar* bar = results->verticalScrollBar();
    // Reaching the end makes the grid load more results, which moves the end further down, so the
    // bar is pushed to its new maximum until nothing is left to load.
    ASSERT_TRUE(tarlex::test::processEventsUntil([&] {
        bar->setValue(bar->maximum());
        return !results->hasMore();
    }));
    // The last load may have made the list longer once more; without this step the last result
    // could still be out of view.
    bar->setValue(bar->maximum());
    tarlex::test::drainEvents();
    // The object is the one fetched before the scroll: it must outlive the cell's time in view,
    // because a screen reader may still hold it.
    EXPECT_TRUE(cell->isValid());
    EXPECT_EQ(cell->text(QAccessible::Name), QStringLiteral("Item p0000 \u2014 2\u00d7 in cart"));
    EXPECT_TRUE(cell->state().invisible);
    ASSERT_EQ(grid->childCount(), results->resultCount());
    QAccessibleInterface* last = grid->child(grid->childCount() - 1);
    ASSERT_NE(last, nullptr);
    EXPECT_FALSE(last->state().invisible);
    EXPECT_EQ(last->text(QAccessible::Name), tileName(results->sorted().back(), QStringLiteral("en")));
}

} // namespace

} // namespace pos_product_grid_motion_test
