#pragma once

#include "core/state/detail/provider_key.h"
#include "core/state/provider_options.h"

#include <functional>
#include <memory>
#include <string>

namespace tarlex::state {

class ProviderContainer;

namespace detail {
class NodeBase;
/// Makes a provider's node in a container; a provider, an override and a family each hold one.
using NodeFactory
    = std::function<std::unique_ptr<NodeBase>(ProviderContainer&, const ProviderKey&, const ProviderOptions&)>;
} // namespace detail

/// What every provider definition has: an identity (copies of a provider are the same
/// provider), its options and the factory that makes its node in a container. Providers are
/// cheap immutable values meant to be defined once, e.g. as `inline const auto fooProvider = ...;`.
class ProviderBase {
public:
    const detail::ProviderKey& key() const { return m_key; }
    const ProviderOptions& options() const { return *m_options; }
    const std::string& name() const { return m_options->name; }

protected:
    /// A provider of its own: its identity is its factory.
    ProviderBase(std::shared_ptr<const detail::NodeFactory> factory, ProviderOptions options)
        : m_key { factory.get(), nullptr }
        , m_factory(std::move(factory))
        , m_options(std::make_shared<const ProviderOptions>(std::move(options)))
    {
    }
    /// A family member: the family's identity plus the argument.
    ProviderBase(detail::ProviderKey key, std::shared_ptr<const detail::NodeFactory> factory,
        std::shared_ptr<const ProviderOptions> options)
        : m_key(std::move(key))
        , m_factory(std::move(factory))
        , m_options(std::move(options))
    {
    }

private:
    friend class ProviderContainer;

    detail::ProviderKey m_key;
    std::shared_ptr<const detail::NodeFactory> m_factory;
    std::shared_ptr<const ProviderOptions> m_options;
};

/// Replaces a provider (or a whole family) inside one container, for tests: made by the
/// providers' `overrideWithValue` / `overrideWith` and given to the ProviderContainer. The
/// provider keeps its identity and options; only how its value is made changes.
class Override {
public:
    Override(detail::ProviderKey key, bool wholeFamily, std::shared_ptr<const detail::NodeFactory> factory)
        : m_key(std::move(key))
        , m_wholeFamily(wholeFamily)
        , m_factory(std::move(factory))
    {
    }

private:
    friend class ProviderContainer;

    detail::ProviderKey m_key;
    bool m_wholeFamily;
    std::shared_ptr<const detail::NodeFactory> m_factory;
};

namespace detail {

/// Common part of the families: one identity for all members, shared options.
class FamilyBase {
public:
    const void* origin() const { return m_factory.get(); }

protected:
    FamilyBase(std::shared_ptr<const NodeFactory> factory, ProviderOptions options)
        : m_factory(std::move(factory))
        , m_options(std::make_shared<const ProviderOptions>(std::move(options)))
    {
    }

    template <class Arg> ProviderKey keyFor(Arg argument) const
    {
        return ProviderKey { origin(), std::make_shared<const ArgHolder<Arg>>(std::move(argument)) };
    }

    std::shared_ptr<const NodeFactory> m_factory;
    std::shared_ptr<const ProviderOptions> m_options;
};

} // namespace detail
} // namespace tarlex::state
