/*
 * Replaces a screen's provider subscriber with a fresh one: the old one is cleared at once, but
 * deleted only when control is back in the event loop.
 */
#include "ui/followed_watch.h"

#include "ui/provider_subscriber.h"

namespace tarlex::ui {

FollowedWatchBase::FollowedWatchBase(state::ProviderContainer& container, std::function<void()> refresh, QObject* owner)
    : m_container(container)
    , m_refresh(std::move(refresh))
    , m_owner(owner)
{
}

ProviderSubscriber& FollowedWatchBase::renew()
{
    if (m_watch) {
        m_watch->clear();
        m_watch->deleteLater();
    }
    m_watch = new ProviderSubscriber(m_container, m_refresh, m_owner);
    return *m_watch;
}

} // namespace tarlex::ui
