/*
 * Sets the starting values of the onboarding state and supplies its PIN hasher and first-sync time
 * limit. The welcome step begins at language with no notice, and the cloud entry at sign-in.
 */
#include "features/onboarding/onboarding_state.h"

#include "app_state/lock/pin_check.h"

namespace tarlex::onboarding {

const state::StateProvider<WelcomeStep> welcomeStepProvider(
    [](state::Ref&) { return WelcomeStep::language; }, { .name = "welcomeStepProvider" });

const state::StateProvider<std::optional<WelcomeNotice>> welcomeNoticeProvider(
    [](state::Ref&) { return std::optional<WelcomeNotice>(); }, { .name = "welcomeNoticeProvider" });

const state::StateProvider<CloudEntry> cloudEntryProvider(
    [](state::Ref&) { return CloudEntry::signIn; }, { .name = "cloudEntryProvider" });

const state::StateProvider<DemoReset> demoResetProvider(
    [](state::Ref&) { return DemoReset(); }, { .name = "demoResetProvider" });

const state::Provider<PinHasher> pinHasherProvider(
    [](state::Ref&) -> PinHasher { return &app::hashPinInBackground; }, { .name = "pinHasherProvider" });

// 90'000 ms is 90 seconds.
const state::Provider<std::chrono::milliseconds> firstSyncTimeoutProvider(
    [](state::Ref&) { return std::chrono::milliseconds(90'000); }, { .name = "firstSyncTimeoutProvider" });

// SetupStoreFlow::createWithPin asks this before hashing: a true answer ends the call with
// done(false) and leaves the step at pin.
bool isBuiltInDemoPin(const QString& pin)
{
    return app::isDemoPin(pin);
}

} // namespace tarlex::onboarding
