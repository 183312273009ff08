/*
 * Defines the starting values of the state that the first-start screens share, and two small
 * look-ups beside them. The welcome screen begins at the language step without a notice, and the
 * cloud form begins with signing in. The demo's reset, the PIN hasher and the sync limit are
 * providers as well, so they can be replaced without touching the screens.
 */
#include "features/onboarding/state/onboarding_state.h"

#include "app_state/lock/pin_check.h"
#include "core/state/provider_container.h"
#include "data/providers/kv_repository_provider.h"
#include "features/onboarding/flow/demo_mode.h"

#include <QLoggingCategory>

namespace tarlex::onboarding {

namespace {

Q_LOGGING_CATEGORY(stateLog, "tarlex.onboarding.state")

} // namespace

const state::StateProvider<WelcomeStep> welcomeStepProvider(
    [](state::Ref&) { return WelcomeStep::language; }, { .name = "welcomeStepProvider" });

const state::StateProvider<std::optional<WelcomeNotice>> welcomeNoticeProvider(
    [](state::Ref&) { return std::optional<WelcomeNotice>(); }, { .name = "welcomeNoticeProvider" });

const state::StateProvider<CloudEntry> cloudEntryProvider(
    [](state::Ref&) { return CloudEntry::signIn; }, { .name = "cloudEntryProvider" });

const state::StateProvider<DemoReset> demoResetProvider(
    [](state::Ref& ref) -> DemoReset {
        state::ProviderContainer* container = &ref.container();
        // The ports are made anew at each reset. The closure keeps a pointer to the container and
        // must not be called after it is gone.
        return [container](QWidget*, std::function<void(bool)> done) {
            // Stays false when the reset raises, so the caller gets an answer either way and the
            // error goes to the log.
            bool removed = false;
            try {
                removed = resetDemoWith(onboardingPorts(*container));
            } catch (const std::exception& error) {
                qCWarning(stateLog) << "Demo nicht entfernt:" << error.what();
            }
            if (done)
                done(removed);
        };
    },
    { .name = "demoResetProvider" });

const state::Provider<PinHasher> pinHasherProvider(
    [](state::Ref&) -> PinHasher { return &app_state::hashPinInBackground; }, { .name = "pinHasherProvider" });

// 90,000 ms are 90 seconds, equal to the default in OnboardingPorts; change both together.
const state::Provider<std::chrono::milliseconds> firstSyncTimeoutProvider(
    [](state::Ref&) { return std::chrono::milliseconds(90'000); }, { .name = "firstSyncTimeoutProvider" });

bool isBuiltInDemoPin(const QString& pin)
{
    return app_state::isDemoPin(pin);
}

// A locale that was never stored has no value and gives false.
bool localeSaved(state::ProviderContainer& container)
{
    return container.read(kvRepositoryProvider)->preferences().locale().get().has_value();
}

} // namespace tarlex::onboarding
