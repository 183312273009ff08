#pragma once

#include "core/state/provider_error.h"

#include <functional>
#include <string>

namespace tarlex::state {

/// When a new value of a provider counts as a change (tells listeners, re-creates watchers).
enum class Notify {
    /// Only when the new value differs by operator== (for raw and shared pointers that is
    /// identity). A value type without operator== always notifies.
    WhenNotEqual,
    /// On every new value, even an equal one: each value is a new identity.
    Always,
};

/// How a provider behaves; given at its definition, e.g.
/// `Provider<int>(create, {.name = "taxRateProvider", .autoDispose = true})`.
struct ProviderOptions {
    /// Shown in errors (and cycle reports); by convention the variable's name.
    std::string name {};
    /// Dispose the provider once nothing listens to it or watches it (see ProviderContainer).
    bool autoDispose = false;
    Notify notify = Notify::WhenNotEqual;
};

/// Options of ProviderContainer::listen and Ref::listen.
struct ListenOptions {
    /// Call the listener at once with (nullptr, present value).
    bool fireImmediately = false;
    /// Called instead of the value listener when the provider now holds an error (plain and
    /// notifier providers; async providers carry errors inside their AsyncValue).
    std::function<void(const ProviderError&)> onError {};
};

} // namespace tarlex::state
