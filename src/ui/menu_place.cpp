#include "ui/menu_place.h"

#include <QMenu>
#include <QWidget>

#include <algorithm>

namespace tarlex::ui {

namespace {

// `at` moved into [low, high - size]; a menu larger than the room starts at `low`.
int keptInside(int at, int size, int low, int high)
{
    return std::max(low, std::min(at, high - size));
}

} // namespace

QPoint menuPosition(const QRect& anchor, const QSize& menu, const QRect& bounds, bool rightToLeft, MenuEdge edge)
{
    const int left = bounds.left();
    const int right = bounds.left() + bounds.width();
    const int top = bounds.top();
    const int bottom = bounds.top() + bounds.height();
    const int anchorRight = anchor.left() + anchor.width();
    const int anchorBottom = anchor.top() + anchor.height();

    // Lined up on the anchor's left edge the menu reaches rightwards; on its right edge,
    // leftwards.
    const bool onLeftEdge = (edge == MenuEdge::start) != rightToLeft;
    const int fromLeft = anchor.left();
    const int fromRight = anchorRight - menu.width();
    int x = onLeftEdge ? fromLeft : fromRight;
    if (x + menu.width() > right || x < left) {
        const int other = onLeftEdge ? fromRight : fromLeft;
        if (other >= left && other + menu.width() <= right)
            x = other;
    }
    x = keptInside(x, menu.width(), left, right);

    int y = anchorBottom;
    if (y + menu.height() > bottom) {
        const int above = anchor.top() - menu.height();
        // Above when it fits there, else where the larger room is, pushed inside.
        if (above >= top || anchor.top() - top > bottom - anchorBottom)
            y = above;
    }
    y = keptInside(y, menu.height(), top, bottom);
    return { x, y };
}

void popupInside(QMenu& menu, const QWidget& anchor, const QRect& area, MenuEdge edge)
{
    const QRect local = area.isEmpty() ? anchor.rect() : area;
    const QRect global(anchor.mapToGlobal(local.topLeft()), local.size());
    const QWidget* window = anchor.window();
    const QRect bounds(window->mapToGlobal(QPoint(0, 0)), window->size());
    menu.ensurePolished();
    const QPoint at = menuPosition(global, menu.sizeHint(), bounds, anchor.layoutDirection() == Qt::RightToLeft, edge);
    menu.popup(at);
    // Qt keeps a menu on its screen; a place inside the window is on it unless the window
    // itself reaches past the screen, and there the menu stays by its control as the window does.
    if (menu.pos() != at)
        menu.move(at);
}

void styleMenuRows(QMenu& menu)
{
    menu.setStyleSheet(
        QStringLiteral("QMenu::item { min-height: 48px; padding: 0 24px; } QMenu::icon { left: 16px; }"));
}

} // namespace tarlex::ui
