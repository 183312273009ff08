/*
 * Refers to a listener weakly, so a handle never keeps it alive; destruction and assignment end
 * the listening through close().
 */
#include "core/state/subscription.h"

#include "core/state/provider_container.h"

namespace tarlex::state {

Subscription::Subscription(std::weak_ptr<detail::ListenerBase> listener)
    : m_listener(std::move(listener))
{
}

Subscription::Subscription(Subscription&& other) noexcept
    : m_listener(std::move(other.m_listener))
{
    other.m_listener.reset();
}

Subscription& Subscription::operator=(Subscription&& other) noexcept
{
    if (this != &other) {
        // Ends the present listening first; overwriting the pointer alone would leave that
        // listener registered.
        close();
        m_listener = std::move(other.m_listener);
        other.m_listener.reset();
    }
    return *this;
}

Subscription::~Subscription()
{
    close();
}

void Subscription::close()
{
    // An expired or inactive listener is never followed to its node, so closing twice does nothing
    // more.
    if (std::shared_ptr<detail::ListenerBase> listener = m_listener.lock(); listener && listener->active) {
        listener->node->container().removeListener(*listener);
    }
    m_listener.reset();
}

bool Subscription::isActive() const
{
    const std::shared_ptr<detail::ListenerBase> listener = m_listener.lock();
    return listener && listener->active;
}

} // namespace tarlex::state
