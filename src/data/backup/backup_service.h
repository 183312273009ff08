#pragma once

// The one entry to backups for the screens: the file of a manual export, when a copy last
// left the device, the switch for automatic backups, and the automatic backups themselves.
// Everything runs on the UI event loop; the files are built on a worker (the backup job).

#include "core/state/async_provider.h"
#include "core/state/provider.h"
#include "data/backup/backup_files.h"

#include <QDateTime>
#include <QString>

#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace tarlex {
class AppDatabase;
class KvRepository;
class KvDateTime;
} // namespace tarlex

namespace tarlex::backup {

struct BackupRequest;

inline constexpr const char* kLastExportAtKey = "backup.lastExportAt";
inline constexpr const char* kLastAutoAtKey = "backup.lastAutoAt";
inline constexpr const char* kAutoEnabledKey = "backup.autoEnabled";

// A finished export: the file's path (the bytes stay in the file on this platform).
struct ExportedBackup {
    std::optional<QByteArray> bytes;
    QString path;
};

// True for "offline": such a device keeps its only copy of the sales, so it backs up unless
// told otherwise; a device in cloud mode has its data on the cloud service.
bool autoBackupDefault(const std::optional<QString>& appMode);

class BackupService final {
public:
    using AutoDone = std::function<void(std::optional<DeviceBackup> backup, std::exception_ptr error)>;
    using ExportDone = std::function<void(std::optional<ExportedBackup> exported, std::exception_ptr error)>;

    struct Parts {
        std::shared_ptr<AppDatabase> database;
        std::shared_ptr<KvRepository> kv;
        std::shared_ptr<BackupFiles> files;
        // The app's version with its build number, asked afresh for every request.
        std::function<void(std::function<void(QString)>)> appVersion;
        // Records a usage activity by name; absent when nothing records them.
        std::function<void(const QString& activity)> recordActivity;
        // The device's own time in UTC (not corrected by the server's clock).
        std::function<QDateTime()> now;
    };

    explicit BackupService(Parts parts);
    ~BackupService();
    BackupService(const BackupService&) = delete;
    BackupService& operator=(const BackupService&) = delete;

    // Builds a backup named `fileName` in the export folder for the save dialog.
    void exportFile(const QString& fileName, bool includeImages, ExportDone done);
    // A backup file left the device (saved or shared) now.
    void markExported();
    // The stored switch, or while none is stored the default of the stored app mode.
    bool autoEnabled();
    void setAutoEnabled(bool on);
    // One automatic backup; while one runs, a new call shares its result and starts nothing,
    // except a forced one (the user's "back up now"): that one is made after the running one
    // ends, since the running one may already be listed and the user asks for one more.
    // Forced calls that arrive during one run share that next backup.
    // `busy`, when given, answers whether the till is busy just before the file is written.
    void runAutoBackup(bool force, std::function<bool()> busy, AutoDone done);
    bool autoBackupRunning() const { return m_running != nullptr; }

    KvDateTime& lastExportAt() { return *m_lastExportAt; }
    KvDateTime& lastAutoAt() { return *m_lastAutoAt; }
    KvRepository& kv() { return *m_parts.kv; }
    AppDatabase& database() { return *m_parts.database; }
    BackupFiles& files() { return *m_parts.files; }

private:
    struct Running {
        std::vector<AutoDone> waiting;
        // Forced calls made while this one ran: one more forced backup, once this one ends.
        std::vector<AutoDone> forcedAfter;
    };
    void autoBackup(bool force, std::function<bool()> busy, AutoDone done);
    void finishAuto(
        const std::shared_ptr<Running>& running, std::optional<DeviceBackup> backup, std::exception_ptr error);
    void request(bool includeImages, bool localImagesOnly, std::optional<QString> mode,
        std::function<void(std::shared_ptr<const BackupRequest>)> done);

    Parts m_parts;
    std::unique_ptr<KvDateTime> m_lastExportAt;
    std::unique_ptr<KvDateTime> m_lastAutoAt;
    std::shared_ptr<Running> m_running;
    // Callbacks that arrive after the service is gone do nothing.
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

// The one backup service, over the live database, the key-value store and the device backup
// files.
extern const state::Provider<std::shared_ptr<BackupService>> backupServiceProvider;
// When a backup file last left the device, after every change; none before the first export.
extern const state::StreamProvider<std::optional<QDateTime>> lastExportAtProvider;
// The switch as the screen shows it: the stored value, or the app mode's default.
extern const state::StreamProvider<bool> autoBackupEnabledProvider;
// The automatic backups on this device, newest first.
extern const state::FutureProvider<std::vector<DeviceBackup>> deviceBackupsProvider;

} // namespace tarlex::backup
