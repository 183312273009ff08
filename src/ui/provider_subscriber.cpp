#include "ui/provider_subscriber.h"

#include "ui/page_cover.h"

#include <QMetaObject>

#include <utility>

namespace tarlex::ui {

ProviderSubscriber::ProviderSubscriber(state::ProviderContainer& container, Refresh refresh, QObject* parent)
    : QObject(parent)
    , m_container(container)
    , m_refresh(std::move(refresh))
{
}

ProviderSubscriber::~ProviderSubscriber() = default;

void ProviderSubscriber::scheduleRefresh()
{
    if (m_refreshQueued) {
        return;
    }
    m_refreshQueued = true;
    // Queued with this object as context: Qt drops the call if the subscriber is gone.
    QMetaObject::invokeMethod(
        this, [this] { runRefresh(); }, Qt::QueuedConnection);
}

void ProviderSubscriber::clear()
{
    m_subscriptions.clear();
}

void ProviderSubscriber::runHeldRefresh()
{
    if (std::exchange(m_refreshHeld, false)) {
        scheduleRefresh();
    }
}

void ProviderSubscriber::runRefresh()
{
    m_refreshQueued = false;
    // A screen under the lock's cover is not built again for what changed meanwhile; it
    // catches up once it shows again.
    if (underCover(parent())) {
        m_refreshHeld = true;
        return;
    }
    if (m_refresh) {
        m_refresh();
    }
}

} // namespace tarlex::ui
