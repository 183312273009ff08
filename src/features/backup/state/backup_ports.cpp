/*
 * Binds each BackupPorts member to a closure that asks the provider container when it is called,
 * so a flow sees the database, session and backup list of that moment, not those of construction.
 * backupPorts sets the ports of the automatic backups itself and leaves the rest to
 * addDamagePorts. The closures share one raw container pointer, so the container must outlive the
 * returned ports and whatever copies them.
 */
#include "features/backup/state/backup_ports.h"

#include "app_state/session/app_session.h"
#include "core/state/provider_container.h"
#include "data/backup/backup_service.h"
#include "data/providers/data_providers.h"
#include "data/providers/store_repository_provider.h"
#include "data/repositories/store_repository.h"

namespace tarlex::backup {

namespace {

void addDamagePorts(BackupPorts& ports, state::ProviderContainer* c)
{
    ports.health = [c]() -> std::optional<DatabaseHealth> {
        // A check without a value, still running or failed, becomes none, so callers cannot
        // mistake it for a healthy file.
        const state::AsyncValue<DatabaseHealth> health = c->read(databaseHealthProvider);
        return health.hasValue() ? std::optional(health.value()) : std::nullopt;
    };
    ports.recheckHealth = [c] { c->invalidate(databaseHealthProvider); };
    ports.writesHeld = [c] { return c->read(appDatabaseProvider)->db().writeHold().has_value(); };
    ports.holdWrites = [c](const QString& reason) { c->read(appDatabaseProvider)->db().holdWrites(reason); };
    ports.releaseWrites = [c] { c->read(appDatabaseProvider)->db().releaseWrites(); };
    ports.latestDeviceBackup = [c]() -> std::optional<DeviceBackup> {
        const state::AsyncValue<std::vector<DeviceBackup>> backups = c->read(deviceBackupsProvider);
        // The front entry counts as the newest, so this relies on the provider listing the newest
        // backup first.
        if (!backups.hasValue() || backups.value().empty())
            return std::nullopt;
        return backups.value().front();
    };
    ports.signedInRole = [c]() -> std::optional<QString> {
        const std::optional<app_state::SessionUser> user = c->read(app_state::currentUserProvider);
        return user ? std::optional(user->role) : std::nullopt;
    };
    ports.withoutMembers = [c] { return c->read(storeRepositoryProvider)->members(false).empty(); };
    ports.lock = [c] { c->notifier(app_state::sessionProvider).lock(); };
}

} // namespace

BackupPorts backupPorts(state::ProviderContainer& container)
{
    state::ProviderContainer* c = &container;
    BackupPorts ports;
    ports.setAutoEnabled = [c](bool on) { c->read(backupServiceProvider)->setAutoEnabled(on); };
    ports.runAutoBackup = [c](std::function<void(std::exception_ptr)> done) {
        // The finished backup's own entry is dropped: the caller learns just the error, null on
        // success, and has the list read again through reloadDeviceBackups.
        c->read(backupServiceProvider)
            ->runAutoBackup(true, {},
                [done = std::move(done)](std::optional<DeviceBackup>, std::exception_ptr error) { done(error); });
    };
    ports.reloadDeviceBackups = [c] { c->invalidate(deviceBackupsProvider); };
    addDamagePorts(ports, c);
    return ports;
}

} // namespace tarlex::backup
