#pragma once

// The copy of the live database made before an update is installed: a consistent, compacted
// copy by "VACUUM INTO" under a dated name, of which the newest few are kept. The same copy
// routine, with a series of its own, makes the safety copy before a restore.

#include "data/backup/backup_series.h"
#include "data/db/sql_value.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <exception>
#include <functional>
#include <optional>
#include <vector>

namespace tarlex::backup {

// "tarlex-" + stamp + "-vor-" + version + ".sqlite", the version's characters outside
// 0-9, A-Z, a-z, ".", "_" and "-" replaced by "_".
QString backupFileName(const QDateTime& time, const QString& version);
bool isUpdateBackupName(const QString& name);
// The pre-update copies beyond the newest 3.
QStringList backupsToPrune(const QStringList& names);
// Deletes every pre-update copy in the folder; answers how many went. A missing folder is 0.
int deleteUpdateBackups(const QString& directory);

class DatabaseBackup {
public:
    using RunSql = std::function<void(const QString& sql, const std::vector<SqlValue>& args)>;
    struct Options {
        RunSql runSql {};
        std::function<QString()> directory {};
        std::function<QDateTime()> now {};
        int keep = 3;
        // Replaces the pre-update naming and pruning.
        std::optional<BackupSeries> series {};
        // Where the copy is written before it is moved under its name, so that a copy cut short
        // (a kill, a full disk) never lies among the finished ones; empty: written in place.
        std::function<QString()> aside {};
    };

    explicit DatabaseBackup(Options options);

    // The file written; throws when the folder cannot be made, the statement fails or the copy
    // is empty. Blocks: run it on a worker with a connection of its own.
    QString run(const std::optional<QString>& targetVersion);

private:
    Options m_options;
};

// The pre-update copy of the database file at `databasePath`, made on a worker thread with a
// read connection of its own, into `directory`; `done` gets the file or the error on the
// calling thread. `now` is read before the work leaves this thread.
void backUpBeforeUpdate(const QString& databasePath, const QString& directory, const QDateTime& now,
    const std::optional<QString>& targetVersion, std::function<void(std::optional<QString>, std::exception_ptr)> done);

} // namespace tarlex::backup
