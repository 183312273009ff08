/*
 * Puts a ring around the control that has the keyboard focus, in five linked steps. A control
 * stores its outline as a dynamic property, and an application-wide event filter records whether
 * the last input was a key or a pointer. Each change of focus or of that mode runs follow(), which
 * either hides the overlay or moves it into a suitable ancestor of the control and sizes it to fit
 * the ring. Event filters on the control and the widgets up to that ancestor run follow() again
 * when something shifts. Painting reads the stored outline anew and strokes it at an offset, so
 * the control itself is never touched.
 */
#include "ui/focus_ring.h"

#include "ui/tarlex_palette.h"
#include "ui/theme_scope.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QEvent>
#include <QPainter>
#include <QPainterPath>
#include <QTimer>
#include <QVariant>

#include <algorithm>
#include <cmath>

namespace tarlex::ui {

namespace {

const char* const kRingShapeProperty = "tarlexFocusRingShape";

// A rounded rectangle with its own radius at each corner, clockwise from the top left.
QPainterPath roundedPath(const QRectF& r, double topLeft, double topRight, double bottomRight, double bottomLeft)
{
    // Half the shorter side is the most two neighbouring corners can share: in a 40 x 20 rectangle
    // a radius of 14 becomes 10.
    const double limit = std::min(r.width(), r.height()) / 2;
    topLeft = std::clamp(topLeft, 0.0, limit);
    topRight = std::clamp(topRight, 0.0, limit);
    bottomRight = std::clamp(bottomRight, 0.0, limit);
    bottomLeft = std::clamp(bottomLeft, 0.0, limit);
    QPainterPath path;
    // Clockwise from the end of the top left arc. Qt counts angles counter-clockwise from three
    // o'clock, so each corner sweeps -90 inside a box of twice its radius. A zero radius leaves a
    // square corner.
    path.moveTo(r.left() + topLeft, r.top());
    path.lineTo(r.right() - topRight, r.top());
    path.arcTo(QRectF(r.right() - 2 * topRight, r.top(), 2 * topRight, 2 * topRight), 90, -90);
    path.lineTo(r.right(), r.bottom() - bottomRight);
    path.arcTo(
        QRectF(r.right() - 2 * bottomRight, r.bottom() - 2 * bottomRight, 2 * bottomRight, 2 * bottomRight), 0, -90);
    path.lineTo(r.left() + bottomLeft, r.bottom());
    path.arcTo(QRectF(r.left(), r.bottom() - 2 * bottomLeft, 2 * bottomLeft, 2 * bottomLeft), 270, -90);
    path.lineTo(r.left(), r.top() + topLeft);
    path.arcTo(QRectF(r.left(), r.top(), 2 * topLeft, 2 * topLeft), 180, -90);
    path.closeSubpath();
    return path;
}

} // namespace

RingBase RingBase::scaled(double t) const
{
    return { kind, topStart * t, topEnd * t, bottomStart * t, bottomEnd * t };
}

QPainterPath RingBase::path(const QRectF& rect, Qt::LayoutDirection direction, double offset) const
{
    // The box and the radii grow by the same offset, which keeps the ring parallel to the outline:
    // a radius of 6 at offset 3.5 becomes 9.5.
    const QRectF grown = rect.adjusted(-offset, -offset, offset, offset);
    QPainterPath result;
    switch (kind) {
    case Kind::roundedRect: {
        // The start side is the right one in right-to-left text, so the corners swap before the
        // path is built.
        const bool rtl = direction == Qt::RightToLeft;
        const double tl = (rtl ? topEnd : topStart) + offset;
        const double tr = (rtl ? topStart : topEnd) + offset;
        const double br = (rtl ? bottomStart : bottomEnd) + offset;
        const double bl = (rtl ? bottomEnd : bottomStart) + offset;
        return roundedPath(grown, tl, tr, br, bl);
    }
    case Kind::stadium: {
        // Equals half the grown rectangle's shorter side, so the ends stay fully round: 40 x 20 at
        // offset 3.5 grows to 47 x 27, with a radius of 10 + 3.5 = 13.5.
        const double radius = std::min(rect.width(), rect.height()) / 2 + offset;
        result.addRoundedRect(grown, radius, radius);
        return result;
    }
    case Kind::circle: {
        const double radius = std::min(rect.width(), rect.height()) / 2 + offset;
        result.addEllipse(rect.center(), radius, radius);
        return result;
    }
    }
    return result;
}

void RingedBorder::paintRing(QPainter& painter, const QRectF& rect, Qt::LayoutDirection direction) const
{
    // The width check matters because Qt draws a pen of width 0 as a one-pixel line rather than
    // nothing.
    if (color.alpha() == 0 || width <= 0) {
        return;
    }
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(color, width));
    // A pen is centred on its path, hence half the width: with gap 2 and width 3 the path lies 3.5
    // out and the stroke covers 2 to 5, which is what reach() reports.
    painter.drawPath(base.path(rect, direction, gap + width / 2));
    painter.restore();
}

RingedBorder RingedBorder::scaled(double t) const
{
    return { base.scaled(t), color, width * t, gap * t };
}

RingedBorder RingedBorder::fadeIn(const RingBase& from, const RingedBorder& to, double t)
{
    (void)from;
    RingedBorder result = to;
    result.color = withAlpha(to.color, to.color.alphaF() * t);
    return result;
}

// The outline becomes that of `to` at once; only the colour's alpha moves with t, while width and
// gap stay those of `from`.
RingedBorder RingedBorder::fadeOut(const RingedBorder& from, const RingBase& to, double t)
{
    RingedBorder result = from;
    result.base = to;
    result.color = withAlpha(from.color, from.color.alphaF() * (1 - t));
    return result;
}

// Without a ring the result is empty, not a bare base, so the caller paints its own shape either
// way.
std::optional<RingedBorder> ringedShape(const QColor& ringColor, bool focused, bool keyboardMode, const RingBase& base)
{
    if (!focused || !keyboardMode) {
        return std::nullopt;
    }
    return RingedBorder { base, ringColor, 3, 2 };
}

RingedOutlineInputBorder RingedOutlineInputBorder::fieldRing(const QColor& color, double radius, double alpha)
{
    return { .side = color, .sideWidth = 1.5, .radius = radius, .ringColor = withAlpha(color, alpha), .ringWidth = 3 };
}

void RingedOutlineInputBorder::paint(QPainter& painter, const QRectF& rect) const
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(Qt::NoBrush);
    // Half the band's width outwards puts its inner edge exactly on `rect`; the radius grows
    // along, from 6 to 7.5 for a band of 3.
    const double grow = ringWidth / 2;
    painter.setPen(QPen(ringColor, ringWidth));
    painter.drawRoundedRect(rect.adjusted(-grow, -grow, grow, grow), radius + grow, radius + grow);
    // The outline goes the other way, half its width inwards, so a 1.5 px line stays wholly inside
    // `rect`.
    const double inset = sideWidth / 2;
    painter.setPen(QPen(side, sideWidth));
    painter.drawRoundedRect(rect.adjusted(inset, inset, -inset, -inset), radius, radius);
    painter.restore();
}

// Needs the application object to exist already: it is both the parent and the object filtered.
FocusHighlight::FocusHighlight()
    : QObject(QCoreApplication::instance())
{
    QCoreApplication::instance()->installEventFilter(this);
}

FocusHighlight& FocusHighlight::install()
{
    // A pointer, because the application deletes its children; a static object with that parent
    // would be deleted as if it were on the heap.
    static FocusHighlight* highlight = new FocusHighlight();
    return *highlight;
}

bool FocusHighlight::keyboardMode()
{
    return install().m_keyboard;
}

void FocusHighlight::setKeyboard(bool keyboard)
{
    // The filter can see one key press several times, as it passes from window to widget to
    // parent; only a real change reaches the overlays.
    if (m_keyboard != keyboard) {
        m_keyboard = keyboard;
        Q_EMIT modeChanged(keyboard);
    }
}

// Runs before the receiver handles the event, so on Tab the mode is already the keyboard's when
// the focus moves. The event is passed on, not consumed.
bool FocusHighlight::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::KeyPress:
        setKeyboard(true);
        break;
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
    case QEvent::TouchBegin:
        setKeyboard(false);
        break;
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}

void setFocusRingShape(QWidget& control, const RingBase& base)
{
    // The order here must match focusRingShapeOf(). Setting the shape does not itself run
    // follow().
    control.setProperty(kRingShapeProperty,
        QVariantList { static_cast<int>(base.kind), base.topStart, base.topEnd, base.bottomStart, base.bottomEnd });
}

std::optional<RingBase> focusRingShapeOf(const QWidget& control)
{
    const QVariant value = control.property(kRingShapeProperty);
    if (!value.isValid()) {
        return std::nullopt;
    }
    const QVariantList parts = value.toList();
    if (parts.size() != 5) {
        return std::nullopt;
    }
    return RingBase { static_cast<RingBase::Kind>(parts[0].toInt()), parts[1].toDouble(), parts[2].toDouble(),
        parts[3].toDouble(), parts[4].toDouble() };
}

FocusRingOverlay::FocusRingOverlay(QWidget& window)
    : QWidget(&window)
    , m_window(&window)
{
    // The overlay is raised over the control, so without the mouse attribute it would swallow the
    // clicks meant for it.
    setObjectName(QStringLiteral("focus-ring"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    setFocusPolicy(Qt::NoFocus);
    hide();
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget*) { follow(); });
    connect(&FocusHighlight::install(), &FocusHighlight::modeChanged, this, [this](bool) { follow(); });
}

QWidget* FocusRingOverlay::hostFor(const QWidget& target, int reach) const
{
    QWidget* host = target.parentWidget();
    // In the host's coordinates, and translated at each step up: a ring starting at y = -5 in a
    // row placed at y = 40 starts at 35 in the row's parent.
    QRect ringed = target.geometry().adjusted(-reach, -reach, reach, reach);
    while (host != nullptr && host != m_window && !host->rect().contains(ringed)) {
        QWidget* up = host->parentWidget();
        // A parent that is a scroll area means `host` is its viewport: the ring stays inside even
        // if it is clipped there.
        if (up == nullptr || qobject_cast<QAbstractScrollArea*>(up) != nullptr)
            break;
        ringed.translate(host->pos());
        host = up;
    }
    return host;
}

void FocusRingOverlay::watch(QWidget* host)
{
    for (const QPointer<QWidget>& watched : std::as_const(m_watched)) {
        if (watched)
            watched->removeEventFilter(this);
    }
    m_watched.clear();
    // The host itself is left out, since the ring is its child and moves with it. Reads m_target,
    // so that must be set first.
    for (QWidget* link = m_target; link != nullptr && link != host; link = link->parentWidget()) {
        link->installEventFilter(this);
        m_watched.append(link);
    }
}

void FocusRingOverlay::follow()
{
    QWidget* focused = QApplication::focusWidget();
    const bool wanted = focused != nullptr && m_window != nullptr && m_window->isAncestorOf(focused)
        && focused->parentWidget() != nullptr && focusRingShapeOf(*focused).has_value()
        && FocusHighlight::keyboardMode() && focused->isVisible();
    if (!wanted) {
        // Clearing the target first makes watch() only remove filters. It must run before the
        // pending filter is installed, as both may concern the same widget and a later removal
        // would take that filter off.
        m_target = nullptr;
        watch(nullptr);
        hide();
        // The keys may reach a control before it shows or is polished into its ring (a page
        // that gives its first control the keys while it is being built): the ring comes once
        // it does.
        if (m_pending)
            m_pending->removeEventFilter(this);
        m_pending = focused != nullptr && m_window != nullptr && m_window->isAncestorOf(focused) ? focused : nullptr;
        if (m_pending)
            m_pending->installEventFilter(this);
        // Back to the window: the widget it stood in may be on its way out with the control
        // (a page retired), and the ring must outlive it.
        if (m_window != nullptr && parentWidget() != m_window)
            setParent(m_window);
        return;
    }
    m_pending = nullptr;
    m_target = focused;
    const RingedBorder ring { *focusRingShapeOf(*m_target), paletteOf(m_target).ring };
    // Rounded up so that a fractional reach is not cut off at the overlay's edge.
    const int reach = static_cast<int>(std::ceil(ring.reach()));
    QWidget* host = hostFor(*m_target, reach);
    watch(host);
    // setParent() hides a widget, so show() has to come after it; raise() then puts the ring above
    // its new siblings.
    if (parentWidget() != host) {
        setParent(host);
    }
    // pos() is relative to the target's parent, so the parent does the mapping. A control of 80 x
    // 30 at (10, 48) in the host gives an overlay of 90 x 40 at (5, 43).
    const QRect control(m_target->parentWidget()->mapTo(host, m_target->pos()), m_target->size());
    setGeometry(control.adjusted(-reach, -reach, reach, reach));
    show();
    raise();
    update();
}

bool FocusRingOverlay::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_pending && (event->type() == QEvent::Show || event->type() == QEvent::Polish)) {
        // After the event: a polish sets the ring's shape, a show makes the control visible.
        QTimer::singleShot(0, this, [this] { follow(); });
    }
    // Hiding an ancestor ends up in the unwanted branch of follow(); a change of parent rebuilds
    // the watched chain.
    if (watched == m_target || m_watched.contains(qobject_cast<QWidget*>(watched))) {
        switch (event->type()) {
        case QEvent::Move:
        case QEvent::Resize:
        case QEvent::Show:
        case QEvent::Hide:
        case QEvent::ParentChange:
            follow();
            break;
        default:
            break;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void FocusRingOverlay::paintEvent(QPaintEvent*)
{
    if (m_target == nullptr) {
        return;
    }
    const std::optional<RingBase> base = focusRingShapeOf(*m_target);
    if (!base) {
        return;
    }
    QPainter painter(this);
    const RingedBorder ring { *base, paletteOf(m_target).ring };
    // The control's corner in the overlay's own coordinates, (5, 5) for a reach of 5, leaving the
    // margin for the stroke.
    const QPoint at = m_target->parentWidget()->mapTo(parentWidget(), m_target->pos()) - pos();
    const QRectF controlRect(QPointF(at), m_target->size());
    ring.paintRing(painter, controlRect, m_target->layoutDirection());
}

} // namespace tarlex::ui
