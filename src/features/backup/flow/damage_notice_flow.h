#pragma once

// What happens once the live database is found damaged: its writes are held until the owner
// has seen the notice and chosen either a restore (the latest backup on the device or one
// from a file) or going on with the file as it is. A cashier sees the notice too, but only
// the owner decides.

#include "data/backup/backup_files.h"
#include "data/providers/database_health.h"
#include "features/backup/state/backup_ports.h"

#include <optional>

namespace tarlex::backup {

struct DamageNoticeState {
    DatabaseHealth health;
    // The newest automatic backup on this device, when there is one.
    std::optional<DeviceBackup> latestBackup;
    // The owner is signed in, or the device has no member yet who could sign in.
    bool mayDecide = false;
};

class DamageNoticeFlow final {
public:
    explicit DamageNoticeFlow(BackupPorts ports);

    // The notice stands while the file is damaged, its writes are held and a member is signed
    // in to see it (the lock screen stays usable, so that the owner can sign in), or at once on
    // a device without members, where nobody could sign in.
    bool shouldShow() const;
    DamageNoticeState state() const;

    // The owner goes on with the damaged file: writes resume. False (and nothing changes)
    // when the signed-in member is not the owner.
    bool goOn();
    // The file of the latest backup on the device, none when there is none or it cannot be
    // read.
    std::optional<QString> latestBackupPath() const;
    // A restore writes, so the hold is lifted while it runs (only for the owner: false
    // otherwise). After it the file is checked again when restored; otherwise the hold
    // returns.
    bool restoreStarting();
    void restoreEnded(bool restored);
    // Locks the device so that the owner can sign in.
    void lockForOwner();

private:
    bool withoutMembers() const;

    BackupPorts m_ports;
};

} // namespace tarlex::backup
