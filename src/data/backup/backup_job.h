#pragma once

// Turns a database snapshot into a finished backup file on a background worker: the snapshot
// is scrubbed of device-only state, the sections are collected, and the ZIP is written to
// "<output>.part" and moved into place only when complete. The live database is never
// opened here; the worker has its own connection to the snapshot.

#include "data/backup/backup_request.h"
#include "data/backup/tarlex_format.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>

#include <exception>
#include <functional>
#include <optional>

namespace tarlex {
class AppDatabase;
}

namespace tarlex::backup {

// Everything the worker needs, copied to it as plain values.
struct BackupJob {
    // The snapshot to package; the job changes it (scrub), the caller deletes it afterwards.
    QString snapshotPath;
    QString outputPath;
    // The product image folder; images are looked up there by their cache file name only.
    QString imagesDir;
    BackupRequest request;
    // The backup's time, written to the manifest.
    QDateTime createdAt;
    // Hears the share of the job done (0 to 1) after each of its steps, on the job's thread.
    std::function<void(double)> progress {};
};

// The outcome of a job on the worker: the manifest, or the failure as it was thrown.
struct BackupJobResult {
    std::optional<TarlexManifest> manifest;
    std::exception_ptr error;
};

// Runs `buildTarlexFile` on a fresh worker thread and hands its outcome to `done` on the
// application's event loop (at once on this thread when there is no application object).
void runBackupJob(BackupJob job, std::function<void(BackupJobResult)> done);

// The body of the job; synchronous, on whatever thread calls it. A failure leaves no part
// file behind, and a file already at the output path stays as it was.
TarlexManifest buildTarlexFile(const BackupJob& job);

// Keeps of the key-value rows only the device's own keys, drops the outbox, and rewrites the
// file without a write-ahead log or free pages. Only ever run on a snapshot.
void scrubSnapshot(AppDatabase& snapshot);

// The SHA-256 of a file's content, read as a stream.
QString sha256OfFile(const QString& path);

// The bytes of an image file; none when it is missing, empty or cannot be read.
std::optional<QByteArray> readImageFile(const QString& path);

} // namespace tarlex::backup
