/*
 * Paints a filled circle over the whole widget and centres one glyph of the icon font on it; the
 * constructor fixes width and height to the same size, which keeps the ellipse drawn in rect()
 * round.
 */
#include "ui/controls/icon_circle.h"

#include "ui/fonts.h"

#include <QPainter>

namespace tarlex::ui {

IconCircle::IconCircle(int size, QColor fill, char32_t icon, int iconSize, QColor iconColor, QWidget* parent)
    : QWidget(parent)
    , m_fill(std::move(fill))
    , m_icon(icon)
    , m_iconSize(iconSize)
    , m_iconColor(std::move(iconColor))
{
    setFixedSize(size, size);
}

void IconCircle::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(m_fill);
    painter.drawEllipse(rect());
    painter.setPen(m_iconColor);
    painter.setFont(iconFont(m_iconSize));
    painter.drawText(rect(), Qt::AlignCenter, iconText(m_icon));
}

} // namespace tarlex::ui
