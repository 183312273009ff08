#pragma once

#include "core/state/detail/node.h"
#include "core/state/provider_base.h"

#include <deque>
#include <functional>
#include <memory>
#include <type_traits>
#include <unordered_map>
#include <utility>
#include <vector>

namespace tarlex::state {

/// listen() hands out the core's subscription.
using tarlex::Subscription;

/// Runs a task at the end of the current event-loop turn.
using DisposalScheduler = std::function<void(std::function<void()> task)>;

struct ContainerOptions {
    /// Where the auto-dispose pass is posted. Empty: queued on the QCoreApplication (end of
    /// the present event-loop turn); without an application object nothing is posted and
    /// only flushDisposals() disposes. Tests pass a no-op and call flushDisposals().
    DisposalScheduler scheduler;
};

/// Holds the live state of providers: each provider read, watched or listened to gets one
/// node here, made on first use and cached until disposal.
///
/// Thread model: a container and everything it holds are used from one thread, the UI
/// event loop. Work on other threads hands its results back to that thread (for example
/// with a queued call) before completing an async provider.
///
/// Rules:
/// - A provider that watched another is re-created when that one changes. Stale providers
///   are marked at once and re-created lazily: at the next read, or right away (still inside
///   the change) when someone listens to them. Each one is re-created at most once per
///   change and only after everything it watches is up to date, so a diamond A <- B, A <- C,
///   B,C <- D re-creates D once and D never sees a new B with an old C.
/// - Listeners are called after the graph is consistent again, never in the middle of a
///   re-create: a changed provider's listeners before those of the providers that watch it,
///   otherwise in the order providers were created, and the listeners of one provider in
///   subscription order. A change made by a listener is handled after the calls already
///   queued. An exception from a listener does not stop the others; the first one is
///   rethrown to the code that made the change once all are called.
/// - A create function that throws leaves the provider in error: reading (or watching) it
///   throws a ProviderError with the original message; async providers hold the error in
///   their AsyncValue. A cycle of watches is such an error, too.
/// - Create functions must not change providers (setState, invalidate); the container
///   refuses with a ProviderError.
/// - Auto-dispose: a provider with `autoDispose` that has no listener and no dependent
///   (after a read, when its last listener closes, or when the last provider watching it
///   stops doing so) becomes a candidate; candidates are disposed by flushDisposals(),
///   which the container posts to the end of the current event-loop turn. A candidate that
///   is listened to or watched again before then is kept.
/// - Disposal runs a provider's onDispose callbacks in reverse registration order; dispose()
///   disposes every provider, dependents before what they depend on, otherwise in reverse
///   creation order. The container's destructor calls dispose().
class ProviderContainer {
public:
    explicit ProviderContainer(std::vector<Override> overrides = {}, ContainerOptions options = {});
    ~ProviderContainer();
    ProviderContainer(const ProviderContainer&) = delete;
    ProviderContainer& operator=(const ProviderContainer&) = delete;

    /// The provider's present value (a copy), creating or refreshing it first.
    /// Throws ProviderError when the provider is in error.
    template <class P> typename P::Value read(const P& provider)
    {
        auto& node = obtainTyped(provider);
        afterRead(node);
        return node.current();
    }

    /// The notifier object of a NotifierProvider, to call its operations. It lives until the
    /// provider is disposed (for an auto-dispose provider: keep a listener meanwhile).
    template <class P> typename P::NotifierType& notifier(const P& provider)
    {
        auto& node = obtainTyped(provider);
        afterRead(node);
        return node.notifier();
    }

    /// Calls `onChange(const Value* previous, const Value& next)` after each change of the
    /// provider until the returned subscription is cancelled or destroyed. `previous` is null
    /// when the provider held an error before, and for the immediate call.
    template <class P, class F>
    [[nodiscard]] Subscription listen(const P& provider, F&& onChange, ListenOptions options = {})
    {
        using V = typename P::Value;
        auto& node = obtainTyped(provider);
        Subscription subscription = node.addListener(std::function<void(const V*, const V&)>(std::forward<F>(onChange)),
            std::move(options.onError), options.fireImmediately);
        afterRead(node);
        return subscription;
    }

    /// Re-creates the provider at its next read; listened providers are re-created at once,
    /// and their listeners told when the new value counts as a change. Nothing happens to
    /// a provider that was never created.
    void invalidate(const ProviderBase& provider);
    /// Invalidates every created member of a family.
    void invalidate(const detail::FamilyBase& family);

    /// Whether the provider has a live node in this container (nothing is created).
    bool exists(const ProviderBase& provider) const;
    /// How many providers are alive in this container.
    std::size_t size() const { return m_nodes.size(); }

    /// Disposes the auto-dispose candidates that still have no listener and no dependent,
    /// and those that become so meanwhile.
    void flushDisposals();
    /// Disposes every provider; the container cannot be used afterwards. Refused (ProviderError)
    /// from inside a create function or an onDispose callback.
    void dispose();
    bool isDisposed() const { return m_disposed; }

private:
    friend class Ref;
    friend class detail::NodeBase;

    template <class P> typename P::Node& obtainTyped(const P& provider)
    {
        static_assert(std::is_base_of_v<ProviderBase, P>, "not a provider");
        return static_cast<typename P::Node&>(obtain(provider));
    }

    template <class P> typename P::Value watchFrom(detail::NodeBase& dependent, const P& provider)
    {
        requireBuilding(dependent);
        auto& node = obtainTyped(provider);
        addDependency(dependent, node);
        return node.current();
    }

    detail::NodeBase& obtain(const ProviderBase& provider);
    const detail::NodeFactory& factoryFor(const ProviderBase& provider) const;
    void afterRead(detail::NodeBase& node);
    void refresh(detail::NodeBase& node);
    void rebuild(detail::NodeBase& node);
    void runDisposers(detail::NodeBase& node);
    void detachDependencies(detail::NodeBase& node);
    void addDependency(detail::NodeBase& dependent, detail::NodeBase& dependency);
    void markDependentsStale(detail::NodeBase& node);
    void invalidateNode(detail::NodeBase& node);
    void removeListener(detail::ListenerBase& listener);
    void scheduleDisposalCheck(detail::NodeBase& node);
    void postDisposalPass();
    void disposeNode(detail::NodeBase& node);
    void flush();
    void requireUsable(const std::string& providerName) const;
    void requireChangeAllowed(const detail::NodeBase& node) const;
    void requireBuilding(const detail::NodeBase& node) const;
    std::string cycleDescription(const detail::NodeBase& node) const;

    std::unordered_map<detail::ProviderKey, std::unique_ptr<detail::NodeBase>, detail::ProviderKeyHash> m_nodes;
    std::unordered_map<detail::ProviderKey, std::shared_ptr<const detail::NodeFactory>, detail::ProviderKeyHash>
        m_overrides;
    std::unordered_map<const void*, std::shared_ptr<const detail::NodeFactory>> m_familyOverrides;
    std::vector<detail::NodeBase*> m_buildStack;
    std::vector<detail::NodeBase*> m_dirtyListened;
    std::deque<std::function<void()>> m_pending;
    std::vector<detail::NodeBase*> m_disposalCandidates;
    DisposalScheduler m_scheduler;
    std::shared_ptr<const bool> m_alive = std::make_shared<const bool>(true);
    std::uint64_t m_creationCounter = 0;
    bool m_flushing = false;
    bool m_disposingCandidates = false;
    bool m_disposalPosted = false;
    bool m_disposing = false;
    bool m_disposed = false;
};

} // namespace tarlex::state
