#pragma once

#include "core/state/family.h"
#include "core/state/provider_base.h"
#include "core/state/ref.h"

#include <concepts>
#include <functional>
#include <memory>
#include <type_traits>

namespace tarlex::state {

namespace detail {
template <class N> class NotifierNode;
}

/// Base of a notifier: an object that owns a `state` of type S and offers the operations
/// that change it. Subclasses implement build() (the first state) and their operations,
/// which call setState():
///
///     class CounterNotifier final : public Notifier<int> {
///     public:
///         int build(Ref&) override { return 0; }
///         void increment() { setState(state() + 1); }
///     };
///     inline const auto counterProvider = NotifierProvider<CounterNotifier>({.name = "counterProvider"});
///     container.notifier(counterProvider).increment();   // container.read(counterProvider) == 1
///
/// The notifier object is made once per container; when something build() watched
/// changes, or after invalidate, build() runs again on the same object (after the
/// onDispose callbacks) and its result replaces the state.
template <class S> class Notifier {
public:
    using State = S;

    Notifier() = default;
    virtual ~Notifier() = default;
    Notifier(const Notifier&) = delete;
    Notifier& operator=(const Notifier&) = delete;

    virtual S build(Ref& ref) = 0;

    /// The present state (during a re-build: the previous one). The reference is valid until
    /// the next setState. Throws ProviderError when build failed or has not finished yet.
    const S& state() const
    {
        if (!m_node || (!m_node->hasValue() && !m_node->error())) {
            throw ProviderError({}, "Der Zustand des Notifiers ist vor dem Ende von build nicht verfügbar");
        }
        return m_node->current();
    }

protected:
    /// Replaces the state; when it counts as a change (see Notify) listeners are told and
    /// watching providers re-created. Not allowed inside build() (return the state instead).
    void setState(S next)
    {
        if (!m_node) {
            throw ProviderError({}, "setState ist vor dem ersten build nicht erlaubt");
        }
        if (m_node->isBuilding()) {
            throw ProviderError(m_node->displayName(), "setState ist während build nicht erlaubt");
        }
        m_node->assign(std::make_shared<const S>(std::move(next)));
    }

    /// The provider's Ref, to read other providers from operations.
    Ref& ref() const { return m_node->ref(); }

private:
    template <class> friend class detail::NotifierNode;

    detail::TypedNode<S>* m_node = nullptr;
};

namespace detail {

template <class N> class NotifierNode final : public TypedNode<typename N::State> {
public:
    using State = typename N::State;
    using Factory = std::function<std::unique_ptr<N>()>;

    NotifierNode(ProviderContainer& container, const ProviderKey& key, const ProviderOptions& options, Factory factory)
        : TypedNode<State>(container, key, options)
        , m_factory(std::move(factory))
    {
    }

    N& notifier()
    {
        if (!m_notifier) {
            throw this->error().value_or(ProviderError(this->displayName(), "Kein Notifier vorhanden"));
        }
        return *m_notifier;
    }

protected:
    void build() override
    {
        try {
            if (!m_notifier) {
                std::unique_ptr<N> made = m_factory();
                if (!made) {
                    throw ProviderError(this->displayName(), "Die Notifier-Fabrik lieferte kein Objekt");
                }
                static_cast<Notifier<State>&>(*made).m_node = this;
                m_notifier = std::move(made);
            }
            this->store(std::make_shared<const State>(m_notifier->build(this->ref())));
        } catch (...) {
            this->storeError(ProviderError::fromCurrentException(this->displayName()));
        }
    }

private:
    Factory m_factory;
    std::unique_ptr<N> m_notifier;
};

} // namespace detail

/// A provider whose value is the state of a notifier object N (derived from Notifier<S>).
/// `read`/`watch`/`listen` give the state; `notifier(provider)` gives the object.
template <class N> class NotifierProvider : public ProviderBase {
public:
    using NotifierType = N;
    using Value = typename N::State;
    using Node = detail::NotifierNode<N>;
    using Create = std::function<std::unique_ptr<N>()>;
    template <class Arg> using FamilyCreate = std::function<std::unique_ptr<N>(const Arg&)>;

    static_assert(std::is_base_of_v<Notifier<Value>, N>, "N must derive from Notifier<State>");

    explicit NotifierProvider(ProviderOptions options = {}) requires std::default_initializable<N>
        : NotifierProvider([] { return std::make_unique<N>(); }, std::move(options))
    {
    }
    explicit NotifierProvider(Create factory, ProviderOptions options = {})
        : ProviderBase(factoryFor(std::move(factory)), std::move(options))
    {
    }

    /// Uses another notifier object (N or a subclass, e.g. with a fixed build()) in a test container.
    Override overrideWith(Create factory) const { return Override(key(), false, factoryFor(std::move(factory))); }

    static std::unique_ptr<detail::NodeBase> makeNode(
        ProviderContainer& container, const detail::ProviderKey& key, const ProviderOptions& options, Create factory)
    {
        return std::make_unique<Node>(container, key, options, std::move(factory));
    }
    template <class Arg> static Create bindArgument(const FamilyCreate<Arg>& factory, const Arg& argument)
    {
        return [factory, argument] { return factory(argument); };
    }
    template <class Arg> static FamilyCreate<Arg> defaultFamilyCreate() requires std::constructible_from<N, const Arg&>
    {
        return [](const Arg& argument) { return std::make_unique<N>(argument); };
    }

private:
    template <class, class> friend class Family;

    NotifierProvider(detail::ProviderKey key, std::shared_ptr<const detail::NodeFactory> factory,
        std::shared_ptr<const ProviderOptions> options)
        : ProviderBase(std::move(key), std::move(factory), std::move(options))
    {
    }

    static std::shared_ptr<const detail::NodeFactory> factoryFor(Create factory)
    {
        return std::make_shared<const detail::NodeFactory>(
            [factory = std::move(factory)](ProviderContainer& container, const detail::ProviderKey& key,
                const ProviderOptions& options) { return makeNode(container, key, options, factory); });
    }
};

/// Notifiers keyed by an argument; by default each member's notifier is `N(arg)`.
template <class N, class Arg> using NotifierProviderFamily = Family<NotifierProvider<N>, Arg>;

/// The notifier of a StateProvider: a plain value that anyone may set.
template <class S> class StateController final : public Notifier<S> {
public:
    explicit StateController(std::function<S(Ref&)> initial)
        : m_initial(std::move(initial))
    {
    }

    S build(Ref& ref) override { return m_initial(ref); }
    void set(S next) { this->setState(std::move(next)); }
    template <class F> void update(F&& change) { this->setState(std::forward<F>(change)(this->state())); }

private:
    std::function<S(Ref&)> m_initial;
};

/// A simple settable value (a selected tab, a filter text):
///     inline const auto searchTextProvider = StateProvider<QString>([](Ref&) { return QString(); });
///     container.notifier(searchTextProvider).set(u"milk"_s);
template <class S> class StateProvider : public NotifierProvider<StateController<S>> {
public:
    explicit StateProvider(std::function<S(Ref&)> initial, ProviderOptions options = {})
        : NotifierProvider<StateController<S>>(
            [initial = std::move(initial)] { return std::make_unique<StateController<S>>(initial); },
            std::move(options))
    {
    }
};

} // namespace tarlex::state
