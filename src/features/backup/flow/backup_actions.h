#pragma once

// The backup page's own workflows: the switch of the automatic backups and "Back up now",
// which runs one automatic backup, whatever the schedule says, and lists it once it is made.

#include "features/backup/state/backup_ports.h"

#include <exception>
#include <functional>

namespace tarlex::backup {

class BackupActions final {
public:
    explicit BackupActions(BackupPorts ports);

    void setAutoEnabled(bool on);
    // `done` gets the failure when the backup was not made (logged too), else null. Made, the
    // device's list is read again before `done`, also when the page that asked has gone
    // meanwhile.
    void backUpNow(std::function<void(std::exception_ptr error)> done);

private:
    BackupPorts m_ports;
};

} // namespace tarlex::backup
