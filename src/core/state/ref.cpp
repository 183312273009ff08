/*
 * Passes a provider's requests on to its node, which stores the callbacks and subscriptions, and
 * to the container.
 */
#include "core/state/ref.h"

namespace tarlex::state {

void Ref::onDispose(std::function<void()> callback)
{
    m_node.m_disposers.push_back(std::move(callback));
}

void Ref::invalidateSelf()
{
    ProviderContainer& owner = container();
    // Checked first, so a refused call leaves the node as it was.
    owner.requireChangeAllowed(m_node);
    owner.invalidateNode(m_node);
    owner.flush();
}

ProviderContainer& Ref::container() const
{
    return m_node.container();
}

void Ref::keep(Subscription subscription)
{
    m_node.m_ownSubscriptions.push_back(std::move(subscription));
}

} // namespace tarlex::state
