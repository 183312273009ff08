#pragma once

// The backup files that live on the device: the export waiting for the save dialog, the
// automatic backups, the safety copies made before a restore and the temporary snapshots,
// all in folders below "backups" in the application-support directory.

#include "core/state/async_provider.h"
#include "core/state/provider.h"
#include "core/subscription.h"
#include "data/backup/backup_progress.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>

#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <vector>

namespace tarlex {
class AppDatabase;
class Clock;
class Database;
} // namespace tarlex

namespace tarlex::backup {

class DiskSpace;
struct BackupRequest;
struct TarlexContent;

// One automatic backup as the backup screen lists it. The counts are absent when the file's
// manifest cannot be read; the time is then the one encoded in the file name.
struct DeviceBackup {
    QString path;
    QString name;
    QDateTime createdAt;
    int64_t sizeBytes = 0;
    std::optional<int64_t> products;
    std::optional<int64_t> orders;

    bool operator==(const DeviceBackup&) const = default;
};

// What the manifest of a written backup file says about it, as far as the device lists it.
struct BackupSummary {
    QDateTime createdAt;
    int64_t products = 0;
    int64_t orders = 0;
};

// Where a restore writes: over the live tables, or (a live file found damaged, whose pages
// cannot be written through safely, and whose copy as found is kept) over the whole live file,
// with the restored database made whole beside it once the backup has passed its checks (the
// device's settings carried over as far as they can be read) and written over it in one step.
enum class RestoreInto { liveTables, wholeFile };

struct RestoreOutcome {
    std::optional<QString> storeId;
};

// The backup job seen from the device files: builds the file at `outputPath` from a
// database snapshot, off the UI thread, and answers once on the UI thread with the written
// file's summary or the error.
class BackupBuilder {
public:
    struct Order {
        QString snapshotPath;
        QString outputPath;
        QString imagesDir; // the product image folder of the image store
        std::shared_ptr<const BackupRequest> request;
        QDateTime time;
        // Hears the share of the job done (0 to 1), from the job's worker; may be empty.
        std::function<void(double)> progress;
    };
    using Done = std::function<void(std::optional<BackupSummary> summary, std::exception_ptr error)>;

    virtual ~BackupBuilder() = default;
    virtual void build(const Order& order, Done done) = 0;
    // The summary from the manifest of a backup file; none when it cannot be read.
    virtual std::optional<BackupSummary> describe(const QString& path) = 0;
};

// The storage seam of the backup files. The two builds answer through their callback once,
// with a value or an error; everything else works at once and throws on failure.
class BackupFiles {
public:
    template <class T> using Done = std::function<void(T value, std::exception_ptr error)>;

    virtual ~BackupFiles() = default;

    // Empties backups/export and builds the file there under `fileName`; answers its path.
    virtual void writeExportFile(AppDatabase& database, std::shared_ptr<const BackupRequest> request,
        const QString& fileName, const QDateTime& time, Done<QString> done)
        = 0;
    // Both builds fail with BackupSpaceError, before they write anything, when the device has
    // less free room than the backup needs.
    // Builds "tarlex-auto-<stamp>.tarlex" in backups/auto and keeps the newest 7 of them.
    // Fails with "Sicherung verworfen: Gerät zurückgesetzt" when `deleteAll` ran meanwhile.
    virtual void writeAutoBackup(AppDatabase& database, std::shared_ptr<const BackupRequest> request,
        const QDateTime& time, Done<DeviceBackup> done)
        = 0;
    // The automatic backups, newest first by their manifest's time.
    virtual std::vector<DeviceBackup> listAutoBackups() = 0;
    // The folder the automatic backups lie in, for a list that follows it; empty where this
    // storage has none on disk.
    virtual QString autoBackupFolder() { return QString(); }
    virtual QByteArray readFile(const QString& path) = 0;
    // Deletes the file quietly (an error of the file system is swallowed).
    virtual void deleteExport(const QString& path) = 0;
    // Removes backups/auto, restore, export and tmp with their contents; a folder that
    // cannot be removed is skipped. Also makes a running automatic backup discard its file.
    virtual void deleteAll() = 0;
    // Replaces every table of the live database from the backup's database (Restore): in
    // place, or the whole file (see RestoreInto).
    virtual RestoreOutcome restoreSqlite(AppDatabase& database, const QByteArray& sqliteBytes, RestoreInto into) = 0;
    // The two halves of a restore for a caller that stages on a worker: `stageSqlite` writes
    // the database of the backup's content to a file of its own (streamed from the backup file,
    // its SHA-256 checked) and checks it, touching no live data, and answers its path (empty
    // where this storage does not stage); `restoreStaged` copies a staged file in and deletes it.
    virtual QString stageSqlite(const TarlexContent& content);
    virtual RestoreOutcome restoreStaged(AppDatabase& database, const QString& stagedPath, RestoreInto into);
    // "tarlex-vor-restore-<stamp>.sqlite" in backups/restore, a copy of the live database;
    // keeps the newest 3. Fails with "Sicherung leer: " + path when the copy is missing or empty.
    virtual QString safetyCopy(AppDatabase& database) = 0;
    // How far the builds under way have come: their share done (0 to 1), none while none runs.
    // `listener` hears every change on the UI thread. A storage that reports nothing: none.
    virtual std::optional<double> buildProgress() const;
    virtual Subscription watchBuildProgress(std::function<void(std::optional<double>)> listener);
};

// The paths of the backup folders that running jobs own, so that a clean-up after a failed job
// spares the files of one still running beside it. Safe to use from any thread.
class OwnedBackupFiles {
public:
    void own(const QString& path);
    void release(const QString& path);
    bool owns(const QString& path) const;

private:
    mutable std::mutex m_mutex;
    std::multiset<QString> m_paths;
};

struct FileBackupFilesOptions {
    // The application-support directory, asked afresh for every operation.
    std::function<QString()> supportDir;
    const Clock* clock = nullptr; // the system clock when none is given
    std::shared_ptr<BackupBuilder> builder; // without one, builds fail
    // Asked before a build writes anything; the system's free space when none is given.
    std::shared_ptr<DiskSpace> diskSpace;
};

class FileBackupFiles final : public BackupFiles {
public:
    using Options = FileBackupFilesOptions;
    explicit FileBackupFiles(Options options);

    void writeExportFile(AppDatabase& database, std::shared_ptr<const BackupRequest> request, const QString& fileName,
        const QDateTime& time, Done<QString> done) override;
    void writeAutoBackup(AppDatabase& database, std::shared_ptr<const BackupRequest> request, const QDateTime& time,
        Done<DeviceBackup> done) override;
    std::vector<DeviceBackup> listAutoBackups() override;
    QString autoBackupFolder() override;
    QByteArray readFile(const QString& path) override;
    void deleteExport(const QString& path) override;
    void deleteAll() override;
    RestoreOutcome restoreSqlite(AppDatabase& database, const QByteArray& sqliteBytes, RestoreInto into) override;
    QString stageSqlite(const TarlexContent& content) override;
    RestoreOutcome restoreStaged(AppDatabase& database, const QString& stagedPath, RestoreInto into) override;
    QString safetyCopy(AppDatabase& database) override;
    std::optional<double> buildProgress() const override;
    Subscription watchBuildProgress(std::function<void(std::optional<double>)> listener) override;

    // Deletes what killed jobs left in the backup folders: snapshots and staged databases in
    // backups/tmp with their companions, unfinished ".part" files of automatic backups and
    // exports; files that a running job owns stay. Run when the program makes its backup files
    // and after every failed job; a file that resists is left for the next time.
    void clearLeftovers();

    // A folder below the support directory ("backups/auto" ...), created with its parents.
    QString folder(const QString& relative) const;

private:
    struct Counters {
        int generation = 0;
        int snapshots = 0;
    };
    QDateTime now() const;
    // A fresh file name in backups/tmp for a staged database.
    QString stagingPath();
    // Stages a backup's database with `stage` under a fresh name and answers it; on failure
    // what the staging left goes.
    QString staging(const std::function<void(const QString&)>& stage);
    // A fresh file name in backups/tmp for a database snapshot; two snapshots in the same
    // second get different names.
    QString snapshotPath();
    // Takes the snapshot (off the UI thread over a connection of its own, the versioned tables
    // only) and hands it to the backup job.
    void build(AppDatabase& database, std::shared_ptr<const BackupRequest> request, const QString& outputPath,
        const QDateTime& time, BackupBuilder::Done done);
    DeviceBackup describe(const QString& path, const QDateTime& nameTime) const;

    Options m_options;
    std::shared_ptr<Counters> m_counters = std::make_shared<Counters>();
    // The files of the backup folders that running jobs write and read; workers add theirs too.
    std::shared_ptr<OwnedBackupFiles> m_owned = std::make_shared<OwnedBackupFiles>();
    std::shared_ptr<BackupBuildProgress> m_progress = std::make_shared<BackupBuildProgress>();
};

// Deletes the file if it is there; an error of the file system is swallowed.
void deleteQuietly(const QString& path);
// The same for an SQLite file and its "-wal", "-shm" and "-journal" companions.
void deleteDatabaseFiles(const QString& path);

// The job that builds backup files; none until the backup job is wired in.
extern const state::Provider<std::shared_ptr<BackupBuilder>> backupBuilderProvider;
// The one device backup files object, over the folder of the database file.
extern const state::Provider<std::shared_ptr<BackupFiles>> backupFilesProvider;
// How far the backup files being built have come (0 to 1), none while none is built: what the
// backup screen shows of the work.
extern const state::StreamProvider<std::optional<double>> backupBuildProgressProvider;

} // namespace tarlex::backup
