#include "data/backup/disk_space.h"

#include "core/money/checked_math.h"

#include <QStorageInfo>

#include <algorithm>

namespace tarlex::backup {

namespace {

class SystemDiskSpace final : public DiskSpace {
public:
    std::optional<int64_t> freeBytes(const QString& folder) override
    {
        const QStorageInfo storage(folder);
        if (!storage.isValid() || !storage.isReady())
            return std::nullopt;
        const qint64 available = storage.bytesAvailable();
        if (available < 0)
            return std::nullopt;
        return available;
    }
};

} // namespace

std::shared_ptr<DiskSpace> systemDiskSpace()
{
    return std::make_shared<SystemDiskSpace>();
}

int64_t backupSpaceNeeded(int64_t databaseBytes)
{
    // A backup held at most about 1.4 times its database on disk at once at 100,000 products and
    // orders, its archive included: twice it, and room for the sales meanwhile, leaves the till's
    // own file room to grow while the backup runs.
    return checkedAdd(checkedMul(std::max<int64_t>(databaseBytes, 0), int64_t { 2 }), int64_t { 64 } * 1024 * 1024);
}

BackupSpaceError::BackupSpaceError(int64_t neededBytes, int64_t freeBytes)
    : StateError(QStringLiteral("Zu wenig Speicherplatz für die Sicherung: %1 Bytes nötig, %2 frei")
                     .arg(neededBytes)
                     .arg(freeBytes))
    , m_needed(neededBytes)
    , m_free(freeBytes)
{
}

void requireBackupSpace(DiskSpace& space, const QString& folder, int64_t databaseBytes)
{
    const std::optional<int64_t> available = space.freeBytes(folder);
    if (!available)
        return;
    const int64_t needed = backupSpaceNeeded(databaseBytes);
    if (*available < needed)
        throw BackupSpaceError(needed, *available);
}

const state::Provider<std::shared_ptr<DiskSpace>> diskSpaceProvider(
    [](state::Ref&) { return systemDiskSpace(); }, { .name = "diskSpaceProvider" });

} // namespace tarlex::backup
