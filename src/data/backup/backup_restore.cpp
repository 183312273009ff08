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
    if (manifest) {
        if (manifest->dbSchemaVersion && *manifest->dbSchemaVersion > AppDatabase::schemaVersion)
            return RestoreBlock::tooNew;
        if (!hasSnapshot)
            return RestoreBlock::noSnapshot;
        if (manifest->mode == QStringLiteral("demo"))
            return RestoreBlock::demoFile;
    }
    return std::nullopt;
}

RestoreResult restoreBackup(
    AppDatabase& database, KvRepository& kv, BackupFiles& files, const TarlexContent& content, RestoreOptions options)
{
    RestoreOutcome outcome;
    try {
        const std::optional<QString> appMode = kv.read(QStringLiteral("appMode"));
        const std::optional<RestoreBlock> block
            = restoreBlockFor(appMode, false, &content.manifest, content.sqlite.has_value());
        if (block || !content.sqlite)
            throw StateError(QStringLiteral("Wiederherstellen nicht erlaubt: ")
                + restoreBlockName(block.value_or(RestoreBlock::noSnapshot)));
        // A damaged file's copy as found stands in for the safety copy, which its pages could not give.
        if (!options.intoDamagedFile && !database.db().select(QStringLiteral("SELECT 1 FROM stores LIMIT 1")).empty())
            files.safetyCopy(database);
        const RestoreInto into = options.intoDamagedFile ? RestoreInto::emptiedFile : RestoreInto::liveTables;
        outcome = options.stagedPath.isEmpty() ? files.restoreSqlite(database, *content.sqlite, into)
                                               : files.restoreStaged(database, options.stagedPath, into);
    } catch (...) {
        if (!options.stagedPath.isEmpty())
            deleteDatabaseFiles(options.stagedPath);
        throw;
    }
    if (options.putImage) {
        for (const auto& [reference, archivePath] : content.imagePaths) {
            const auto bytes = content.images.find(archivePath);
            // Bytes of any other kind are no picture the device could show: they are not stored.
            if (bytes == content.images.end() || !imageExtensionOf(bytes->second))
                continue;
            try {
                options.putImage(reference, bytes->second);
            } catch (const std::exception&) {
                // One lost picture does not undo a restored shop; the next one is tried.
            }
        }
    }
    kv.write(QStringLiteral("backup.lastAutoAt"), std::nullopt);
    return RestoreResult { outcome.storeId };
}

} // namespace tarlex::backup
