#include "ui/provider_subscriber.h"

#include <QMetaObject>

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

void ProviderSubscriber::runRefresh()
{
    m_refreshQueued = false;
    if (m_refresh) {
        m_refresh();
    }
}

} // namespace tarlex::ui
