#include "features/backup/flow/damage_notice_flow.h"

#include <QFile>

#include <utility>

namespace tarlex::backup {

DamageNoticeFlow::DamageNoticeFlow(BackupPorts ports)
    : m_ports(std::move(ports))
{
}

bool DamageNoticeFlow::withoutMembers() const
{
    try {
        return m_ports.withoutMembers();
    } catch (...) {
        // Members that cannot be read may exist: only the owner decides then.
        return false;
    }
}

bool DamageNoticeFlow::shouldShow() const
{
    const std::optional<DatabaseHealth> health = m_ports.health();
    if (!health || !health->damaged())
        return false;
    return m_ports.writesHeld() && (m_ports.signedInRole().has_value() || withoutMembers());
}

DamageNoticeState DamageNoticeFlow::state() const
{
    DamageNoticeState out;
    if (const std::optional<DatabaseHealth> health = m_ports.health())
        out.health = *health;
    out.latestBackup = m_ports.latestDeviceBackup();
    out.mayDecide = m_ports.signedInRole() == QLatin1String("OWNER") || withoutMembers();
    return out;
}

bool DamageNoticeFlow::goOn()
{
    if (!state().mayDecide)
        return false;
    m_ports.releaseWrites();
    return true;
}

std::optional<QString> DamageNoticeFlow::latestBackupPath() const
{
    const std::optional<DeviceBackup> latest = state().latestBackup;
    if (!latest)
        return std::nullopt;
    // Only looked at here: the restore reads the file entry by entry.
    QFile file(latest->path);
    if (file.size() == 0 || !file.open(QIODevice::ReadOnly))
        return std::nullopt;
    return latest->path;
}

bool DamageNoticeFlow::restoreStarting()
{
    // The same decision as going on: writes resume, here for the restore's own.
    return goOn();
}

void DamageNoticeFlow::restoreEnded(bool restored)
{
    if (restored) {
        // The restored data sits in the same file: the check says whether it is sound now.
        m_ports.recheckHealth();
        return;
    }
    m_ports.holdWrites(QString::fromUtf8(kDamagedWriteHold));
}

void DamageNoticeFlow::lockForOwner()
{
    m_ports.lock();
}

} // namespace tarlex::backup
