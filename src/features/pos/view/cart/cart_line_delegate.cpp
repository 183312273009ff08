/*
 * Lays out the cart's rows and paints them at their place in the viewport. geometryAt keeps one
 * layout per line id and renews it when the texts' version or the viewport width differs.
 * itemHeight and paintRow both scale that layout's height by the list's rowPaint fraction, so the
 * space a row is given and the strip it is painted in change together.
 */
#include "features/pos/view/cart/cart_line_delegate.h"

#include "features/pos/view/cart/cart_line_list.h"
#include "ui/tarlex_palette.h"
#include "ui/theme_scope.h"

#include <QPainter>
#include <QScrollBar>

#include <algorithm>

namespace tarlex::pos {

CartLineDelegate::CartLineDelegate(CartLineList& list)
    : ui::ListItemDelegate(&list)
    , m_list(list)
{
}

// The reference points into m_cache, so be done with it before asking for another line's geometry
// or calling clear().
const CartLineGeometry& CartLineDelegate::geometryAt(int row) const
{
    quint64 version = 0;
    const CartLineModel& texts = m_list.rowsModel().textsAt(row, &version);
    Cached& entry = m_cache[texts.id];
    const double width = m_list.viewport()->width();
    // A new entry has width -1, which no viewport has, so its first use lays it out.
    if (entry.version != version || entry.width != width) {
        entry.geometry = cartLineGeometry(texts, m_list.lineStyle(), width);
        entry.version = version;
        entry.width = width;
        ++m_laidOut;
    }
    return entry.geometry;
}

const CartLineGeometry* CartLineDelegate::laidOut(const QString& lineId) const
{
    const auto entry = m_cache.constFind(lineId);
    return entry == m_cache.constEnd() || entry->width < 0 ? nullptr : &entry->geometry;
}

double CartLineDelegate::itemHeight(ui::ListForm, const QModelIndex& index, double) const
{
    const CartRow* row = m_list.rowsModel().rowAt(index.row());
    if (!row)
        return 0;
    return geometryAt(index.row()).height * m_list.rowPaint(index.row()).fraction;
}

void CartLineDelegate::paint(QPainter* painter, const QStyleOptionViewItem&, const QModelIndex& index) const
{
    const QRectF box = m_list.contentRect(index.row());
    if (!box.isNull())
        paintRow(*painter, index.row(), box.top() - m_list.verticalScrollBar()->value());
}

void CartLineDelegate::paintRow(QPainter& painter, int index, double top) const
{
    const CartRow* row = m_list.rowsModel().rowAt(index);
    if (!row)
        return;
    const ui::TarlexPalette& palette = ui::paletteOf(&m_list);
    const double width = m_list.viewport()->width();
    const Qt::LayoutDirection direction = m_list.layoutDirection();
    const CartLineGeometry& geometry = geometryAt(index);
    const CartRowPaint state = m_list.rowPaint(index);
    const double shown = geometry.height * state.fraction;
    painter.save();
    // Set before the translations below, so the clip stays on the row's own strip and a closing
    // row is cut off, not squeezed.
    painter.setClipRect(QRectF(0, top, width, shown));
    double slide = 0;
    if (row->ghost) {
        // Fades and slides towards the end edge as it closes.
        const double t = 1 - state.fraction;
        // At fraction 0.75, t is 0.25: opacity 0.75 and a slide of 12 px, to the left in a
        // right-to-left layout.
        painter.setOpacity(1 - t);
        slide = 48 * t * (direction == Qt::RightToLeft ? -1 : 1);
    } else if (state.entering) {
        if (state.highlight > 0)
            painter.fillRect(QRectF(0, top, width, shown), ui::withAlpha(palette.primary, 0.12 * state.highlight));
        if (state.enterFull)
            painter.setOpacity(state.fraction);
        painter.translate(0, -(1 - state.fraction) * 6);
    }
    painter.translate(slide, 0);
    paintCartLine(painter, QPointF(0, top), m_list.rowsModel().textsAt(index), geometry, m_list.lineStyle(), state.look,
        palette, direction);
    painter.restore();
    if (index + 1 < m_list.rowsModel().rowCount()) {
        const QColor divider = ui::withAlpha(palette.border, 0.35);
        // Drawn after restore(), so no clip, fade or slide touches it; it fills the 1 px gap the
        // list leaves between rows.
        painter.fillRect(QRectF(16, top + shown, std::max(0.0, width - 32), 1), divider);
    }
}

} // namespace tarlex::pos
