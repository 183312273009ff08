#pragma once

// The customer display settings screen's write: the mode or the screen chosen, over the
// settings shown. The screen shows the stored settings again with the next state, so a change
// the store refuses leaves them as they were.

#include "features/customer_display/state/display_settings_ports.h"

#include <QString>

#include <optional>

namespace tarlex::customer_display {

class DisplaySettingsFlow final {
public:
    explicit DisplaySettingsFlow(DisplaySettingsPorts ports);

    // Stores `current` with the mode and the screen given; false when the store refused it.
    bool change(const platform::CustomerDisplaySettings& current, const std::optional<DisplayMode>& mode,
        const std::optional<QString>& display) const;

private:
    DisplaySettingsPorts m_ports;
};

} // namespace tarlex::customer_display
