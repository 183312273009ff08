#pragma once

// Whether the device runs the sample shop, and what a demo left for the screens after it.

#include "core/state/async_provider.h"
#include "core/state/provider.h"
#include "data/cloud/demo_contact.h"

#include <QString>

#include <functional>
#include <optional>

namespace tarlex::state {
class ProviderContainer;
class Ref;
} // namespace tarlex::state

namespace tarlex::onboarding {

// False outside demo mode; in demo mode whether the stored app mode is "demo" too.
extern const state::FutureProvider<bool> demoActiveProvider;
// Watches demoActiveProvider from a provider's create function: false while it loads or failed.
bool watchDemoActive(state::Ref& ref);

// What the device keeps of a demo: the business type picked, the contact given (or an empty
// draft) and the demo's id at the service.
struct DemoKept {
    std::optional<QString> businessType {};
    DemoContactDraft contact {};
    std::optional<QString> demoId {};
};
// Raises on a database error.
DemoKept readDemoKept(state::ProviderContainer& container);

// What seeding a sample shop gave: its store, and whether this call made it (false when a
// store existed already).
struct DemoSeeded {
    QString storeId {};
    bool seeded = false;
};
// Fills the database with a sample shop of the business type, or keeps the store that is
// there; `done` gets none when that failed. Long work, off the interface thread.
using DemoSeeder
    = std::function<void(const QString& businessType, std::function<void(std::optional<DemoSeeded> outcome)> done)>;
extern const state::Provider<DemoSeeder> demoSeederProvider;

} // namespace tarlex::onboarding
