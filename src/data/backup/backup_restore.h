#pragma once

// Replacing all data of this device with a backup: the gate that refuses a restore and the
// restore itself.

#include <QByteArray>
#include <QString>

#include <functional>
#include <optional>

namespace tarlex {
class AppDatabase;
class KvRepository;
} // namespace tarlex

namespace tarlex::backup {

class BackupFiles;
struct TarlexContent;
struct TarlexManifest;

// Why a restore is refused.
enum class RestoreBlock { demo, cloud, busy, noSnapshot, demoFile, tooNew };

// The value's name, as the refusal's message gives it.
QString restoreBlockName(RestoreBlock block);

// First match wins: a demo or cloud device, an open sale, then (with a manifest) a newer
// schema, a file without a database, a file of the demo shop. An absent app mode (a device
// not set up yet) does not block.
std::optional<RestoreBlock> restoreBlockFor(const std::optional<QString>& appMode, bool saleOpen,
    const TarlexManifest* manifest = nullptr, bool hasSnapshot = true);

struct RestoreResult {
    std::optional<QString> storeId;
};

struct RestoreOptions {
    // The live file was found damaged and copied aside as it was found: that copy stands in
    // for the safety copy (which could not be read from damaged pages), and the restored
    // database, made whole beside the live file once the backup has passed its checks, replaces
    // the whole file in one step.
    bool intoDamagedFile = false;
    // Writes one restored product image under its reference; a failure throws and only that
    // image is lost. Without it the backup's images are left out.
    std::function<void(const QString& reference, const QByteArray& bytes)> putImage {};
    // The backup's database already staged and checked by BackupFiles::stageSqlite (on a
    // worker); empty: staged here. A staged file is deleted whatever the restore's end.
    QString stagedPath {};
    // Records a usage activity by name for a member (none for nobody); without it nothing
    // is recorded. A restore that went through records "backupRestore" for `actorUserId`,
    // the member signed in when it started.
    std::function<void(const QString& activity, const std::optional<QString>& actorUserId)> recordActivity {};
    std::optional<QString> actorUserId {};
};

// Restores `content` (read with its database) into the live database: refused with the
// StateError "Wiederherstellen nicht erlaubt: " + reason, else a safety copy of the live
// data (when it holds a store), the table copy in one transaction, the automatic backup's
// last time cleared so that the next one is due at once, and the activity recorded. Any
// failure leaves the live data as it was, a crash too (the copy into the live tables is one
// transaction, and so is the replacement of a damaged file).
// The backup's images are written after the tables, each only when its bytes are a JPEG, PNG
// or WebP image.
RestoreResult restoreBackup(AppDatabase& database, KvRepository& kv, BackupFiles& files, const TarlexContent& content,
    RestoreOptions options = {});

// The two halves of restoreBackup. The first (refusal, safety copy, table copy) touches only
// `database` and the backup folders, so it may run on a worker over a connection of its own;
// `appMode` is read by the caller. The second writes the images and the automatic backup's
// time on the caller's connection once the tables are in, and records the restore.
RestoreResult restoreTables(AppDatabase& database, const std::optional<QString>& appMode, BackupFiles& files,
    const TarlexContent& content, const RestoreOptions& options);
void finishRestore(KvRepository& kv, const TarlexContent& content, const RestoreOptions& options);

} // namespace tarlex::backup
