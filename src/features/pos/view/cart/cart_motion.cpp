/*
 * Stores the motion and big-mode flags as dynamic properties on a widget, finds them again by
 * walking up the parents, and moves numbers and the till head. RollValue takes a changed value at
 * once and derives a progress from 0 to 1 from its clock, which is used while the owner paints.
 * HeadCollapse holds one shared fold state and the parts' heights; each HeadCollapseBox reports
 * its height there and follows the changed signal. headCollapsedAfter only computes a decision,
 * which takes effect once it is passed to HeadCollapse::set.
 */
#include "features/pos/view/cart/cart_motion.h"

#include "core/state/provider_container.h"
#include "features/pos/state/pos_design_store.h"
#include "ui/motion.h"
#include "ui/provider_subscriber.h"
#include "ui/tarlex_palette.h"
#include "ui/theme_scope.h"

#include <QEasingCurve>
#include <QEvent>
#include <QPainter>
#include <QVariantAnimation>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace tarlex::pos {

namespace {

const char* const kMotionProperty = "tarlexCartMotion";
const char* const kBigProperty = "tarlexCartBig";

// An unset property reads as an invalid QVariant, so the walk goes on past it, while a flag set to
// false is valid and ends it. The nearest setting therefore wins over one further up.
template <class T> std::optional<T> nearest(const QWidget* widget, const char* property)
{
    for (const QWidget* w = widget; w != nullptr; w = w->parentWidget()) {
        const QVariant value = w->property(property);
        if (value.isValid())
            return value.value<T>();
    }
    return std::nullopt;
}

} // namespace

void setCartMotion(QWidget& scope, bool enabled)
{
    scope.setProperty(kMotionProperty, enabled);
}

std::optional<bool> cartMotionOf(const QWidget* widget)
{
    return nearest<bool>(widget, kMotionProperty);
}

bool cartMotionWanted(state::ProviderContainer& container, const QWidget* context)
{
    return container.read(posDesignProvider).cartMotion && !ui::reduceMotion(context);
}

ui::ProviderSubscriber* followCartMotion(QWidget& scope, state::ProviderContainer& container)
{
    QWidget* target = &scope;
    // The callback keeps a reference to the container, which must therefore outlive the scope that
    // owns the subscriber.
    auto* apply = new ui::ProviderSubscriber(
        container, [target, &container] { setCartMotion(*target, cartMotionWanted(container, target)); }, &scope);
    apply->watch(posDesignProvider);
    setCartMotion(scope, cartMotionWanted(container, &scope));
    return apply;
}

void setCartBig(QWidget& scope, bool big)
{
    scope.setProperty(kBigProperty, big);
}

bool cartBigOf(const QWidget* widget)
{
    return nearest<bool>(widget, kBigProperty).value_or(false);
}

RollValue::RollValue(QWidget& owner, Options options)
    : QObject(&owner)
    , m_owner(owner)
    , m_options(std::move(options))
{
    m_clock.start();
    m_ticker.setInterval(16);
    // The timer only asks for repaints; progress comes from the clock, so late ticks do not
    // stretch the run. The repaint is requested before the stop check, so the last tick still
    // paints the number at rest.
    connect(&m_ticker, &QTimer::timeout, this, [this] {
        m_owner.update();
        if (!running())
            m_ticker.stop();
    });
}

void RollValue::setValue(int64_t value)
{
    if (m_hasValue && value == m_value)
        return;
    const bool first = !m_hasValue;
    const int64_t before = m_value;
    m_hasValue = value;
    m_value = value;
    const std::optional<bool> motion = cartMotionOf(&m_owner);
    // No scope means no run, whereas a scope set to false still runs the highlight for 150 ms.
    if (first || !motion)
        return;
    m_direction = before < value ? 1 : -1;
    m_full = *motion;
    m_length = m_full ? m_options.duration.count() : 150;
    m_start = m_clock.elapsed();
    m_active = true;
    m_ticker.start();
    m_owner.update();
}

double RollValue::progress() const
{
    if (!m_active || m_length <= 0)
        return 1;
    return std::clamp(static_cast<double>(m_clock.elapsed() - m_start) / static_cast<double>(m_length), 0.0, 1.0);
}

double RollValue::scale() const
{
    const double t = progress();
    if (t >= 1 || !m_full || !m_options.pulse)
        return 1;
    // Half a sine wave: a pulse of 1.2 gives a scale of 1 at the start, 1.2 at t = 0.5 and 1 again
    // at the end, so nothing jumps when the run stops.
    return 1 + (*m_options.pulse - 1) * std::sin(std::numbers::pi * t);
}

void RollValue::seek(std::chrono::milliseconds ms)
{
    if (m_active)
        m_start = m_clock.elapsed() - ms.count();
}

void RollValue::paint(QPainter& painter, const QRectF& box, const std::function<void(const QRectF&)>& draw) const
{
    const double t = progress();
    if (t >= 1) {
        draw(box);
        return;
    }
    painter.save();
    if (!m_full) {
        const QColor flash = m_options.flashColor.value_or(ui::paletteOf(&m_owner).primary);
        painter.setPen(Qt::NoPen);
        painter.setBrush(ui::withAlpha(flash, 0.18 * (1 - t)));
        painter.drawRoundedRect(box, 4, 4);
        painter.restore();
        draw(box);
        return;
    }
    const double e = QEasingCurve(QEasingCurve::OutCubic).valueForProgress(t);
    const double s = scale();
    painter.translate(box.center());
    painter.scale(s, s);
    painter.translate(-box.center());
    QRectF shown = box;
    if (m_options.roll) {
        // In a box 20 high a grown value starts 12 pixels lower and a fallen one 12 higher; the
        // eased e brings the shift to 0.
        shown.translate(0, m_direction * 0.6 * (1 - e) * box.height());
        painter.setOpacity(painter.opacity() * e);
    }
    draw(shown);
    painter.restore();
}

HeadCollapse::HeadCollapse(QObject* parent)
    : QObject(parent)
{
}

void HeadCollapse::set(bool collapsed, bool animate)
{
    if (collapsed == m_collapsed)
        return;
    // Both fields are stored before the signal, because the boxes read them in their handlers.
    m_collapsed = collapsed;
    m_animate = animate;
    Q_EMIT changed();
}

void HeadCollapse::report(const QString& id, double height)
{
    m_heights.insert(id, height);
}

void HeadCollapse::forget(const QString& id)
{
    m_heights.remove(id);
}

double HeadCollapse::range() const
{
    double sum = 0;
    for (const double height : m_heights)
        sum += height;
    return sum;
}

// Once folded, the head stays so until the list is back within 0.5 of its top. Folding hands the
// range to the list and shortens its scroll extent by about as much, so a short list could fall
// back to its top and unfold again at once. With a range of 100, an extent of 120 stays open and
// one of 130 can fold.
bool headCollapsedAfter(bool collapsed, double position, double extent, double delta, double range)
{
    if (position <= 0.5)
        return false;
    if (collapsed)
        return true;
    return delta > 0 && position > 24 && extent > range + 24;
}

HeadCollapseBox::HeadCollapseBox(HeadCollapse* collapse, QString id, QWidget* child, QWidget* parent)
    : QWidget(parent)
    , m_id(std::move(id))
    , m_child(child)
{
    m_child->setParent(this);
    m_child->installEventFilter(this);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    setCollapse(collapse);
}

HeadCollapseBox::~HeadCollapseBox()
{
    if (m_collapse)
        m_collapse->forget(m_id);
}

void HeadCollapseBox::setCollapse(HeadCollapse* collapse)
{
    if (m_collapse == collapse)
        return;
    if (m_collapse) {
        disconnect(m_collapse, nullptr, this, nullptr);
        m_collapse->forget(m_id);
    }
    m_collapse = collapse;
    // No real height is -1, so measure() below reports to the new collapse even when the child's
    // height has not changed.
    m_lastHeight = -1;
    if (m_collapse)
        connect(m_collapse, &HeadCollapse::changed, this, [this] { follow(m_collapse->animate()); });
    follow(false);
    measure();
}

void HeadCollapseBox::follow(bool animate)
{
    const double target = m_collapse && m_collapse->collapsed() ? 1.0 : 0.0;
    if (m_animation)
        m_animation->stop();
    const auto duration = ui::motion(this, std::chrono::milliseconds(160));
    if (!animate || duration.count() == 0) {
        m_t = target;
        place();
        return;
    }
    auto* animation = new QVariantAnimation(this);
    animation->setStartValue(m_t);
    animation->setEndValue(target);
    animation->setDuration(static_cast<int>(duration.count()));
    animation->setEasingCurve(QEasingCurve::OutCubic);
    connect(animation, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        m_t = value.toDouble();
        place();
    });
    m_animation = animation;
    animation->start(QAbstractAnimation::DeleteWhenStopped);
}

void HeadCollapseBox::place()
{
    // The child keeps its natural height and the box cuts off its lower part: with a child 80
    // high, a fold of 0.25 leaves 60 visible.
    const int natural = m_child->sizeHint().height();
    setFixedHeight(static_cast<int>(std::lround(natural * (1 - m_t))));
    m_child->setGeometry(0, 0, width(), natural);
    // Folded away, the part is gone for assistive technology too.
    m_child->setVisible(m_t < 1);
    updateGeometry();
}

void HeadCollapseBox::measure()
{
    const double height = m_child->sizeHint().height();
    if (height == m_lastHeight)
        return;
    m_lastHeight = height;
    if (m_collapse)
        m_collapse->report(m_id, height);
    place();
}

QSize HeadCollapseBox::sizeHint() const
{
    const QSize child = m_child->sizeHint();
    return { child.width(), static_cast<int>(std::lround(child.height() * (1 - m_t))) };
}

QSize HeadCollapseBox::minimumSizeHint() const
{
    return { 0, sizeHint().height() };
}

void HeadCollapseBox::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    m_child->setGeometry(0, 0, width(), m_child->sizeHint().height());
}

bool HeadCollapseBox::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_child && event->type() == QEvent::LayoutRequest)
        measure();
    return QWidget::eventFilter(watched, event);
}

} // namespace tarlex::pos
