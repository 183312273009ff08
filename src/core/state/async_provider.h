#pragma once

#include "core/state/async_value.h"
#include "core/state/family.h"
#include "core/state/provider_base.h"
#include "core/state/ref.h"

#include <exception>
#include <functional>
#include <memory>
#include <string>

namespace tarlex::state {

namespace detail {

template <class T> class AsyncNode;

/// Connects the handles given to one run of an async create function with its node. A
/// re-create or disposal drops the channel, so results of an earlier run are ignored.
template <class T> struct AsyncChannel {
    AsyncNode<T>* node;
    bool once;
    bool finished = false;
};

template <class T> class AsyncNode final : public TypedNode<AsyncValue<T>> {
public:
    /// The create function of the provider kinds: it receives a handle (Completer or
    /// StreamSink) built from the channel.
    using Create = std::function<void(Ref&, std::weak_ptr<AsyncChannel<T>>)>;

    AsyncNode(
        ProviderContainer& container, const ProviderKey& key, const ProviderOptions& options, bool once, Create create)
        : TypedNode<AsyncValue<T>>(container, key, options)
        , m_once(once)
        , m_create(std::move(create))
    {
    }

    void receive(AsyncValue<T> next)
    {
        const AsyncValue<T>& base = this->isBuilding() ? m_buildResult : this->current();
        AsyncValue<T> resolved = next.copyWithPrevious(base);
        if (this->isBuilding()) {
            m_buildResult = std::move(resolved);
        } else {
            this->assign(std::make_shared<const AsyncValue<T>>(std::move(resolved)));
        }
    }

protected:
    void build() override
    {
        const AsyncValue<T> previous = this->hasValue() ? this->current() : AsyncValue<T>::loading();
        m_buildResult = AsyncValue<T>::loading().copyWithPrevious(previous);
        m_channel = std::make_shared<AsyncChannel<T>>(AsyncChannel<T> { this, m_once });
        try {
            m_create(this->ref(), m_channel);
        } catch (...) {
            m_channel.reset();
            const ProviderError error = ProviderError::fromCurrentException(this->displayName());
            m_buildResult = AsyncValue<T>::error(error).copyWithPrevious(previous);
        }
        this->store(std::make_shared<const AsyncValue<T>>(std::move(m_buildResult)));
    }

private:
    bool m_once;
    Create m_create;
    std::shared_ptr<AsyncChannel<T>> m_channel;
    AsyncValue<T> m_buildResult = AsyncValue<T>::loading();
};

template <class T> void sendToChannel(const std::weak_ptr<AsyncChannel<T>>& weak, AsyncValue<T> value)
{
    const std::shared_ptr<AsyncChannel<T>> channel = weak.lock();
    if (!channel || channel->finished) {
        return;
    }
    channel->finished = channel->once;
    channel->node->receive(std::move(value));
}

template <class T> ProviderError asyncError(const std::weak_ptr<AsyncChannel<T>>& weak, std::exception_ptr error)
{
    const std::shared_ptr<AsyncChannel<T>> channel = weak.lock();
    const std::string name = channel ? channel->node->displayName() : std::string();
    try {
        std::rethrow_exception(error);
    } catch (...) {
        return ProviderError::fromCurrentException(name);
    }
}

/// The common part of FutureProvider and StreamProvider; Handle is Completer or StreamSink.
template <class T, class Handle, bool Once> class AsyncProviderBase : public ProviderBase {
public:
    using Value = AsyncValue<T>;
    using Node = AsyncNode<T>;
    using Create = std::function<void(Ref&, Handle)>;
    template <class Arg> using FamilyCreate = std::function<void(Ref&, const Arg&, Handle)>;

    /// Replaces the provider in a test container with a fixed value (data, error or loading).
    Override overrideWithValue(AsyncValue<T> value) const
    {
        return Override(key(), false,
            std::make_shared<const NodeFactory>(
                [value](ProviderContainer& container, const ProviderKey& key, const ProviderOptions& options) {
                    return std::make_unique<Node>(
                        container, key, options, Once, [value](Ref&, std::weak_ptr<AsyncChannel<T>> channel) {
                            if (value.isLoading()) {
                                return;
                            }
                            const std::shared_ptr<AsyncChannel<T>> open = channel.lock();
                            open->node->receive(value);
                        });
                }));
    }
    Override overrideWith(Create create) const { return Override(key(), false, factoryFor(std::move(create))); }

    static std::unique_ptr<NodeBase> makeNode(
        ProviderContainer& container, const ProviderKey& key, const ProviderOptions& options, Create create)
    {
        return std::make_unique<Node>(container, key, options, Once,
            [create = std::move(create)](
                Ref& ref, std::weak_ptr<AsyncChannel<T>> channel) { create(ref, Handle(std::move(channel))); });
    }
    template <class Arg> static Create bindArgument(const FamilyCreate<Arg>& create, const Arg& argument)
    {
        return [create, argument](Ref& ref, Handle handle) { create(ref, argument, std::move(handle)); };
    }

protected:
    AsyncProviderBase(Create create, ProviderOptions options)
        : ProviderBase(factoryFor(std::move(create)), std::move(options))
    {
    }
    AsyncProviderBase(
        ProviderKey key, std::shared_ptr<const NodeFactory> factory, std::shared_ptr<const ProviderOptions> options)
        : ProviderBase(std::move(key), std::move(factory), std::move(options))
    {
    }

private:
    static std::shared_ptr<const NodeFactory> factoryFor(Create create)
    {
        return std::make_shared<const NodeFactory>(
            [create = std::move(create)](ProviderContainer& container, const ProviderKey& key,
                const ProviderOptions& options) { return makeNode(container, key, options, create); });
    }
};

} // namespace detail

/// Delivers the one result of a FutureProvider run. Copyable; call it now or later on the
/// UI thread. Only the first call counts, and none once the provider was re-created or
/// disposed (a late result of an old run is dropped).
template <class T> class Completer {
public:
    explicit Completer(std::weak_ptr<detail::AsyncChannel<T>> channel)
        : m_channel(std::move(channel))
    {
    }

    void complete(T value) const { detail::sendToChannel(m_channel, AsyncValue<T>::data(std::move(value))); }
    void fail(std::exception_ptr error) const
    {
        detail::sendToChannel(m_channel, AsyncValue<T>::error(detail::asyncError(m_channel, std::move(error))));
    }
    void fail(const std::string& message) const { fail(std::make_exception_ptr(std::runtime_error(message))); }
    /// False once completed, or when the run it belongs to is over.
    bool isActive() const
    {
        const auto channel = m_channel.lock();
        return channel && !channel->finished;
    }

private:
    std::weak_ptr<detail::AsyncChannel<T>> m_channel;
};

/// Feeds successive values (or errors) into a StreamProvider, e.g. from a watched database
/// query; stop the source in `ref.onDispose`. Calls after a re-create or disposal are dropped.
template <class T> class StreamSink {
public:
    explicit StreamSink(std::weak_ptr<detail::AsyncChannel<T>> channel)
        : m_channel(std::move(channel))
    {
    }

    void add(T value) const { detail::sendToChannel(m_channel, AsyncValue<T>::data(std::move(value))); }
    /// An error that keeps the last value (hasValue() stays true).
    void addError(std::exception_ptr error) const
    {
        detail::sendToChannel(m_channel, AsyncValue<T>::error(detail::asyncError(m_channel, std::move(error))));
    }
    void addError(const std::string& message) const { addError(std::make_exception_ptr(std::runtime_error(message))); }
    /// A new value is on its way: loading again, with the last value (or error) kept, so a
    /// screen keeps showing it (isRefreshing()).
    void markLoading() const { detail::sendToChannel(m_channel, AsyncValue<T>::loading()); }
    bool isActive() const { return !m_channel.expired(); }

private:
    std::weak_ptr<detail::AsyncChannel<T>> m_channel;
};

/// A value that arrives later. The create function starts the work and hands the result to
/// the Completer (at once or later); the value is AsyncValue<T>: loading, then data or error.
/// A re-create starts loading again with the previous value kept (isRefreshing()).
///
///     inline const auto healthProvider = FutureProvider<Health>([](Ref& ref, Completer<Health> done) {
///         ref.watch(cloudClientProvider)->checkHealth([done](Health h) { done.complete(h); });
///     });
template <class T> class FutureProvider : public detail::AsyncProviderBase<T, Completer<T>, true> {
    using Base = detail::AsyncProviderBase<T, Completer<T>, true>;

public:
    explicit FutureProvider(typename Base::Create create, ProviderOptions options = {})
        : Base(std::move(create), std::move(options))
    {
    }

private:
    template <class, class> friend class Family;

    FutureProvider(detail::ProviderKey key, std::shared_ptr<const detail::NodeFactory> factory,
        std::shared_ptr<const ProviderOptions> options)
        : Base(std::move(key), std::move(factory), std::move(options))
    {
    }
};

/// A value that changes over time: the create function subscribes to a source and adds each
/// new value to the StreamSink. Loading until the first value; later values replace it.
template <class T> class StreamProvider : public detail::AsyncProviderBase<T, StreamSink<T>, false> {
    using Base = detail::AsyncProviderBase<T, StreamSink<T>, false>;

public:
    explicit StreamProvider(typename Base::Create create, ProviderOptions options = {})
        : Base(std::move(create), std::move(options))
    {
    }

private:
    template <class, class> friend class Family;

    StreamProvider(detail::ProviderKey key, std::shared_ptr<const detail::NodeFactory> factory,
        std::shared_ptr<const ProviderOptions> options)
        : Base(std::move(key), std::move(factory), std::move(options))
    {
    }
};

template <class T, class Arg> using FutureProviderFamily = Family<FutureProvider<T>, Arg>;
template <class T, class Arg> using StreamProviderFamily = Family<StreamProvider<T>, Arg>;

} // namespace tarlex::state
