#include "data/backup/backup_job.h"

#include "core/errors.h"
#include "core/support/on_worker.h"
#include "data/backup/backup_images.h"
#include "data/backup/backup_writer.h"
#include "data/backup/tarlex_zip_writer.h"
#include "data/db/app_database.h"
#include "data/repositories/order_search_index.h"
#include "data/repositories/product_derived_data.h"
#include "data/repositories/report_summary.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <sodium.h>

#include <filesystem>
#include <functional>
#include <memory>

namespace tarlex::backup {

namespace {

// The key-value rows a snapshot keeps: this device's identity and its own settings. Sync
// cursors, tokens, the device secret and queued work are the device's, not the store's.
const std::vector<QString>& keptKeys()
{
    static const std::vector<QString> keys { QStringLiteral("storeId"), QStringLiteral("terminalId"),
        QStringLiteral("invoiceSeq"), QStringLiteral("autoLockMinutes"), QStringLiteral("printerSettings"),
        QStringLiteral("locale"), QStringLiteral("themeMode"), QStringLiteral("appMode") };
    return keys;
}

void removeQuietly(const QString& path)
{
    std::error_code ignored;
    std::filesystem::remove(std::filesystem::path(path.toStdString()), ignored);
}

// The shares of a job its steps end at: the scrub rewrites the whole snapshot, the sections are
// collected from it, then the archive is written.
constexpr double kScrubbed = 0.35;
constexpr double kSectionsWritten = 0.7;
constexpr double kImagesWritten = 0.8;

// The snapshot as the job packs it: opened on this worker's connection and scrubbed.
std::unique_ptr<AppDatabase> scrubbedSnapshot(const BackupJob& job)
{
    // Opening would create a missing file: a snapshot that is not there is a failure.
    if (!QFileInfo(job.snapshotPath).isFile())
        throw StateError(QStringLiteral("Schnappschuss fehlt: ") + job.snapshotPath);
    std::unique_ptr<AppDatabase> snapshot = AppDatabase::open(job.snapshotPath);
    scrubSnapshot(*snapshot);
    return snapshot;
}

void addImages(TarlexZipWriter& writer, const BackupFacts& facts, const BackupJob& job)
{
    const QDir folder(job.imagesDir);
    for (const QString& reference : facts.imageRefs) {
        const std::optional<QByteArray> bytes = readImageFile(folder.filePath(cacheFileName(reference)));
        if (!bytes)
            continue;
        const std::optional<QString> extension = imageExtensionOf(*bytes);
        if (!extension)
            continue;
        const QString path = imageArchivePath(reference, *extension);
        writer.imageEntries().emplace_back(reference, path);
        writer.addRaw(path, *bytes);
    }
}

} // namespace

void scrubSnapshot(AppDatabase& snapshot)
{
    Database& db = snapshot.db();
    QString marks;
    std::vector<SqlValue> args;
    for (const QString& key : keptKeys()) {
        marks += marks.isEmpty() ? QStringLiteral("?") : QStringLiteral(", ?");
        args.emplace_back(key);
    }
    db.execute(QStringLiteral("DELETE FROM kv WHERE key NOT IN (") + marks + QLatin1Char(')'), args);
    db.execute(QStringLiteral("DELETE FROM outbox"));
    // Derived data: the device that restores the file builds its own.
    dropProductDerivedData(db);
    dropOrderSearchIndex(db);
    dropReportSummary(db);
    db.select(QStringLiteral("PRAGMA journal_mode = DELETE"));
    db.execute(QStringLiteral("VACUUM"));
}

QString sha256OfFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw StateError(QStringLiteral("Datei nicht lesbar: ") + path);
    crypto_hash_sha256_state state;
    crypto_hash_sha256_init(&state);
    char chunk[64 * 1024];
    for (;;) {
        const qint64 read = file.read(chunk, sizeof chunk);
        if (read < 0)
            throw StateError(QStringLiteral("Datei nicht lesbar: ") + path);
        if (read == 0)
            break;
        crypto_hash_sha256_update(
            &state, reinterpret_cast<const unsigned char*>(chunk), static_cast<unsigned long long>(read));
    }
    unsigned char digest[crypto_hash_sha256_BYTES];
    crypto_hash_sha256_final(&state, digest);
    return QString::fromLatin1(QByteArray(reinterpret_cast<const char*>(digest), sizeof digest).toHex());
}

std::optional<QByteArray> readImageFile(const QString& path)
{
    QFile file(path);
    if (!QFileInfo(path).isFile() || !file.open(QIODevice::ReadOnly))
        return std::nullopt;
    QByteArray bytes = file.readAll();
    if (bytes.isEmpty() || file.error() != QFileDevice::NoError)
        return std::nullopt;
    return bytes;
}

TarlexManifest buildTarlexFile(const BackupJob& job)
{
    const auto reached = [&job](double share) {
        if (job.progress)
            job.progress(share);
    };
    std::unique_ptr<AppDatabase> snapshot = scrubbedSnapshot(job);
    reached(kScrubbed);

    const QString part = job.outputPath + QStringLiteral(".part");
    removeQuietly(part);
    TarlexManifest manifest;
    try {
        TarlexZipWriter writer(part, job.createdAt);
        // Each section goes into the archive as the snapshot is read, record by record.
        const BackupFacts facts = BackupWriter::write(*snapshot, job.request, writer);
        snapshot.reset();
        reached(kSectionsWritten);
        if (job.request.includeImages)
            addImages(writer, facts, job);
        reached(kImagesWritten);
        writer.addStream(job.snapshotPath, sha256OfFile(job.snapshotPath));
        manifest = writer.finish([&](const TarlexFiles& files) {
            return facts.manifest(job.request, job.createdAt, files, static_cast<int64_t>(writer.imageIndex().size()));
        });
    } catch (...) {
        snapshot.reset();
        removeQuietly(part);
        throw;
    }
    // A rename replaces the old file in one step: a failure before it leaves the old one whole.
    std::error_code error;
    std::filesystem::rename(part.toStdString(), job.outputPath.toStdString(), error);
    if (error) {
        removeQuietly(part);
        throw StateError(QStringLiteral("Sicherung nicht gespeichert: ") + QString::fromStdString(error.message()));
    }
    reached(1.0);
    return manifest;
}

void runBackupJob(BackupJob job, std::function<void(BackupJobResult)> done)
{
    auto run = [](const BackupJob& work) {
        BackupJobResult result;
        try {
            result.manifest = buildTarlexFile(work);
        } catch (...) {
            result.error = std::current_exception();
        }
        return result;
    };
    onWorker([job = std::move(job), run] { return run(job); },
        [done = std::move(done)](BackupJobResult result) mutable {
            if (done)
                done(std::move(result));
        });
}

} // namespace tarlex::backup
