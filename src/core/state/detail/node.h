#pragma once

#include "core/state/detail/provider_key.h"
#include "core/state/provider_error.h"
#include "core/state/provider_options.h"
#include "core/subscription.h"

#include <concepts>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace tarlex::state {

class ProviderContainer;
class Ref;

namespace detail {

class NodeBase;

/// One listener of a node; its Subscription holds it weakly, so that either side may go first.
class ListenerBase {
public:
    explicit ListenerBase(NodeBase& owner)
        : node(&owner)
    {
    }
    virtual ~ListenerBase() = default;
    ListenerBase(const ListenerBase&) = delete;
    ListenerBase& operator=(const ListenerBase&) = delete;

    NodeBase* node;
    bool active = true;
    std::function<void(const ProviderError&)> onError;
};

template <class V> class ListenerEntry final : public ListenerBase {
public:
    using ListenerBase::ListenerBase;
    std::function<void(const V* previous, const V& next)> onChange;
};

/// A provider's live instance inside one container: its value, the providers it watches,
/// those that watch it, its listeners and its dispose callbacks. The graph logic lives in
/// ProviderContainer; typed nodes only build and store values.
class NodeBase {
public:
    NodeBase(ProviderContainer& container, ProviderKey key, ProviderOptions options);
    virtual ~NodeBase();
    NodeBase(const NodeBase&) = delete;
    NodeBase& operator=(const NodeBase&) = delete;

    ProviderContainer& container() const { return m_container; }
    Ref& ref() const { return *m_ref; }
    const ProviderOptions& options() const { return m_options; }
    std::string displayName() const;
    bool isBuilding() const { return m_building; }
    bool hasListeners() const { return !m_listeners.empty(); }

protected:
    /// Runs the create function and stores its outcome with store()/storeError().
    virtual void build() = 0;

    /// The value moved on: bump the version and mark every dependent stale.
    void markChanged();
    /// Queues a listener call; the container delivers it once the graph is consistent.
    void enqueueNotification(std::function<void()> delivery);
    /// Throws a ProviderError unless a change of this provider is allowed now.
    void requireChangeAllowed() const;
    /// Refreshes listened providers and delivers queued notifications (unless already doing so).
    void flushChanges();
    Subscription addListenerEntry(const std::shared_ptr<ListenerBase>& entry);
    const std::vector<std::shared_ptr<ListenerBase>>& listeners() const { return m_listeners; }

private:
    friend class tarlex::state::ProviderContainer;
    friend class tarlex::state::Ref;

    struct Dependency {
        NodeBase* node;
        std::uint64_t seenVersion;
    };

    ProviderContainer& m_container;
    ProviderKey m_key;
    ProviderOptions m_options;
    std::unique_ptr<Ref> m_ref;
    std::vector<Dependency> m_dependencies;
    std::vector<NodeBase*> m_dependents;
    std::vector<std::shared_ptr<ListenerBase>> m_listeners;
    std::vector<std::function<void()>> m_disposers;
    std::vector<Subscription> m_ownSubscriptions;
    std::uint64_t m_version = 0;
    std::uint64_t m_creationIndex = 0;
    bool m_needsBuild = true;
    bool m_stale = false;
    bool m_building = false;
    bool m_disposalCandidate = false;
};

/// A node whose value (as read and listened to) has type V.
template <class V> class TypedNode : public NodeBase {
public:
    using NodeBase::NodeBase;

    /// The present value; throws the stored ProviderError instead.
    const V& current() const
    {
        if (m_error) {
            throw *m_error;
        }
        if (!m_value) {
            throw ProviderError(displayName(), "Der Provider hat noch keinen Wert");
        }
        return *m_value;
    }
    bool hasValue() const { return m_value != nullptr; }
    const std::optional<ProviderError>& error() const { return m_error; }

    Subscription addListener(std::function<void(const V*, const V&)> onChange,
        std::function<void(const ProviderError&)> onError, bool fireImmediately)
    {
        auto entry = std::make_shared<ListenerEntry<V>>(*this);
        entry->onChange = std::move(onChange);
        entry->onError = std::move(onError);
        Subscription subscription = addListenerEntry(entry);
        if (fireImmediately) {
            if (m_error) {
                if (entry->onError) {
                    entry->onError(*m_error);
                }
            } else if (m_value) {
                entry->onChange(nullptr, *m_value);
            }
        }
        return subscription;
    }

    /// A change from outside a build: a notifier's new state, a value that arrived later.
    void assign(std::shared_ptr<const V> next)
    {
        requireChangeAllowed();
        store(std::move(next));
        flushChanges();
    }

protected:
    void store(std::shared_ptr<const V> next)
    {
        std::shared_ptr<const V> previous = std::move(m_value);
        m_value = std::move(next);
        m_error.reset();
        if (previous && !countsAsChange(*previous, *m_value)) {
            return;
        }
        for (const auto& listener : listeners()) {
            auto entry = std::static_pointer_cast<ListenerEntry<V>>(listener);
            enqueueNotification([entry, previous, value = m_value] {
                if (entry->active) {
                    entry->onChange(previous.get(), *value);
                }
            });
        }
        markChanged();
    }

    void storeError(ProviderError error)
    {
        m_value.reset();
        m_error = std::move(error);
        for (const auto& listener : listeners()) {
            enqueueNotification([entry = listener, error = *m_error] {
                if (entry->active && entry->onError) {
                    entry->onError(error);
                }
            });
        }
        markChanged();
    }

private:
    bool countsAsChange(const V& previous, const V& next) const
    {
        if (options().notify == Notify::Always) {
            return true;
        }
        if constexpr (std::equality_comparable<V>) {
            return !(previous == next);
        } else {
            return true;
        }
    }

    std::shared_ptr<const V> m_value;
    std::optional<ProviderError> m_error;
};

} // namespace detail
} // namespace tarlex::state
