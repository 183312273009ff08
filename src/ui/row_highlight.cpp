/*
 * Outlines a widget with a rounded ring and computes which part of a widget its ancestors leave
 * unclipped.
 */
#include "ui/row_highlight.h"

#include "ui/theme_scope.h"

#include <QPainter>

namespace tarlex::ui {

RowHighlight::RowHighlight(QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("list-highlight"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    hide();
}

void RowHighlight::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(paletteOf(this).ring, 2));
    painter.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), 12, 12);
}

QRect viewedRect(const QWidget& widget)
{
    if (!widget.isVisible())
        return {};
    QRect seen = widget.rect();
    QPoint offset;
    const QWidget* at = &widget;
    while (!at->isWindow() && at->parentWidget() != nullptr) {
        offset += at->pos();
        at = at->parentWidget();
        // The ancestor's rectangle in the widget's own coordinates: for a widget at y 300 in a
        // parent 200 high it spans -300 to -101, so nothing is left.
        seen &= QRect(-offset, at->size());
    }
    return seen;
}

} // namespace tarlex::ui
