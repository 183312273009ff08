#pragma once

// What the backup family's flows need from the program: the automatic backups' switch, one
// automatic backup on demand, and the device's list of them read again afterwards; and for
// the damaged-file notice, the health of the live file, its write hold, who is signed in and
// the lock. Made from the provider container, each read when the flow asks; tests fill it by
// hand.

#include "data/backup/backup_files.h"
#include "data/providers/database_health.h"

#include <QString>

#include <exception>
#include <functional>
#include <optional>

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

    // The last check of the live file; none while it runs or when it could not run.
    std::function<std::optional<DatabaseHealth>()> health;
    // The live file is checked again.
    std::function<void()> recheckHealth;
    // Whether the live database refuses writes, and the hold put on or lifted.
    std::function<bool()> writesHeld;
    std::function<void(const QString& reason)> holdWrites;
    std::function<void()> releaseWrites;
    // The newest automatic backup on this device; none when there is none or the list is not
    // read yet.
    std::function<std::optional<DeviceBackup>()> latestDeviceBackup;
    // The signed-in member's role ("OWNER"), none while nobody is signed in.
    std::function<std::optional<QString>()> signedInRole;
    // Whether the store has no member at all, active or not; throws when they cannot be read.
    std::function<bool()> withoutMembers;
    // Locks the device (the lock screen comes up).
    std::function<void()> lock;
};

BackupPorts backupPorts(state::ProviderContainer& container);

} // namespace tarlex::backup
