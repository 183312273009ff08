#pragma once

// The label family's screens for the router.

namespace tarlex::app_state {
class ScreenRegistry;
}

namespace tarlex::labels {

// The screens of "/labels" and "/settings/labels".
void registerLabelScreens(app_state::ScreenRegistry& registry);

} // namespace tarlex::labels
