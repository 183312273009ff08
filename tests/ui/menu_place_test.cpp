// Where a drop-down opens beside its control: under it, its edge on the control's, flipped
// above or to the other side where the window has no room, and never past the window.
#include "ui/menu_place.h"

#include <gtest/gtest.h>

namespace tarlex::ui {
namespace {

// Each row gives the control's rectangle, the reading direction and the wanted edge, with the
// exact top-left point the menu must get. Right to left turns start into the right edge: 600 + 44
// - 200 gives x 444, and y is the control's bottom, 300 + 44.
TEST(MenuPlace, OpensUnderItsControlInsideTheWindow)
{
    // The origin is off zero, so a result that leaves it out fails. The menu must stay within x 80
    // to 1360 and y 50 to 850. For the control at x 1340, 30 wide, it would end at 1540 or,
    // flipped, at 1370, so it is pushed back to 1160.
    const QRect window(80, 50, 1280, 800);
    const QSize menu(200, 100);
    const struct {
        const char* what;
        QRect anchor;
        bool rtl;
        MenuEdge edge;
        QPoint expected;
    } cases[] = {
        { "room everywhere, left to right", { 600, 300, 44, 44 }, false, MenuEdge::start, { 600, 344 } },
        { "room everywhere, right to left", { 600, 300, 44, 44 }, true, MenuEdge::start, { 444, 344 } },
        { "end edge, left to right", { 600, 300, 44, 44 }, false, MenuEdge::end, { 444, 344 } },
        { "end edge, right to left", { 600, 300, 44, 44 }, true, MenuEdge::end, { 600, 344 } },
        { "right to left at the window's left edge", { 110, 300, 44, 44 }, true, MenuEdge::start, { 110, 344 } },
        { "left to right at the window's right edge", { 1300, 300, 44, 44 }, false, MenuEdge::start, { 1144, 344 } },
        { "no room below: above", { 600, 800, 44, 44 }, false, MenuEdge::start, { 600, 700 } },
        { "no room below, right to left at the left edge", { 100, 800, 44, 44 }, true, MenuEdge::start, { 100, 700 } },
        { "no room either way: pushed inside from the side", { 1340, 300, 30, 44 }, false, MenuEdge::start,
            { 1160, 344 } },
        { "room neither below nor above: on the larger side, pushed inside", { 600, 90, 44, 740 }, false,
            MenuEdge::start, { 600, 50 } },
    };
    for (const auto& c : cases) {
        const QPoint at = menuPosition(c.anchor, menu, window, c.rtl, c.edge);
        EXPECT_EQ(at, c.expected) << c.what << ": " << at.x() << "," << at.y();
        EXPECT_TRUE(window.contains(QRect(at, menu))) << c.what;
    }
}

} // namespace
} // namespace tarlex::ui
