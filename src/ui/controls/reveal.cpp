/*
 * Finds the nearest QScrollArea above a widget and moves its vertical bar, either in one step or
 * through an animation that writes to the bar as it runs.
 */
#include "ui/controls/reveal.h"

#include "ui/motion.h"

#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QVariantAnimation>

#include <algorithm>

namespace tarlex::ui {

namespace {

QScrollArea* scrollAreaAbove(QWidget* widget)
{
    for (QWidget* w = widget ? widget->parentWidget() : nullptr; w; w = w->parentWidget()) {
        if (auto* area = qobject_cast<QScrollArea*>(w))
            return area;
    }
    return nullptr;
}

} // namespace

void revealInScroll(QWidget* target)
{
    // The target is the timer's context, so deleting it cancels the pending call; the guard covers
    // the pointer captured by the lambda.
    QPointer<QWidget> guarded(target);
    QTimer::singleShot(0, target, [guarded] {
        if (!guarded || !guarded->isVisible())
            return;
        QScrollArea* area = scrollAreaAbove(guarded);
        if (!area || !area->widget())
            return;
        QScrollBar* bar = area->verticalScrollBar();
        const int top = guarded->mapTo(area->widget(), QPoint(0, 0)).y();
        // For a top at 500 in a viewport 600 high the bar goes to 440; near either end of the
        // content the clamp keeps the value within the bar's range.
        const int wanted = std::clamp(top - area->viewport()->height() / 10, bar->minimum(), bar->maximum());
        const std::chrono::milliseconds duration = motion(guarded, std::chrono::milliseconds(250));
        if (duration.count() <= 0 || wanted == bar->value()) {
            bar->setValue(wanted);
            return;
        }
        // The bar owns the animation and receives its values, so the animation cannot outlive it.
        auto* animation = new QVariantAnimation(bar);
        animation->setObjectName(QStringLiteral("reveal-scroll"));
        animation->setStartValue(bar->value());
        animation->setEndValue(wanted);
        animation->setDuration(static_cast<int>(duration.count()));
        animation->setEasingCurve(QEasingCurve::OutCubic);
        QObject::connect(animation, &QVariantAnimation::valueChanged, bar,
            [bar](const QVariant& value) { bar->setValue(value.toInt()); });
        animation->start(QAbstractAnimation::DeleteWhenStopped);
    });
}

} // namespace tarlex::ui
