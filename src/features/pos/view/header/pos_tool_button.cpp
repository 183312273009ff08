/*
 * An icon button that works as a plain action or as a switch whose state the caller owns. The
 * options fix its icon, colour and selection, and painting reads them rather than the button's own
 * checked flag.
 */
#include "features/pos/view/header/pos_tool_button.h"

#include "ui/fonts.h"
#include "ui/theme_scope.h"

#include <QPainter>
#include <QPainterPath>

namespace tarlex::pos {

PosToolButton::PosToolButton(PosToolButtonOptions options, QWidget* parent)
    : QAbstractButton(parent)
    , m_options(std::move(options))
{
    setCheckable(m_options.toggle);
    // Comes after setCheckable, as Qt ignores setChecked on a button that is not checkable.
    setChecked(m_options.toggle && m_options.selected);
    setToolTip(m_options.tooltip);
    setAccessibleName(m_options.tooltip);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::TabFocus);
    // The state belongs to the caller: a click reports, the next build shows the new state.
    if (m_options.toggle)
        connect(this, &QAbstractButton::clicked, this, [this] { setChecked(m_options.selected); });
}

char32_t PosToolButton::currentIcon() const
{
    // A selected button without an iconOn keeps its normal icon.
    return m_options.selected && m_options.iconOn ? *m_options.iconOn : m_options.icon;
}

QColor PosToolButton::currentColor() const
{
    const ui::TarlexPalette& p = ui::paletteOf(this);
    if (m_options.selected && m_options.colorOn)
        return *m_options.colorOn;
    return m_options.color.value_or(p.foreground);
}

QSize PosToolButton::sizeHint() const
{
    return { m_options.side, m_options.side };
}

void PosToolButton::paintEvent(QPaintEvent*)
{
    const ui::TarlexPalette& p = ui::paletteOf(this);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The inset of 2 leaves room for the focus ring, whose 2-wide pen reaches 1 beyond the shape.
    const QRectF box = QRectF(rect()).adjusted(2, 2, -2, -2);
    QPainterPath shape;
    shape.addRoundedRect(box, 8, 8);
    if (m_options.toggle && m_options.selected)
        painter.fillPath(shape, p.tint(currentColor(), 0.16));
    // Drawn over the selected tint, so a switch that is on still reacts; pressing outranks
    // hovering.
    if (isDown() || underMouse())
        painter.fillPath(shape, ui::withAlpha(p.foreground, isDown() ? 0.12 : 0.06));
    if (hasFocus()) {
        painter.setPen(QPen(p.ring, 2));
        painter.drawPath(shape);
    }
    painter.setPen(isEnabled() ? currentColor() : p.mutedForeground);
    painter.setFont(ui::iconFont(m_options.iconSize));
    painter.drawText(rect(), Qt::AlignCenter, ui::iconText(currentIcon()));
}

} // namespace tarlex::pos
