/*
 * Decides whether a backup may replace this device's data, then replaces it in two halves. The
 * database half passes the gate, copies the live data aside and hands the backup's database on, as
 * a staged file or as bytes. The finishing half stores the images and clears the automatic
 * backup's time, and belongs after the first has returned, since a refused or failed restore must
 * leave both alone. The staged path in the options runs through it all: a failure on the way
 * deletes that file before the exception goes on.
 */
#include "data/backup/backup_restore.h"

#include "core/errors.h"
#include "data/backup/backup_files.h"
#include "data/backup/backup_images.h"
#include "data/backup/tarlex_format.h"
#include "data/db/app_database.h"
#include "data/repositories/kv_repository.h"

namespace tarlex::backup {

QString restoreBlockName(RestoreBlock block)
{
    switch (block) {
    case RestoreBlock::demo:
        return QStringLiteral("demo");
    case RestoreBlock::cloud:
        return QStringLiteral("cloud");
    case RestoreBlock::busy:
        return QStringLiteral("busy");
    case RestoreBlock::noSnapshot:
        return QStringLiteral("noSnapshot");
    case RestoreBlock::demoFile:
        return QStringLiteral("demoFile");
    case RestoreBlock::tooNew:
        return QStringLiteral("tooNew");
    }
    // Reached only by a value that is none of the enumerators; without a default above, a compiler
    // that warns of unhandled enumerators can point here when one is added.
    return {};
}

std::optional<RestoreBlock> restoreBlockFor(
    const std::optional<QString>& appMode, bool saleOpen, const TarlexManifest* manifest, bool hasSnapshot)
{
    if (appMode == QStringLiteral("demo"))
        return RestoreBlock::demo;
    if (appMode == QStringLiteral("cloud"))
        return RestoreBlock::cloud;
    if (saleOpen)
        return RestoreBlock::busy;
    // Without a manifest only the device's own state is judged, so the gate can be asked before a
    // file is chosen.
    if (manifest) {
        // An equal or older schema passes, and so does a manifest that names none: with
        // schemaVersion at 12, a file of 13 is refused, one of 12 or 11 is not.
        if (manifest->dbSchemaVersion && *manifest->dbSchemaVersion > AppDatabase::schemaVersion)
            return RestoreBlock::tooNew;
        if (!hasSnapshot)
            return RestoreBlock::noSnapshot;
        if (manifest->mode == QStringLiteral("demo"))
            return RestoreBlock::demoFile;
    }
    return std::nullopt;
}

RestoreResult restoreTables(AppDatabase& database, const std::optional<QString>& appMode, BackupFiles& files,
    const TarlexContent& content, const RestoreOptions& options)
{
    try {
        // The open sale is passed as false, so this call never answers busy: a caller that must
        // not restore during a sale asks restoreBlockFor itself beforehand.
        const std::optional<RestoreBlock> block
            = restoreBlockFor(appMode, false, &content.manifest, content.hasDatabase());
        if (block || !content.hasDatabase())
            throw StateError(QStringLiteral("Wiederherstellen nicht erlaubt: ")
                + restoreBlockName(block.value_or(RestoreBlock::noSnapshot)));
        // A damaged file's copy as found stands in for the safety copy, which its pages could not give.
        if (!options.intoDamagedFile && !database.db().select(QStringLiteral("SELECT 1 FROM stores LIMIT 1")).empty())
            files.safetyCopy(database);
        const RestoreInto into = options.intoDamagedFile ? RestoreInto::wholeFile : RestoreInto::liveTables;
        RestoreOutcome outcome;
        // A staged path wins even when the content also holds the database as bytes, so work
        // already done on a worker is not repeated.
        if (!options.stagedPath.isEmpty())
            outcome = files.restoreStaged(database, options.stagedPath, into);
        else if (content.sqlite)
            outcome = files.restoreSqlite(database, *content.sqlite, into);
        else
            outcome = files.restoreStaged(database, files.stageSqlite(content), into);
        return RestoreResult { outcome.storeId };
    } catch (...) {
        if (!options.stagedPath.isEmpty())
            deleteDatabaseFiles(options.stagedPath);
        throw;
    }
}

void finishRestore(KvRepository& kv, const TarlexContent& content, const RestoreOptions& options)
{
    if (options.putImage) {
        // One at a time: from a backup file each is read only now, and goes again once stored.
        for (const auto& [reference, archivePath] : content.imagePaths) {
            const std::optional<QByteArray> bytes = content.image(archivePath);
            // Bytes of any other kind are no picture the device could show: they are not stored.
            if (!bytes || !imageExtensionOf(*bytes))
                continue;
            try {
                options.putImage(reference, *bytes);
            } catch (const std::exception&) {
                // One lost picture does not undo a restored shop; the next one is tried.
            }
        }
    }
    // With no stored time BackupService::autoBackup skips its 24-hour wait.
    kv.write(QStringLiteral("backup.lastAutoAt"), std::nullopt);
    if (options.recordActivity) {
        try {
            options.recordActivity(QStringLiteral("backupRestore"), options.actorUserId);
        } catch (const std::exception&) {
            // A usage count that could not be kept does not undo a restored shop.
        }
    }
}

RestoreResult restoreBackup(
    AppDatabase& database, KvRepository& kv, BackupFiles& files, const TarlexContent& content, RestoreOptions options)
{
    std::optional<QString> appMode;
    try {
        appMode = kv.read(QStringLiteral("appMode"));
    } catch (...) {
        // restoreTables removes the staged file only for failures within itself; the mode is read
        // before it is entered, so this failure needs its own removal.
        if (!options.stagedPath.isEmpty())
            deleteDatabaseFiles(options.stagedPath);
        throw;
    }
    const RestoreResult result = restoreTables(database, appMode, files, content, options);
    finishRestore(kv, content, options);
    return result;
}

} // namespace tarlex::backup
