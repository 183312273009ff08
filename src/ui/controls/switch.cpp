#include "ui/controls/switch.h"

#include "ui/focus_ring.h"
#include "ui/theme_scope.h"

#include <QPainter>

namespace tarlex::ui {

KSwitch::KSwitch(QWidget* parent)
    : QAbstractButton(parent)
{
    setCheckable(true);
    setCursor(Qt::PointingHandCursor);
    setFixedSize(44, 24);
    // A switch that takes the keys itself (one without a line around it) shows where they are.
    setFocusRingShape(*this, RingBase::stadium());
}

void KSwitch::paintEvent(QPaintEvent*)
{
    const TarlexPalette& p = paletteOf(this);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF track = QRectF(rect()).adjusted(1, 1, -1, -1);
    painter.setPen(Qt::NoPen);
    painter.setBrush(isChecked() ? p.primary : p.input);
    painter.drawRoundedRect(track, track.height() / 2, track.height() / 2);
    const double knob = track.height() - 4;
    // The knob sits at the end side when on, which is the left in right-to-left layouts.
    const bool atRight = isChecked() != (layoutDirection() == Qt::RightToLeft);
    const double x = atRight ? track.right() - 2 - knob : track.left() + 2;
    painter.setBrush(isChecked() ? p.primaryForeground : p.background);
    painter.drawEllipse(QRectF(x, track.top() + 2, knob, knob));
}

} // namespace tarlex::ui
