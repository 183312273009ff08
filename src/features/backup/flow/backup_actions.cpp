/*
 * Forwards the automatic-backup switch and a manually started backup to the ports, adding a log
 * entry on failure and a list reload on success.
 */
#include "features/backup/flow/backup_actions.h"

#include "features/backup/flow/backup_failure_log.h"

#include <QLoggingCategory>

namespace tarlex::backup {

namespace {

Q_LOGGING_CATEGORY(actionsLog, "tarlex.backup.screen")

} // namespace

BackupActions::BackupActions(BackupPorts ports)
    : m_ports(std::move(ports))
{
}

void BackupActions::setAutoEnabled(bool on)
{
    m_ports.setAutoEnabled(on);
}

void BackupActions::backUpNow(std::function<void(std::exception_ptr error)> done)
{
    // The callback captures copies of what it needs and not `this`, so it still works after this
    // object has gone.
    m_ports.runAutoBackup([reload = m_ports.reloadDeviceBackups, done = std::move(done)](std::exception_ptr error) {
        if (error)
            logBackupFailure(actionsLog, "back up now failed:", error);
        else if (reload)
            reload();
        if (done)
            done(error);
    });
}

} // namespace tarlex::backup
