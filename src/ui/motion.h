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
