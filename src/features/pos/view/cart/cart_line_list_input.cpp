// The pointer on the cart's lines: taps on a line's parts, the swipe that removes a line,
// the vertical drag handed to the sheet the list stands in, and the scrolls that bring a
// line into view.

#include "features/pos/view/cart/cart_line_list.h"

#include "ui/catalogue.h"
#include "ui/controls/sheet_extent.h"
#include "ui/motion.h"

#include <QMouseEvent>
#include <QScrollBar>
#include <QVariantAnimation>

#include <algorithm>
#include <cmath>

namespace tarlex::pos {

namespace {

// How far the pointer moves up or down before a press on the list becomes a drag of its sheet.
constexpr double kSheetDragSlop = 8;

} // namespace

void CartLineList::revealRow(const QString& lineId, bool alignEnd)
{
    const std::optional<QRect> box = rowRect(lineId);
    if (!box)
        return;
    QScrollBar* bar = verticalScrollBar();
    const int current = bar->value();
    int target = current;
    if (box->top() < 0 || box->bottom() > viewport()->height()) {
        target = alignEnd ? current + box->bottom() - viewport()->height() + 1 : current + box->top();
        target = std::clamp(target, bar->minimum(), bar->maximum());
    }
    if (target == current)
        return;
    if (m_reveal)
        m_reveal->stop();
    const auto duration = ui::motion(this, std::chrono::milliseconds(140));
    if (duration.count() == 0) {
        bar->setValue(target);
        return;
    }
    auto* animation = new QVariantAnimation(this);
    animation->setStartValue(current);
    animation->setEndValue(target);
    animation->setDuration(static_cast<int>(duration.count()));
    animation->setEasingCurve(QEasingCurve::OutCubic);
    connect(animation, &QVariantAnimation::valueChanged, bar, [bar](const QVariant& v) { bar->setValue(v.toInt()); });
    m_reveal = animation;
    animation->start(QAbstractAnimation::DeleteWhenStopped);
}

void CartLineList::scrollToEnd()
{
    verticalScrollBar()->setValue(verticalScrollBar()->maximum());
}

void CartLineList::setSheetDrag(ui::SheetExtentController* sheet)
{
    m_sheet = sheet;
}

void CartLineList::mousePressEvent(QMouseEvent* event)
{
    // Taps are the line's own: no current item and no selection from the item view.
    if (event->button() != Qt::LeftButton)
        return;
    const double y = event->position().y() + verticalScrollBar()->value();
    m_pressRow = y >= leadingSpace() && y <= contentHeight() ? rowAtOffset(y) : -1;
    if (m_pressRow >= 0 && rows()[static_cast<size_t>(m_pressRow)].ghost)
        m_pressRow = -1;
    m_pressAt = event->position();
    m_swipe = 0;
    m_swiping = false;
    m_pressed = true;
    m_pressGlobalY = event->globalPosition().y();
    m_pressTime = event->timestamp();
    m_sheetDragging = false;
}

void CartLineList::mouseDoubleClickEvent(QMouseEvent* event)
{
    // The second press of a double click is no tap of its own.
    event->ignore();
}

void CartLineList::mouseMoveEvent(QMouseEvent* event)
{
    if (m_sheet && m_pressed && !m_swiping && !m_sheetDragging) {
        // Vertically in the window's terms: the list itself moves while the sheet changes.
        const double dy = event->globalPosition().y() - m_pressGlobalY;
        const double dx = event->position().x() - m_pressAt.x();
        if (std::abs(dy) > kSheetDragSlop && std::abs(dy) > std::abs(dx)) {
            // A vertical drag: no tap and no swipe any more; the sheet follows from the press on.
            m_sheetDragging = true;
            m_pressRow = -1;
            if (m_reveal)
                m_reveal->stop();
            m_dragScroll = verticalScrollBar()->value();
            m_sheet->beginDrag(m_pressGlobalY, m_pressTime);
        }
    }
    if (m_sheetDragging) {
        dragSheet(*event);
        return;
    }
    if (m_pressRow < 0)
        return;
    // Only a move from the end edge towards the start removes.
    const double dx = event->position().x() - m_pressAt.x();
    const double towardsStart = layoutDirection() == Qt::RightToLeft ? dx : -dx;
    if (!m_swiping && towardsStart > 12 && std::abs(dx) > std::abs(event->position().y() - m_pressAt.y()))
        m_swiping = true;
    if (m_swiping) {
        m_swipe = std::max(0.0, towardsStart);
        viewport()->update();
    }
}

void CartLineList::dragSheet(const QMouseEvent& event)
{
    if (!m_sheet)
        return;
    QScrollBar* bar = verticalScrollBar();
    const double delta = m_sheet->dragListTo(event.globalPosition().y(), event.timestamp(), m_dragScroll);
    m_dragScroll = std::clamp(m_dragScroll + delta, 0.0, static_cast<double>(bar->maximum()));
    bar->setValue(static_cast<int>(std::lround(m_dragScroll)));
}

void CartLineList::mouseReleaseEvent(QMouseEvent* event)
{
    m_pressed = false;
    if (m_sheetDragging) {
        m_sheetDragging = false;
        m_pressRow = -1;
        if (m_sheet) {
            dragSheet(*event);
            // May dismiss the sheet, which then goes at the end of this turn.
            m_sheet->endDrag(event->timestamp(), m_dragScroll);
        }
        return;
    }
    const int index = m_pressRow;
    m_pressRow = -1;
    if (index < 0 || index >= rowCount())
        return;
    if (m_swiping) {
        endSwipe(index);
        return;
    }
    handleTap(index, event->position());
}

void CartLineList::endSwipe(int index)
{
    const bool remove = m_swipe > viewport()->width() * 0.35;
    m_swiping = false;
    m_swipe = 0;
    viewport()->update();
    if (remove && m_actions.removeLine)
        m_actions.removeLine(rows()[static_cast<size_t>(index)].line);
}

void CartLineList::handleTap(int index, const QPointF& at)
{
    const PosCartLine line = rows()[static_cast<size_t>(index)].line;
    const CartLineGeometry& geometry = m_delegate->geometryAt(index);
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    const QPointF local(
        rtl ? geometry.width - at.x() : at.x(), at.y() + verticalScrollBar()->value() - contentRect(index).top());
    const auto& hits = geometry.hits;
    for (auto hit = hits.rbegin(); hit != hits.rend(); ++hit) {
        // The boxes are kept left to right; the point is mirrored into them instead.
        if (!hit->box.contains(local))
            continue;
        switch (hit->part) {
        case CartLinePart::less:
        case CartLinePart::more:
            if (m_actions.step)
                m_actions.step(line, hit->part == CartLinePart::more ? 1 : -1);
            return;
        case CartLinePart::qty:
        case CartLinePart::decimal:
        case CartLinePart::weigh:
            if (m_actions.editQuantity)
                m_actions.editQuantity(line);
            return;
        case CartLinePart::unit:
            if (m_actions.switchUnit)
                m_actions.switchUnit(line);
            return;
        case CartLinePart::levels:
            openLevels(index, *hit, geometry);
            return;
        case CartLinePart::row:
            if (m_actions.lineActions)
                m_actions.lineActions(line);
            return;
        }
    }
}

void CartLineList::openLevels(int index, const CartLineHit& hit, const CartLineGeometry& geometry)
{
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    const QRectF box
        = rtl ? QRectF(geometry.width - hit.box.right(), hit.box.top(), hit.box.width(), hit.box.height()) : hit.box;
    const QRect chip = box.translated(0, contentRect(index).top() - verticalScrollBar()->value()).toAlignedRect();
    const auto choose = m_actions.chooseLevel;
    const PosCartLine line = rows()[static_cast<size_t>(index)].line;
    openLevelMenu(viewport(), chip, ui::catalogueOf(this), line, [choose, line](const QString& level) {
        if (choose)
            choose(line, level);
    });
}

} // namespace tarlex::pos
