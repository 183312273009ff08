#pragma once

namespace tarlex::app_state {
class ScreenRegistry;
}

namespace tarlex::onboarding {

// Registers the welcome screen, the local store set-up, the demo start and contact screens
// and the start guide.
void registerOnboardingScreens(app_state::ScreenRegistry& registry);

} // namespace tarlex::onboarding
