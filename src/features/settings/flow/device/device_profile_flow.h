#pragma once

// Whether this device shows purchase prices: the signed-in member asks the cloud, which
// answers done, failed, not allowed or offline (at once when no sync service runs).

#include "features/settings/state/settings_ports.h"

namespace tarlex::settings_device {

class DeviceProfileFlow {
public:
    explicit DeviceProfileFlow(store_settings::SettingsPorts ports);

    bool signedIn() const { return m_ports.userId().has_value(); }
    // Asks nothing while nobody is signed in.
    void setPurchasePrices(bool on, std::function<void(DeviceProfileChange)> done) const;

private:
    store_settings::SettingsPorts m_ports;
};

} // namespace tarlex::settings_device
