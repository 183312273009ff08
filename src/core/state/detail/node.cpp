/*
 * Connects a provider's node to its container: a change raises the node's version and has the
 * container mark dependents stale, while listener calls go into the container's queue until a
 * flush delivers them. Typed nodes check, store and flush in that order.
 */
#include "core/state/detail/node.h"

#include "core/state/ref.h"

namespace tarlex::state::detail {

NodeBase::NodeBase(ProviderContainer& container, ProviderKey key, ProviderOptions options)
    : m_container(container)
    , m_key(std::move(key))
    , m_options(std::move(options))
    , m_ref(std::make_unique<Ref>(*this))
{
}

NodeBase::~NodeBase() = default;

std::string NodeBase::displayName() const
{
    return m_options.name.empty() ? std::string("(unbenannter Provider)") : m_options.name;
}

void NodeBase::markChanged()
{
    ++m_version;
    m_container.markDependentsStale(*this);
}

void NodeBase::enqueueNotification(std::function<void()> delivery)
{
    m_container.m_pending.push_back(std::move(delivery));
}

void NodeBase::requireChangeAllowed() const
{
    m_container.requireChangeAllowed(*this);
}

void NodeBase::flushChanges()
{
    m_container.flush();
}

Subscription NodeBase::addListenerEntry(const std::shared_ptr<ListenerBase>& entry)
{
    m_listeners.push_back(entry);
    // Weakly held: the container may have disposed the listener, or be gone, by the time
    // the subscription ends.
    return Subscription([listener = std::weak_ptr<ListenerBase>(entry)] {
        // Disposal clears active before it destroys the node, so testing it first keeps the node
        // pointer from being followed once it dangles.
        if (const std::shared_ptr<ListenerBase> alive = listener.lock(); alive && alive->active) {
            alive->node->container().removeListener(*alive);
        }
    });
}

} // namespace tarlex::state::detail
