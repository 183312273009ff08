#include "features/backup/state/backup_ports.h"

#include "core/state/provider_container.h"
#include "data/backup/backup_service.h"

namespace tarlex::backup {

BackupPorts backupPorts(state::ProviderContainer& container)
{
    state::ProviderContainer* c = &container;
    BackupPorts ports;
    ports.setAutoEnabled = [c](bool on) { c->read(backupServiceProvider)->setAutoEnabled(on); };
    ports.runAutoBackup = [c](std::function<void(std::exception_ptr)> done) {
        c->read(backupServiceProvider)
            ->runAutoBackup(true, {},
                [done = std::move(done)](std::optional<DeviceBackup>, std::exception_ptr error) { done(error); });
    };
    ports.reloadDeviceBackups = [c] { c->invalidate(deviceBackupsProvider); };
    return ports;
}

} // namespace tarlex::backup
