#pragma once

// What the customer display settings' flow needs from the program: the device's store the
// settings are saved to, read when the function runs.

#include "platform/customer_display/customer_display_settings.h"

#include <functional>

namespace tarlex::state {
class ProviderContainer;
}

namespace tarlex::customer_display {

struct DisplaySettingsPorts {
    // Writes the settings; a failure of the store propagates and leaves the old value.
    std::function<void(const platform::CustomerDisplaySettings&)> saveSettings;
};

DisplaySettingsPorts displaySettingsPorts(state::ProviderContainer& container);

} // namespace tarlex::customer_display
