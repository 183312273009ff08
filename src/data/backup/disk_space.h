#pragma once

// How much room a backup needs on the device and how much the device has: asked before a
// backup writes anything, so that a full disk refuses the backup with a notice instead of
// failing half-way with the sales' own file short of room.

#include "core/errors.h"
#include "core/state/provider.h"

#include <QString>

#include <cstdint>
#include <memory>
#include <optional>

namespace tarlex::backup {

// The free space of the file system a folder lies on.
class DiskSpace {
public:
    virtual ~DiskSpace() = default;
    // The bytes this program may still write there; none when the system cannot tell.
    virtual std::optional<int64_t> freeBytes(const QString& folder) = 0;
};

// The system's answer (QStorageInfo).
std::shared_ptr<DiskSpace> systemDiskSpace();

// The room a backup of a database of `databaseBytes` takes at its peak: the snapshot, the
// sections' text spooled beside it and the archive written from both, with a margin.
int64_t backupSpaceNeeded(int64_t databaseBytes);

// A backup refused before it wrote anything: the backup folders' file system has `freeBytes`
// where the backup needs about `neededBytes`.
class BackupSpaceError final : public StateError {
public:
    BackupSpaceError(int64_t neededBytes, int64_t freeBytes);
    int64_t neededBytes() const noexcept { return m_needed; }
    int64_t freeBytes() const noexcept { return m_free; }
    // What is missing: the bytes to free before the backup fits.
    int64_t missingBytes() const noexcept { return m_needed - m_free; }

private:
    int64_t m_needed;
    int64_t m_free;
};

// Throws BackupSpaceError when `space` tells of less room in `folder` than a backup of
// `databaseBytes` needs. A system that cannot tell lets the backup go on: a backup that then
// runs out of room deletes its unfinished file and keeps every earlier one.
void requireBackupSpace(DiskSpace& space, const QString& folder, int64_t databaseBytes);

// The system's free space, unless a test puts its own in.
extern const state::Provider<std::shared_ptr<DiskSpace>> diskSpaceProvider;

} // namespace tarlex::backup
