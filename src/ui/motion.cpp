/*
 * Keeps the reduced-motion switch as a dynamic property on the top-level window and runs the eased
 * animations that depend on it. motion() turns a wanted duration into zero while the switch is on,
 * and a zero duration means a jump straight to the end. fadeOpacity uses the duration it is handed
 * without asking the switch, while MotionValue asks at each new target, so a switch flipped during
 * a run counts from the next setTarget.
 */
#include "ui/motion.h"

#include <QGraphicsOpacityEffect>
#include <QVariant>
#include <QVariantAnimation>
#include <QWidget>

namespace tarlex::ui {

namespace {
const char* const kReduceMotionProperty = "tarlexReduceMotion";
}

void setReduceMotion(QWidget& window, bool reduce)
{
    window.window()->setProperty(kReduceMotionProperty, reduce);
}

bool reduceMotion(const QWidget* context)
{
    if (context == nullptr) {
        return false;
    }
    // A window on which the property was never set gives an invalid QVariant, which toBool reads
    // as false.
    return context->window()->property(kReduceMotionProperty).toBool();
}

std::chrono::milliseconds motion(const QWidget* context, std::chrono::milliseconds duration)
{
    return reduceMotion(context) ? std::chrono::milliseconds::zero() : duration;
}

QVariantAnimation* fadeOpacity(
    QWidget& widget, double from, double to, std::chrono::milliseconds duration, QEasingCurve curve, FadeEnd end)
{
    if (duration.count() <= 0) {
        if (end == FadeEnd::drop) {
            widget.setGraphicsEffect(nullptr);
        } else {
            auto* effect = new QGraphicsOpacityEffect(&widget);
            effect->setOpacity(to);
            widget.setGraphicsEffect(effect);
        }
        return nullptr;
    }
    auto* effect = new QGraphicsOpacityEffect(&widget);
    effect->setOpacity(from);
    // The widget takes ownership and deletes the effect it had, so a fade still running on that
    // one ends here instead of competing with the new one.
    widget.setGraphicsEffect(effect);
    auto* animation = new QVariantAnimation(effect);
    animation->setStartValue(from);
    animation->setEndValue(to);
    animation->setDuration(static_cast<int>(duration.count()));
    animation->setEasingCurve(curve);
    QObject::connect(animation, &QVariantAnimation::valueChanged, effect,
        [effect](const QVariant& value) { effect->setOpacity(value.toDouble()); });
    if (end == FadeEnd::drop) {
        // Not at once: the animation is the effect's child and still inside its own signal. A
        // deleted effect leaves its widget by itself.
        QObject::connect(animation, &QVariantAnimation::finished, effect, &QObject::deleteLater);
    }
    animation->start(QAbstractAnimation::DeleteWhenStopped);
    return animation;
}

} // namespace tarlex::ui

namespace tarlex::ui {

MotionValue::MotionValue(QWidget& owner, std::chrono::milliseconds duration, QEasingCurve curve, double initial)
    : QObject(&owner)
    , m_owner(&owner)
    , m_duration(duration)
    , m_curve(curve)
    , m_value(initial)
    , m_target(initial)
{
}

QVariantAnimation* MotionValue::animation() const
{
    return m_animation.data();
}

void MotionValue::setTarget(double target)
{
    // A repeated target neither restarts the run nor emits changed.
    if (target == m_target) {
        return;
    }
    m_target = target;
    if (m_animation != nullptr) {
        m_animation->stop();
        delete m_animation;
    }
    const std::chrono::milliseconds duration = motion(m_owner, m_duration);
    if (duration.count() == 0) {
        m_value = target;
        m_owner->update();
        Q_EMIT changed(m_value);
        return;
    }
    auto* animation = new QVariantAnimation(this);
    // A retarget in mid-run starts from the value reached: at 0.4 on the way to 1, a new target of
    // 0 eases from 0.4 to 0 over the full duration, without a visible jump.
    animation->setStartValue(m_value);
    animation->setEndValue(target);
    animation->setDuration(static_cast<int>(duration.count()));
    animation->setEasingCurve(m_curve);
    connect(animation, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        m_value = value.toDouble();
        m_owner->update();
        Q_EMIT changed(m_value);
    });
    // The QPointer empties itself once DeleteWhenStopped has freed the animation, so the delete in
    // setTarget meets only one that still exists.
    m_animation = animation;
    animation->start(QAbstractAnimation::DeleteWhenStopped);
}

} // namespace tarlex::ui
