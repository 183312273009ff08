#pragma once

// The rules behind the device section's rows: the notes under the start-at-login and
// purchase-prices switches, and the test of the add-item sound.

#include "data/device/device_platform.h"
#include "platform/autostart/autostart.h"
#include "services/sync/cloud_sync_service.h"

#include <QString>

#include <optional>

class QWidget;

namespace tarlex {
class AppLocalizations;
}
namespace tarlex::state {
class ProviderContainer;
}

namespace tarlex::settings_device {

// The note under the start-at-login switch; none when there is nothing to tell.
std::optional<QString> autostartNote(
    const AppLocalizations& texts, const autostart::AutostartStatus& status, DevicePlatform platform);

// The note under the purchase-prices switch after the last unsuccessful change, or while
// the device is offline; none otherwise.
std::optional<QString> costsNote(
    const AppLocalizations& texts, std::optional<DeviceProfileChange> lastChange, bool online);

// Plays the sample sound and warns when it could not be heard.
void testAddSound(QWidget* context, state::ProviderContainer& container);

} // namespace tarlex::settings_device
