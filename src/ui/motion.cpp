#include "ui/motion.h"

#include <QVariant>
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
    return context->window()->property(kReduceMotionProperty).toBool();
}

std::chrono::milliseconds motion(const QWidget* context, std::chrono::milliseconds duration)
{
    return reduceMotion(context) ? std::chrono::milliseconds::zero() : duration;
}

} // namespace tarlex::ui
