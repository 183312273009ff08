#pragma once

#include <QEasingCurve>
#include <QObject>
#include <QPointer>

#include <chrono>

class QVariantAnimation;
class QWidget;

namespace tarlex::ui {

// The one switch for reduced motion, per window: the host sets it from the platform's
// accessibility setting (none says so here, so it is off unless set), tests set it directly.
void setReduceMotion(QWidget& window, bool reduce);
bool reduceMotion(const QWidget* context);

// Every timed animation takes its duration through here: zero while reduced motion is on.
std::chrono::milliseconds motion(const QWidget* context, std::chrono::milliseconds duration);

// What becomes of a fade's opacity effect once the fade has run.
enum class FadeEnd {
    // The effect stays at the last opacity: a dimmed widget stays dimmed.
    keep,
    // The effect goes (on the next turn), so that the widget draws without its extra pass.
    drop,
};

// Fades `widget` from `from` to `to` over `duration` (taken through motion() already) through an
// opacity effect of its own, which replaces any effect the widget had. The animation belongs to
// the effect: once the effect goes (replaced by another, removed, or deleted with its widget) the
// animation is gone too, and no step of it can reach a deleted effect. Returns the running
// animation, for callers that move the widget along or act at its end (connected with the widget
// as context); none for a zero duration, which leaves the effect at `to` (keep) or none (drop).
QVariantAnimation* fadeOpacity(QWidget& widget, double from, double to, std::chrono::milliseconds duration,
    QEasingCurve curve = QEasingCurve::Linear, FadeEnd end = FadeEnd::drop);

// A value that eases from where it is to a new target over its duration (taken through
// motion(), so reduced motion makes it jump), repainting its owner as it goes: the colour
// changes of borders and the fades of the controls.
class MotionValue final : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(MotionValue)

public:
    MotionValue(QWidget& owner, std::chrono::milliseconds duration, QEasingCurve curve = QEasingCurve::Linear,
        double initial = 0);

    double value() const { return m_value; }
    double target() const { return m_target; }
    void setTarget(double target);
    // The running animation, or none once it has come to rest; tests step it with setCurrentTime.
    QVariantAnimation* animation() const;

Q_SIGNALS:
    void changed(double value);

private:
    QWidget* m_owner;
    std::chrono::milliseconds m_duration;
    QEasingCurve m_curve;
    double m_value;
    double m_target;
    QPointer<QVariantAnimation> m_animation;
};

} // namespace tarlex::ui
