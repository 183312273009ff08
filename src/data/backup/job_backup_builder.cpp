/*
 * Turns a backup order into a job for runBackupJob and reduces the resulting manifest to its
 * creation time and its product and order counts. build answers through its callback, while
 * describe reads an existing file's manifest and returns the same summary directly.
 */
#include "data/backup/job_backup_builder.h"

#include "data/backup/backup_job.h"
#include "data/backup/tarlex_format.h"

namespace tarlex::backup {

namespace {

BackupSummary summaryOf(const TarlexManifest& manifest)
{
    return { manifest.createdAt, manifest.count(QStringLiteral("products")), manifest.count(QStringLiteral("orders")) };
}

} // namespace

void JobBackupBuilder::build(const Order& order, Done done)
{
    BackupJob job;
    job.snapshotPath = order.snapshotPath;
    job.outputPath = order.outputPath;
    job.imagesDir = order.imagesDir;
    if (order.request)
        job.request = *order.request;
    job.createdAt = order.time;
    job.progress = order.progress;
    runBackupJob(std::move(job), [done = std::move(done)](BackupJobResult result) {
        if (!done)
            return;
        // The callback gets either a summary with a null error, or no summary and the job's error.
        if (result.manifest)
            done(summaryOf(*result.manifest), nullptr);
        else
            done(std::nullopt, result.error);
    });
}

std::optional<BackupSummary> JobBackupBuilder::describe(const QString& path)
{
    const std::optional<TarlexManifest> manifest = readTarlexManifest(path);
    return manifest ? std::optional<BackupSummary>(summaryOf(*manifest)) : std::nullopt;
}

} // namespace tarlex::backup
