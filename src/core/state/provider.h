#pragma once

#include "core/state/family.h"
#include "core/state/provider_base.h"
#include "core/state/ref.h"

#include <functional>
#include <memory>

namespace tarlex::state {

namespace detail {

template <class T> class ProviderNode final : public TypedNode<T> {
public:
    using Create = std::function<T(Ref&)>;

    ProviderNode(ProviderContainer& container, const ProviderKey& key, const ProviderOptions& options, Create create)
        : TypedNode<T>(container, key, options)
        , m_create(std::move(create))
    {
    }

protected:
    void build() override
    {
        try {
            this->store(std::make_shared<const T>(m_create(this->ref())));
        } catch (...) {
            this->storeError(ProviderError::fromCurrentException(this->displayName()));
        }
    }

private:
    Create m_create;
};

} // namespace detail

/// A value made from other providers by a create function:
///
///     inline const auto appDatabaseProvider = Provider<std::shared_ptr<AppDatabase>>(
///         [](Ref& ref) {
///             auto db = AppDatabase::open(ref.watch(databasePathProvider));
///             ref.onDispose([db] { db->close(); });
///             return db;
///         },
///         {.name = "appDatabaseProvider"});
///
/// The value is created on first use and cached; it is re-created when a watched provider
/// changes or after invalidate. A create function that throws puts the provider in error.
template <class T> class Provider : public ProviderBase {
public:
    using Value = T;
    using Node = detail::ProviderNode<T>;
    using Create = std::function<T(Ref&)>;
    template <class Arg> using FamilyCreate = std::function<T(Ref&, const Arg&)>;

    explicit Provider(Create create, ProviderOptions options = {})
        : ProviderBase(factoryFor(std::move(create)), std::move(options))
    {
    }

    Override overrideWithValue(T value) const
    {
        return overrideWith([value](Ref&) { return value; });
    }
    Override overrideWith(Create create) const { return Override(key(), false, factoryFor(std::move(create))); }

    static std::unique_ptr<detail::NodeBase> makeNode(
        ProviderContainer& container, const detail::ProviderKey& key, const ProviderOptions& options, Create create)
    {
        return std::make_unique<Node>(container, key, options, std::move(create));
    }
    template <class Arg> static Create bindArgument(const FamilyCreate<Arg>& create, const Arg& argument)
    {
        return [create, argument](Ref& ref) { return create(ref, argument); };
    }

private:
    template <class, class> friend class Family;

    Provider(detail::ProviderKey key, std::shared_ptr<const detail::NodeFactory> factory,
        std::shared_ptr<const ProviderOptions> options)
        : ProviderBase(std::move(key), std::move(factory), std::move(options))
    {
    }

    static std::shared_ptr<const detail::NodeFactory> factoryFor(Create create)
    {
        return std::make_shared<const detail::NodeFactory>(
            [create = std::move(create)](ProviderContainer& container, const detail::ProviderKey& key,
                const ProviderOptions& options) { return makeNode(container, key, options, create); });
    }
};

template <class T, class Arg> using ProviderFamily = Family<Provider<T>, Arg>;

} // namespace tarlex::state
