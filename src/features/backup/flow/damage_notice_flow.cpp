#include "features/backup/flow/damage_notice_flow.h"

#include "app_state/session/app_session.h"
#include "core/state/provider_container.h"
#include "data/backup/backup_service.h"
#include "data/providers/data_providers.h"
#include "data/providers/store_repository_provider.h"

#include <QFile>

namespace tarlex::backup {

DamageNoticeFlow::DamageNoticeFlow(state::ProviderContainer& container)
    : m_container(container)
{
}

bool DamageNoticeFlow::writesHeld() const
{
    return m_container.read(appDatabaseProvider)->db().writeHold().has_value();
}

bool DamageNoticeFlow::withoutMembers() const
{
    try {
        return m_container.read(storeRepositoryProvider)->members(false).empty();
    } catch (...) {
        // Members that cannot be read may exist: only the owner decides then.
        return false;
    }
}

bool DamageNoticeFlow::shouldShow() const
{
    const state::AsyncValue<DatabaseHealth> health = m_container.read(databaseHealthProvider);
    if (!health.hasValue() || !health.value().damaged())
        return false;
    return writesHeld() && (m_container.read(app_state::currentUserProvider).has_value() || withoutMembers());
}

DamageNoticeState DamageNoticeFlow::state() const
{
    DamageNoticeState out;
    const state::AsyncValue<DatabaseHealth> health = m_container.read(databaseHealthProvider);
    if (health.hasValue())
        out.health = health.value();
    const state::AsyncValue<std::vector<DeviceBackup>> backups = m_container.read(deviceBackupsProvider);
    if (backups.hasValue() && !backups.value().empty())
        out.latestBackup = backups.value().front();
    const std::optional<app_state::SessionUser> user = m_container.read(app_state::currentUserProvider);
    out.mayDecide = (user && user->role == QLatin1String("OWNER")) || withoutMembers();
    return out;
}

bool DamageNoticeFlow::goOn()
{
    if (!state().mayDecide)
        return false;
    m_container.read(appDatabaseProvider)->db().releaseWrites();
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
        m_container.invalidate(databaseHealthProvider);
        return;
    }
    m_container.read(appDatabaseProvider)->db().holdWrites(QString::fromUtf8(kDamagedWriteHold));
}

void DamageNoticeFlow::lockForOwner()
{
    m_container.notifier(app_state::sessionProvider).lock();
}

} // namespace tarlex::backup
