#pragma once

// What the first-start screens hand on to one another: the welcome screen's step and notice,
// which cloud form opens first, the PIN hasher and the limit of the first cloud pull. They
// live as long as the root, so a screen can set them before it navigates to the next.

#include "app_state/lock/pin_check.h"
#include "core/state/notifier_provider.h"
#include "core/state/provider.h"

#include <QString>

class QWidget;

#include <chrono>
#include <functional>
#include <optional>

namespace tarlex::onboarding {

enum class WelcomeStep { language, mode };
enum class WelcomeNotice { accountDeleted };
enum class CloudEntry { signIn, signUp };

extern const state::StateProvider<WelcomeStep> welcomeStepProvider;
extern const state::StateProvider<std::optional<WelcomeNotice>> welcomeNoticeProvider;
extern const state::StateProvider<CloudEntry> cloudEntryProvider;

// Removes the sample shop of a demo from the device and answers whether it is gone (false
// outside demo mode or when the wipe failed): the demo's reset unless a test sets another.
using DemoReset = std::function<void(QWidget* context, std::function<void(bool removed)> done)>;
extern const state::StateProvider<DemoReset> demoResetProvider;

// Hashes a PIN off the interface thread and hands the hash back on it: none when hashing
// failed. The PIN is not kept beyond the call.
using PinHasher = app_state::PinHasher;
extern const state::Provider<PinHasher> pinHasherProvider;

// The time allowed for the first pull after a cloud sign-in.
extern const state::Provider<std::chrono::milliseconds> firstSyncTimeoutProvider;

// Whether an interface language is saved on this device (read from the device's store now).
bool localeSaved(state::ProviderContainer& container);

// The built-in PINs of the demo shop, which no real owner may choose.
bool isBuiltInDemoPin(const QString& pin);

} // namespace tarlex::onboarding
