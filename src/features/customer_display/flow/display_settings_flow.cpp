/*
 * Lays the chosen mode or screen over the settings passed in and hands the result to the save
 * port; a std::exception from either step becomes false.
 */
#include "features/customer_display/flow/display_settings_flow.h"

#include <exception>
#include <utility>

namespace tarlex::customer_display {

DisplaySettingsFlow::DisplaySettingsFlow(DisplaySettingsPorts ports)
    : m_ports(std::move(ports))
{
}

bool DisplaySettingsFlow::change(const platform::CustomerDisplaySettings& current,
    const std::optional<DisplayMode>& mode, const std::optional<QString>& display) const
{
    try {
        m_ports.saveSettings(current.copyWith(mode, display));
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

} // namespace tarlex::customer_display
