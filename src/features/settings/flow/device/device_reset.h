#pragma once

// The reset of this device by app mode: leaving the demo deletes the sample shop; an offline
// or cloud device is emptied (settled sync first, one wiping transaction on a worker
// connection, the invoice sequence written back, the files beside the database deleted) and
// the program goes back to the welcome screen. Nothing is sent to the server.

#include "data/sync/sync_issues.h"
#include "features/settings/state/settings_ports.h"

#include <exception>
#include <functional>
#include <vector>

namespace tarlex::app_state {
struct AppSession;
}

namespace tarlex::settings_device {

enum class DeviceResetResult { done };

// Deletes the on-device backup files and the database copies made before updates; errors
// are logged and swallowed, since they never stop a reset or a branch switch.
void deleteDeviceCopies(const store_settings::SettingsPorts& ports);

// Demo: any signed-in member; cloud: "device.manage"; otherwise "store.settings.write".
bool canResetDevice(const app_state::AppSession& session);

// Resets by the stored app mode; `done` gets the result, or the error of stopping sync or of
// the wipe (then nothing was deleted).
void resetDevice(const store_settings::SettingsPorts& ports,
    std::function<void(std::optional<DeviceResetResult>, std::exception_ptr)> done);

// After the cloud account was deleted: sync stopped, the device wiped, and the welcome
// screen says why.
void wipeDeviceAfterAccountDeletion(
    const store_settings::SettingsPorts& ports, std::function<void(std::exception_ptr)> done);

// The rejected records as the reset sheet lists them: orders first, then ledger entries,
// then voids, then the rest, each group in its own order.
std::vector<SyncIssue> resetRejectedOrder(std::vector<SyncIssue> issues);

} // namespace tarlex::settings_device
