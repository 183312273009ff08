#include "ui/page_cover.h"

#include "ui/provider_subscriber.h"

#include <QWidget>

namespace tarlex::ui {

namespace {

constexpr char kCovered[] = "tarlexCovered";

} // namespace

void setCovered(QWidget& widget, bool covered)
{
    widget.setProperty(kCovered, covered ? QVariant(true) : QVariant());
    if (covered)
        return;
    // ProviderSubscriber has no meta-object of its own: findChildren<ProviderSubscriber*> would
    // hand back every child.
    for (QObject* child : widget.findChildren<QObject*>()) {
        if (auto* subscriber = dynamic_cast<ProviderSubscriber*>(child))
            subscriber->runHeldRefresh();
    }
}

bool underCover(const QObject* object)
{
    for (const QObject* up = object; up != nullptr; up = up->parent()) {
        if (up->isWidgetType() && up->property(kCovered).toBool())
            return true;
    }
    return false;
}

} // namespace tarlex::ui
