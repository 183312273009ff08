#pragma once

// Where a drop-down menu opens beside the control that opened it. Qt keeps a menu on the
// screen, not in the window: a window smaller than the screen, or a control near its edge,
// saw the menu hang past the window's edge, or cut off by the screen's.

#include <QPoint>
#include <QRect>
#include <QSize>

class QMenu;
class QWidget;

namespace tarlex::ui {

// Which edge of the menu lines up with the same edge of the control.
enum class MenuEdge { start, end };

// The top-left corner, in the coordinates of the rectangles, for a menu of `menu` size opened
// from `anchor` inside `bounds`: under the anchor, or above it when there is no room below;
// its `edge` on the anchor's (the start edge is the right in right-to-left), or lined up the
// other way round when that side has no room; and never past `bounds` where the menu fits.
QPoint menuPosition(const QRect& anchor, const QSize& menu, const QRect& bounds, bool rightToLeft, MenuEdge edge);

// Opens `menu` for `area` of `anchor` (in the anchor's coordinates; the whole anchor when
// empty) inside the anchor's window, in the anchor's direction.
void popupInside(QMenu& menu, const QWidget& anchor, const QRect& area = {}, MenuEdge edge = MenuEdge::start);

// The rows of a drop-down menu as tall as a finger, their icons 16 pixels inside the start edge
// and their texts clear of the icons in either direction. A padding on the rows alone moves
// only the texts: the icons stood on the menu's edge, cut in half by it.
void styleMenuRows(QMenu& menu);

} // namespace tarlex::ui
