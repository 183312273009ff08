#pragma once

#include "core/state/provider_base.h"
#include "core/state/ref.h"

#include <memory>

namespace tarlex::state {

/// Providers keyed by an argument: `family(arg)` is a provider of kind P whose create
/// function also receives `arg`. Each distinct argument (by operator==; std::hash or qHash
/// is used when available) is a provider of its own, created and cached in each container
/// on first use and disposed like any other (with `autoDispose`, one by one).
///
///     inline const auto productProvider = ProviderFamily<Product, QString>(
///         [](Ref& ref, const QString& id) { return ref.watch(catalogProvider).product(id); },
///         {.name = "productProvider", .autoDispose = true});
///     container.read(productProvider(id));
///
/// Use the aliases ProviderFamily, NotifierProviderFamily, FutureProviderFamily and
/// StreamProviderFamily rather than this template.
template <class P, class Arg> class Family : public detail::FamilyBase {
public:
    using Create = typename P::template FamilyCreate<Arg>;

    explicit Family(Create create, ProviderOptions options = {})
        : FamilyBase(makeFactory(std::move(create)), std::move(options))
    {
    }

    /// For kinds with a natural default (a notifier constructed from the argument).
    explicit Family(ProviderOptions options = {}) requires requires
    {
        P::template defaultFamilyCreate<Arg>();
    } : Family(P::template defaultFamilyCreate<Arg>(), std::move(options)) { }

    /// The member for `argument`.
    P operator()(Arg argument) const { return P(keyFor(std::move(argument)), m_factory, m_options); }

    /// Replaces every member in a test container; a single member is overridden through
    /// `family(arg).overrideWith...`, which takes precedence.
    Override overrideWith(Create create) const
    {
        return Override(detail::ProviderKey { origin(), nullptr }, true, makeFactory(std::move(create)));
    }

private:
    static std::shared_ptr<const detail::NodeFactory> makeFactory(Create create)
    {
        return std::make_shared<const detail::NodeFactory>(
            [create = std::move(create)](
                ProviderContainer& container, const detail::ProviderKey& key, const ProviderOptions& options) {
                return P::makeNode(container, key, options, P::bindArgument(create, detail::argumentOf<Arg>(key)));
            });
    }
};

} // namespace tarlex::state
