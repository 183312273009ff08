#pragma once

// The screens of the settings hub the router builds: the settings index, the language screen
// and the device's own settings screens.

namespace tarlex::app_state {
class ScreenRegistry;
}

namespace tarlex::settings_hub {

void registerSettingsHubScreens(app_state::ScreenRegistry& registry);

} // namespace tarlex::settings_hub
