#pragma once

// What the backup page's flows need from the program: the automatic backups' switch, one
// automatic backup on demand, and the device's list of them read again afterwards. Made from
// the provider container; tests fill it by hand.

#include <exception>
#include <functional>

namespace tarlex::state {
class ProviderContainer;
}

namespace tarlex::backup {

struct BackupPorts {
    std::function<void(bool on)> setAutoEnabled;
    // One automatic backup now; `done` gets the error when it failed.
    std::function<void(std::function<void(std::exception_ptr error)> done)> runAutoBackup;
    // The list of the backups kept on this device is read again.
    std::function<void()> reloadDeviceBackups;
};

BackupPorts backupPorts(state::ProviderContainer& container);

} // namespace tarlex::backup
