/*
 * Holds one importer, made in the constructor, and runs previews and imports through it. A failed
 * preview or import is logged here and reaches the caller as an empty answer, not as the
 * exception. The callbacks do not capture `this`, so they can outlive the job.
 */
#include "features/backup/flow/import_job.h"

#include "data/backup/tarlex_format.h"
#include "features/backup/flow/backup_failure_log.h"

#include <QLoggingCategory>

namespace tarlex::backup {

namespace {

Q_LOGGING_CATEGORY(importLog, "tarlex.backup.import")

} // namespace

ImportJob::ImportJob(ImportPorts ports)
    : m_ports(std::move(ports))
{
    try {
        m_importer = m_ports.importer();
    } catch (const std::exception& e) {
        // m_importer stays null then, which is what ready() reports and the guards below test.
        qCWarning(importLog) << "the importer could not be made:" << e.what();
    }
}

void ImportJob::preview(std::shared_ptr<const TarlexContent> content, const PlanOptions& options,
    std::function<void(std::optional<ImportPlan>)> done)
{
    // `done` is not called on this path, so a caller that waits for an answer must check ready()
    // first.
    if (!m_importer)
        return;
    m_importer->previewOffThread(std::move(content), options,
        [done = std::move(done)](std::optional<ImportPlan> plan, std::exception_ptr error) {
            if (error) {
                logBackupFailure(importLog, "preview failed:", error);
                done(std::nullopt);
                return;
            }
            done(std::move(plan));
        });
}

void ImportJob::apply(std::shared_ptr<const TarlexContent> content, const PlanOptions& options,
    std::function<void(int64_t done, int64_t total)> progress,
    std::function<void(bool imported, std::optional<CatalogImportResult> result)> done)
{
    if (!m_importer)
        return;
    m_importer->apply(std::move(content), options, std::move(progress),
        [nudgeSync = m_ports.nudgeSync, done = std::move(done)](
            std::optional<CatalogImportResult> result, std::exception_ptr error) {
            if (error) {
                logBackupFailure(importLog, "import failed:", error);
                done(false, std::nullopt);
                return;
            }
            // Reached only after an import without error; an unset port is skipped.
            if (nudgeSync)
                nudgeSync();
            done(true, std::move(result));
        });
}

} // namespace tarlex::backup
