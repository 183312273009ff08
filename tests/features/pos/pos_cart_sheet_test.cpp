// The narrow till's cart sheet as a draggable sheet: the height it opens at, drags on its
// handle and on the cart's list (the list hands its drag to the sheet before it scrolls),
// and the releases that dismiss it. Pointer moves carry explicit delays, so that their speed
// is what the case says.
#include "features/pos/state/pos_cart_controller.h"
#include "features/pos/view/cart/cart_line_list.h"
#include "features/pos/view/cart/cart_panel.h"
#include "features/pos/view/screen/pos_cart_sheet.h"
#include "features/pos/view/screen/pos_screen.h"
#include "platform/scanner/barcode_wedge_listener.h"
#include "ui/controls/sheet_extent.h"

#include "pos_cart_support.h"
#include "pos_screen_support.h"
#include "support/event_loop.h"

#include <QAbstractButton>
#include <QPointer>
#include <QScrollBar>
#include <QTest>

#include <gtest/gtest.h>

namespace tarlex::pos {
namespace pos_cart_sheet_test {
namespace {

using tarlex::pos::testing::cartOfLines;
using tarlex::pos::testing::pieceLine;
using tarlex::pos::testing::TillWindow;
using tarlex::test::drainEvents;

// A pointer that presses, moves and lets go at global positions: the sheet and its list move
// while it is dragged, so every event is mapped into the target when it is sent.
class Pointer {
public:
    // The target is only borrowed and must outlive the pointer. It also stays the receiver for the
    // whole drag, even when the point leaves its area.
    explicit Pointer(QWidget* target)
        : m_target(target)
    {
    }

    void press(QPoint global)
    {
        // The position is kept in global coordinates. A local one would go wrong as soon as the
        // target moved under the pointer.
        m_at = global;
        QTest::mousePress(m_target, Qt::LeftButton, {}, m_target->mapFromGlobal(m_at), 20);
    }
    // Moves down by `dy` (up when negative) in `steps` equal moves, `stepMs` apart.
    void moveBy(int dy, int steps, int stepMs)
    {
        for (int i = 1; i <= steps; ++i) {
            // Takes the difference of two rounded totals, so the steps always add up to `dy` in
            // spite of integer division. For 100 in 3 steps the moves are 33, 33 and 34.
            const QPoint next(m_at.x(), m_at.y() + dy * i / steps - dy * (i - 1) / steps);
            m_at = next;
            QTest::mouseMove(m_target, m_target->mapFromGlobal(m_at), stepMs);
        }
    }
    // The delay is the pause before letting go. The tests use 200 ms for a drag that has come to
    // rest and 10 ms to keep the speed of the last moves.
    void release(int delayMs)
    {
        QTest::mouseRelease(m_target, Qt::LeftButton, {}, m_target->mapFromGlobal(m_at), delayMs);
    }

private:
    QWidget* m_target;
    QPoint m_at;
};

// A cart panel of many lines in the cart sheet over a window `space` high.
struct SheetTill {
    // The callbacks given to the sheet keep `this`, so an object must stay where it was built; the
    // tests hold it as a local and do not copy it.
    explicit SheetTill(int space, int lines = 40)
        : till(QStringLiteral("en"), false, QSize(480, space))
    {
        till.setCart(cartOfLines(lines));
        till.root.show();
        sheet = showPosCartSheet(
            &till.root,
            [this](QWidget& parent, PosCartSheet& opened) -> QWidget* {
                CartPanel::Options options;
                options.setup = testing::dinarSetup();
                options.actions.lineActions = [this](const PosCartLine&) { ++taps; };
                options.canCheckout = true;
                options.handle = true;
                // Ties the list to the sheet: through this the list offers its drags to the
                // sheet's extent. Without it a drag on the list would have no way to resize the
                // sheet.
                options.scrollController = &opened.sheetExtent();
                panel = new CartPanel(till.container, std::move(options), &parent);
                panel->markReady();
                return panel;
            },
            [this] { ++closed; });
        drainEvents();
        // `panel` is set inside the build callback, so this relies on the callback having run by
        // now. The rows are then brought to rest before any point on them is worked out.
        panel->lineList()->finishAnimations();
        drainEvents();
    }

    CartLineList* list() const { return panel->lineList(); }
    int scroll() const { return list()->verticalScrollBar()->value(); }
    // A point on a line's name in the middle of the list, and on the sheet's handle.
    QPoint onList() const { return list()->viewport()->mapToGlobal(QPoint(40, list()->viewport()->height() / 2)); }
    // Eight pixels below the panel's top edge, in the middle. It is worked out on each call, since
    // the panel moves with the sheet.
    QPoint onHandle() const { return panel->mapToGlobal(QPoint(panel->width() / 2, 8)); }

    TillWindow till;
    // Turns null by itself when the sheet is deleted, so tests can ask whether it still exists
    // after closing.
    QPointer<PosCartSheet> sheet;
    CartPanel* panel = nullptr;
    int taps = 0;
    int closed = 0;
};

TEST(PosCartSheet, OpensAtNineTenthsOrLessSoThatTheTopStaysInView)
{
    struct Case {
        const char* name;
        int space;
        double most;
        double open;
    };
    // The most is 1 - 96 / space but not below 0.5, and the sheet opens at the smaller of 0.9 and
    // that. At 2000 the most is 0.952, so 0.9 wins; at 800 it is 0.88; at 150 the formula gives
    // 0.36 and the floor of 0.5 applies.
    const Case cases[] = {
        { "tall: nine tenths", 2000, 1 - 96.0 / 2000, 0.9 },
        { "800: 96 stay free above", 800, 0.88, 0.88 },
        { "400: 96 stay free above", 400, 0.76, 0.76 },
        { "150: never less than half", 150, 0.5, 0.5 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SheetTill t(c.space, 3);
        ASSERT_FALSE(t.sheet.isNull());
        EXPECT_NEAR(t.sheet->sheetExtent().most(), c.most, 1e-9);
        EXPECT_DOUBLE_EQ(t.sheet->sheetExtent().least(), 0.4);
        EXPECT_NEAR(t.sheet->share(), c.open, 1e-9);
        const QRect box = t.sheet->panel()->geometry();
        // At 800 this is 0.88 * 800 = 704 pixels, though the cart has only three lines: the height
        // comes from the window and not from the content.
        EXPECT_EQ(box.height(), static_cast<int>(std::lround(c.open * c.space))) << "it does not fill the window";
        EXPECT_EQ(box.bottom(), c.space - 1);
        EXPECT_EQ(box.width(), 480);
    }
}

TEST(PosCartSheet, DraggingTheListDragsTheSheetBeforeTheListScrolls)
{
    // At 1000 the sheet opens at 0.9 of its most of 0.904.
    SheetTill t(1000);
    ASSERT_GT(t.list()->verticalScrollBar()->maximum(), 200) << "the list is long enough to scroll";
    Pointer pointer(t.list()->viewport());
    pointer.press(t.onList());

    pointer.moveBy(100, 5, 40);
    EXPECT_NEAR(t.sheet->share(), 0.8, 1e-9) << "down at the list's top: the sheet shrinks";
    EXPECT_EQ(t.scroll(), 0);

    // The 200 pixels are split. The sheet is 800 high and takes 104 to reach its most of 904; the
    // other 96 scroll the list.
    pointer.moveBy(-200, 10, 40);
    EXPECT_NEAR(t.sheet->share(), 0.904, 1e-9) << "up: the sheet grows to its most first";
    EXPECT_EQ(t.scroll(), 96) << "and only the rest scrolls the list";
    EXPECT_EQ(t.sheet->panel()->geometry().bottom(), 999);

    // The reverse split: 96 of the 150 pixels bring the list back to its top, and the remaining 54
    // shrink the sheet from 904 to 850.
    pointer.moveBy(150, 5, 40);
    EXPECT_EQ(t.scroll(), 0) << "down: the list goes back to its top first";
    EXPECT_NEAR(t.sheet->share(), 0.85, 1e-9) << "then the sheet shrinks with the rest";

    // The pause of 200 ms before the release leaves no speed, so this is a plain letting go and
    // not a fling.
    pointer.release(200);
    drainEvents();
    EXPECT_NEAR(t.sheet->share(), 0.85, 1e-9) << "it stays where it was let go";
    EXPECT_EQ(t.closed, 0);
    EXPECT_EQ(t.taps, 0) << "a drag is no tap on the line it began on";

    // A tap on a line is still a tap.
    QTest::mouseClick(t.list()->viewport(), Qt::LeftButton, {}, t.list()->viewport()->mapFromGlobal(t.onList()));
    EXPECT_EQ(t.taps, 1);
    EXPECT_NEAR(t.sheet->share(), 0.85, 1e-9);
}

TEST(PosCartSheet, TheHandleDragsTheSheetWithinItsRangeAndNeverScrollsTheList)
{
    SheetTill t(800);
    t.list()->verticalScrollBar()->setValue(120);
    // The events go to the panel and not to the list's viewport, so the scroll value of 120 set
    // above has to survive the whole drag.
    Pointer pointer(t.panel);
    pointer.press(t.onHandle());
    pointer.moveBy(200, 4, 50);
    EXPECT_NEAR(t.sheet->share(), 0.88 - 200.0 / 800, 1e-9);
    // From 504 pixels, 400 up would give 904, but the most at this window height is 704, so the
    // top stops at 96.
    pointer.moveBy(-400, 8, 50);
    EXPECT_NEAR(t.sheet->share(), 0.88, 1e-9) << "no higher than its most";
    EXPECT_EQ(t.sheet->panel()->geometry().top(), 800 - 704);
    pointer.release(200);
    drainEvents();
    EXPECT_EQ(t.scroll(), 120);
    EXPECT_EQ(t.closed, 0);
}

TEST(PosCartSheet, LetGoBelowItsLeastOrFlungDownFromThereItIsDismissed)
{
    enum class Grip { handle, list };
    struct Case {
        const char* name;
        double share;
        int scroll;
        Grip grip;
        int down;
        int stepMs; // between the five moves
        bool dismissed;
        double shareAfter;
        int scrollAfter;
    };
    // The window is 1000 high: the least is 400 pixels, the opening height 900.
    const Case cases[] = {
        { "let go below the least", 0.9, 0, Grip::handle, 530, 60, true, 0, 0 },
        { "let go just above the least", 0.9, 0, Grip::handle, 490, 60, false, 0.41, 0 },
        { "the list dragged below the least", 0.5, 0, Grip::list, 120, 60, true, 0, 0 },
        { "flung down from the least as the list reaches its top", 0.4, 60, Grip::list, 60, 4, true, 0, 0 },
        { "the same drag slowly stays at the least", 0.4, 60, Grip::list, 60, 80, false, 0.4, 0 },
        { "flung down while the list is still scrolled", 0.4, 200, Grip::list, 60, 4, false, 0.4, 140 },
        { "flung down from higher up stays where let go", 0.7, 0, Grip::handle, 100, 4, false, 0.6, 0 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SheetTill t(1000);
        // The share is set before the list is scrolled, so the scroll value is applied to the list
        // at its final height.
        t.sheet->setShare(c.share);
        drainEvents();
        t.list()->verticalScrollBar()->setValue(c.scroll);
        Pointer pointer(c.grip == Grip::handle ? static_cast<QWidget*>(t.panel) : t.list()->viewport());
        pointer.press(c.grip == Grip::handle ? t.onHandle() : t.onList());
        pointer.moveBy(c.down, 5, c.stepMs);
        // True when the drag went past the least: the pixels down to the least plus the scroll
        // that the list uses up first. The first case has 530 against 500. The fling from the
        // least has 60 against 60 and is left out, as it only just reaches the limit.
        if (c.dismissed && c.down * 1.0 > (c.share - 0.4) * 1000 + c.scroll) {
            EXPECT_NEAR(t.sheet->share(), 0.4, 1e-9);
            EXPECT_GT(t.sheet->panel()->geometry().top(), 600) << "below its least it follows the pointer down";
            EXPECT_EQ(t.sheet->panel()->height(), 400);
        }
        pointer.release(10);
        drainEvents();
        EXPECT_EQ(t.closed, c.dismissed ? 1 : 0);
        // Dismissing hides the sheet but does not delete it here; removing it is left to the code
        // behind the closed callback, which in this test only counts.
        ASSERT_FALSE(t.sheet.isNull());
        EXPECT_EQ(t.sheet->isVisible(), !c.dismissed);
        EXPECT_EQ(t.taps, 0);
        if (c.dismissed)
            continue;
        EXPECT_NEAR(t.sheet->share(), c.shareAfter, 1e-9);
        EXPECT_EQ(t.scroll(), c.scrollAfter);
        EXPECT_EQ(t.sheet->panel()->geometry().bottom(), 999);
    }
}

TEST(PosCartSheet, TheTillsSheetDraggedBelowItsLeastClosesAndTheScannerListensAgain)
{
    tarlex::test::TillScreenWindow till({ .size = QSize(480, 800) });
    PosScreen& screen = till.screen();
    drainEvents();
    till.container().notifier(posCartProvider).replace(cartOfLines(8));
    drainEvents();
    auto* open = till.find<QAbstractButton>(QStringLiteral("pos-open-cart"));
    ASSERT_NE(open, nullptr);
    QTest::mouseClick(open, Qt::LeftButton);
    drainEvents();
    ASSERT_TRUE(screen.cartSheetOpen());
    ASSERT_FALSE(screen.wedge().isEnabled());
    const auto sheets = till.window().findChildren<PosCartSheet*>();
    ASSERT_EQ(sheets.size(), 1);
    // Closing the sheet may delete it, so a plain pointer could not be used in the checks after
    // the release.
    QPointer<PosCartSheet> sheet = sheets.front();
    auto* panel = sheet->findChild<CartPanel*>();
    ASSERT_NE(panel, nullptr);
    panel->lineList()->finishAnimations();
    drainEvents();
    const std::optional<QRect> row = panel->lineList()->rowRect(QStringLiteral("n0"));
    ASSERT_TRUE(row.has_value());

    // Through the list: from 0.88 of 800 down past the least of 0.4.
    Pointer pointer(panel->lineList()->viewport());
    pointer.press(panel->lineList()->viewport()->mapToGlobal(QPoint(40, row->center().y())));
    // The sheet is 704 high and 420 down would leave 284, below the least of 0.4 * 800 = 320, so
    // letting go dismisses it.
    pointer.moveBy(420, 6, 60);
    EXPECT_NEAR(sheet->share(), 0.4, 1e-9);
    pointer.release(10);
    // Closing is not finished when the release returns, so events are handled until the screen
    // reports it, for at most 2000 ms.
    ASSERT_TRUE(tarlex::test::processEventsUntil([&] { return !screen.cartSheetOpen(); }, 2000))
        << "the sheet closes as dismissed";
    EXPECT_TRUE(screen.wedge().isEnabled()) << "the wedge listener is on again";
    EXPECT_TRUE(sheet.isNull() || !sheet->isVisible());
    EXPECT_EQ(till.cart()->lines.size(), 8u) << "the drag changed nothing in the cart";
    EXPECT_TRUE(till.payments.empty());
}

} // namespace
} // namespace pos_cart_sheet_test
} // namespace tarlex::pos
