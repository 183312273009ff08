// A frame of the till's product grid on screen paints its cells whole within a time and shows
// the cells after that as their bare surfaces, painted whole in the frames that follow: every
// cell in view ends up painted whole, a scroll in between included, and a grab of the grid
// paints every cell whole at once.
#include "features/pos/state/pos_design.h"
#include "features/pos/till_fixture.h"
#include "features/pos/view/products/product_results.h"
#include "pos_cart_support.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QPaintEvent>
#include <QScreen>
#include <QScrollBar>
#include <QWindow>

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <optional>
#include <set>

namespace pos_product_frame_test {

namespace {

using namespace tarlex;
using namespace tarlex::pos;

// Counts the frames the grid's viewport paints, and says when one has ended.
class PaintCounter final : public QObject {
public:
    explicit PaintCounter(QWidget& viewport)
        : m_viewport(viewport)
    {
        viewport.installEventFilter(this);
    }
    int paints = 0;
    std::function<void()> painted;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched != &m_viewport || event->type() != QEvent::Paint)
            return false;
        ++paints;
        // The grid's own paint of this frame first, through the filters after this one.
        m_viewport.removeEventFilter(this);
        QCoreApplication::sendEvent(&m_viewport, event);
        m_viewport.installEventFilter(this);
        if (painted)
            painted();
        return true;
    }

private:
    QWidget& m_viewport;
};

class ProductFrameTest : public tarlex::test::TillFixture {
protected:
    void SetUp() override
    {
        addStore();
        linkCurrency(QStringLiteral("IQD"), true, 0);
        db().transaction([&] {
            for (int i = 0; i < 300; ++i)
                addProduct({ .id = QStringLiteral("p%1").arg(i, 3, 10, QLatin1Char('0')),
                    .name = QStringLiteral("Item %1").arg(i),
                    .priceIqd = 500 });
        });
        results = new ProductResults(*container,
            { .currency = QStringLiteral("IQD"), .design = PosDesign::of(PosPreset::standard) }, &till.root);
        results->setGeometry(till.root.rect());
        till.root.show();
        ASSERT_TRUE(tarlex::test::processEventsUntil([&] { return results->view() == ProductResults::View::grid; }));
        ASSERT_TRUE(tarlex::test::processEventsUntil([&] { return results->lastFrameCells().deferred == 0; }));
        counter = std::make_unique<PaintCounter>(*results->viewport());
    }

    // The cells at least partly in view.
    int cellsShown() const
    {
        int shown = 0;
        for (int64_t i = 0; i < results->resultCount(); ++i)
            shown += results->cellRect(i).intersects(QRectF(results->viewport()->rect())) ? 1 : 0;
        return shown;
    }

    // The cells painted whole, frame by frame, until no cell is owed; a frame's count is taken
    // as it ends.
    std::vector<int> framesToWhole()
    {
        std::vector<int> whole;
        counter->painted = [&] { whole.push_back(results->lastFrameCells().whole); };
        EXPECT_TRUE(tarlex::test::processEventsUntil([&] { return !whole.empty() && results->owedCells() == 0; }));
        counter->painted = nullptr;
        return whole;
    }

    // The cells of the next frame the grid paints, taken as it ends (the frames after it may
    // come before the wait is over).
    ProductResults::FrameCells nextFrame()
    {
        std::optional<ProductResults::FrameCells> first;
        std::optional<int> owed;
        counter->painted = [&] {
            if (!first) {
                first = results->lastFrameCells();
                owed = results->owedCells();
            }
        };
        EXPECT_TRUE(tarlex::test::processEventsUntil([&] { return first.has_value(); }));
        counter->painted = nullptr;
        return first.value_or(ProductResults::FrameCells {});
    }

    // What the window shows of the grid, as painted into its backing store frame by frame.
    QImage onScreen() const
    {
        QWidget* viewport = results->viewport();
        const QPoint at = viewport->mapTo(viewport->window(), QPoint(0, 0));
        return viewport->window()
            ->screen()
            ->grabWindow(viewport->window()->winId(), at.x(), at.y(), viewport->width(), viewport->height())
            .toImage()
            .convertToFormat(QImage::Format_RGB32);
    }
    QImage grabbed() const { return results->viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32); }

    tarlex::pos::testing::TillWindow till { "en", true, QSize(1280, 800) };
    ProductResults* results = nullptr;
    std::unique_ptr<PaintCounter> counter;
};

TEST_F(ProductFrameTest, ACellsPaintOverTheFramesTimeWaitsForTheNextFrameUntilEveryCellIsWhole)
{
    const int shown = cellsShown();
    ASSERT_GT(shown, 6);
    // With no time at all, each frame still paints one cell whole, so that the grid comes whole.
    results->setWholeCellsWithin(std::chrono::nanoseconds(0));
    results->viewport()->update();
    int seen = counter->paints;
    ASSERT_TRUE(tarlex::test::processEventsUntil([&] { return counter->paints > seen; }));
    EXPECT_GE(results->lastFrameCells().whole, 1);
    const int owed = results->owedCells();
    EXPECT_GE(owed, shown - 3) << "the cells after the first show bare in the first frame";
    EXPECT_NE(onScreen(), grabbed());

    const std::vector<int> frames = framesToWhole();
    // One owed cell whole a frame (another cell a paint of its own asked for may come with it).
    EXPECT_GE(int(frames.size()), owed);
    EXPECT_LE(int(frames.size()), owed + 4);
    for (const int whole : frames)
        EXPECT_GE(whole, 1);
    EXPECT_EQ(onScreen(), grabbed()) << "every cell painted whole in the end";
}

TEST_F(ProductFrameTest, TheCellsLeftForTheNextFrameArePaintedWholeWhereAScrollMovedThem)
{
    results->setWholeCellsWithin(std::chrono::nanoseconds(0));
    results->viewport()->update();
    int seen = counter->paints;
    ASSERT_TRUE(tarlex::test::processEventsUntil([&] { return counter->paints > seen; }));
    ASSERT_GT(results->owedCells(), 0);

    // A scroll before the rest is painted moves the bare cells with the grid.
    results->verticalScrollBar()->setValue(results->verticalScrollBar()->value() + 40);
    framesToWhole();
    EXPECT_EQ(onScreen(), grabbed()) << "the bare cells are painted whole where the scroll moved them";
}

// A widget that takes most of a frame to paint.
class SlowPaint final : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QElapsedTimer clock;
        clock.start();
        while (clock.elapsed() < 12) { }
    }
};

// The widgets painted before the grid in the same frame leave its cells less time: when they
// took most of the frame (the till's first frame paints the whole window), the grid paints one
// cell whole and leaves the rest to the next frames, instead of its own full share on top.
TEST_F(ProductFrameTest, WhatTheWindowPaintedBeforeTheGridInTheFrameLeavesItsCellsLessTime)
{
    // Room above the grid for a widget of the window.
    results->setGeometry(till.root.rect().adjusted(0, 50, 0, 0));
    framesToWhole();
    const int shown = cellsShown();
    ASSERT_GT(shown, 6);
    // Time enough for every cell in view, were the grid alone in the frame.
    results->setWholeCellsWithin(std::chrono::seconds(1));

    auto* slow = new SlowPaint(&till.root);
    slow->setGeometry(0, 0, 40, 40);
    // Painted before the grid, as the till's header is.
    slow->stackUnder(results);
    slow->show();
    results->viewport()->update();
    const ProductResults::FrameCells cells = nextFrame();
    EXPECT_EQ(cells.whole, 1);
    EXPECT_EQ(cells.deferred, shown - 1);
    ASSERT_TRUE(tarlex::test::processEventsUntil([&] { return results->owedCells() == 0; }));
    EXPECT_EQ(onScreen(), grabbed()) << "every cell painted whole in the end";
}

TEST_F(ProductFrameTest, AGrabPaintsEveryCellWholeInOneGo)
{
    results->setWholeCellsWithin(std::chrono::nanoseconds(0));
    const QImage image = grabbed();
    EXPECT_EQ(results->lastFrameCells().whole, cellsShown());
    EXPECT_EQ(results->owedCells(), 0);
    ASSERT_FALSE(image.isNull());
}

} // namespace

} // namespace pos_product_frame_test
