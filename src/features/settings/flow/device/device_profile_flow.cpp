/*
 * Passes the purchase price setting to the cloud in the name of the signed-in member.
 */
#include "features/settings/flow/device/device_profile_flow.h"

#include <utility>

namespace tarlex::settings_device {

DeviceProfileFlow::DeviceProfileFlow(store_settings::SettingsPorts ports)
    : m_ports(std::move(ports))
{
}

void DeviceProfileFlow::setPurchasePrices(bool on, std::function<void(DeviceProfileChange)> done) const
{
    const std::optional<QString> userId = m_ports.userId();
    // `done` is never called here, so nothing may wait for it.
    if (!userId)
        return;
    m_ports.setDeviceProfile(*userId, on, std::move(done));
}

} // namespace tarlex::settings_device
