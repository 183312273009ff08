#pragma once

#include "core/state/provider_container.h"

#include <functional>

namespace tarlex::state {

/// Given to a provider's create function (and kept by notifiers): the provider's handle on
/// its container. It lives as long as the provider's node; do not keep it past onDispose.
class Ref {
public:
    explicit Ref(detail::NodeBase& node)
        : m_node(node)
    {
    }
    Ref(const Ref&) = delete;
    Ref& operator=(const Ref&) = delete;

    /// Reads another provider and depends on it: when it changes, this provider is
    /// re-created. Only while this provider is being created; rethrows the other's error.
    template <class P> typename P::Value watch(const P& provider) { return container().watchFrom(m_node, provider); }

    /// Reads another provider without depending on it.
    template <class P> typename P::Value read(const P& provider) { return container().read(provider); }

    /// The notifier of a NotifierProvider, without depending on it.
    template <class P> typename P::NotifierType& notifier(const P& provider) { return container().notifier(provider); }

    /// Listens to another provider until this one is re-created or disposed.
    template <class P, class F> void listen(const P& provider, F&& onChange, ListenOptions options = {})
    {
        keep(container().listen(provider, std::forward<F>(onChange), std::move(options)));
    }

    /// Runs `callback` when this provider is disposed or before it is re-created; callbacks
    /// run in reverse registration order.
    void onDispose(std::function<void()> callback);

    /// Re-creates this provider (as ProviderContainer::invalidate); not during its own create.
    void invalidateSelf();

    ProviderContainer& container() const;

private:
    void keep(Subscription subscription);

    detail::NodeBase& m_node;
};

} // namespace tarlex::state
