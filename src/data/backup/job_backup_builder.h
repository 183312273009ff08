#pragma once

// The device backup files' builder: the backup job on a worker of its own, and a file's
// manifest read back for the list of automatic backups.

#include "data/backup/backup_files.h"

namespace tarlex::backup {

class JobBackupBuilder final : public BackupBuilder {
public:
    void build(const Order& order, Done done) override;
    std::optional<BackupSummary> describe(const QString& path) override;
};

} // namespace tarlex::backup
