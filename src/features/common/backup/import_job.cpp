/*
 * Puts together a catalog importer from the container's repositories and runs its preview and
 * import for a caller that wants plain callbacks. The importer is made once, when the job is
 * constructed, and both operations go through it. Errors are logged here and reach the caller only
 * as an empty plan or a false. A finished import also nudges the sync service before the caller
 * hears of it.
 */
#include "features/common/backup/import_job.h"

#include "app_state/session/app_session.h"
#include "core/state/provider_container.h"
#include "data/backup/tarlex_format.h"
#include "data/images/product_image_actions.h"
#include "data/images/product_image_uploader.h"
#include "data/providers/catalog_repository_provider.h"
#include "data/providers/category_repository_provider.h"
#include "data/providers/customer_repository_provider.h"
#include "data/providers/data_providers.h"
#include "data/providers/kv_repository_provider.h"
#include "data/providers/stock_repository_provider.h"
#include "data/providers/unit_providers.h"
#include "data/repositories/kv_repository.h"
#include "data/telemetry/activity_queue.h"
#include "features/common/backup/backup_flows.h"
#include "services/images/product_image_actions_provider.h"
#include "services/sync/sync_status.h"

#include <QLoggingCategory>

namespace tarlex::backup {

namespace {

Q_LOGGING_CATEGORY(importLog, "tarlex.backup.import")

} // namespace

// Reads everything once: the rights and the member are those of the moment the importer is made,
// and a later change of session does not reach it.
std::shared_ptr<CatalogImporter> catalogImporterFor(state::ProviderContainer& container)
{
    const app_state::AppSession session = container.read(app_state::sessionProvider);
    const std::optional<QString> profile = container.read(kvRepositoryProvider)->identity().deviceProfile().get();
    CatalogImporter::Parts parts;
    parts.database = container.read(appDatabaseProvider);
    parts.catalog = container.read(catalogRepositoryProvider);
    parts.categories = container.read(categoryRepositoryProvider);
    parts.stock = container.read(stockRepositoryProvider);
    parts.customers = container.read(customerRepositoryProvider);
    parts.units = container.read(storeUnitRepositoryProvider);
    parts.clock = container.read(appClockProvider);
    // The rows are written on a connection of the import's own off the screens' thread, where
    // another connection can share the file (not an in-memory one).
    const QString path = parts.database->db().path();
    // For an in-memory database or a "file:" URI `openWriter` stays unset, as a second connection
    // opened by that path need not see the same data.
    if (!path.isEmpty() && path != QLatin1String(":memory:") && !path.startsWith(QLatin1String("file:")))
        parts.openWriter = [path] { return AppDatabase::open(path); };
    parts.canSeeCost = session.can(QStringLiteral("product.cost.read")) && profile != QStringLiteral("terminal");
    std::shared_ptr<ProductImageActions> images;
    // Missing image actions cost only the pictures: the failure is logged, `saveImage` stays unset
    // and the importer is still made.
    try {
        images = container.read(productImageActionsProvider);
    } catch (const std::exception& e) {
        qCWarning(importLog) << "no product image actions:" << e.what();
    }
    if (images) {
        const std::optional<QString> member
            = session.user ? std::optional<QString>(session.user->userId) : std::nullopt;
        parts.saveImage = [images, member](const QString& productId, const QByteArray& bytes, const QString& extension,
                              std::function<void(bool)> done) {
            ProductImageEdit edit;
            edit.picture = PickedProductImage { bytes, extension };
            // Only the outcome `saved` is reported as true; any other outcome counts as not saved.
            images->apply(member, edit, productId,
                [done](const ProductImageApplied& applied) { done(applied.outcome == ProductImageOutcome::saved); });
        };
    }
    if (const ActivityRecorder recorder = container.read(activityRecorderProvider)) {
        parts.recordActivity = [recorder](const QString& action, const std::optional<QString>& actor,
                                   const std::map<QString, int64_t>& counts) {
            // The recorder takes a list of pairs; coming from a map, they are sorted by name.
            recorder(action, actor, std::vector<std::pair<QString, int64_t>>(counts.begin(), counts.end()));
        };
    }
    // Between two batches the loop paints and takes input.
    parts.defer = CatalogImporter::nextLoopTurn();
    parts.offload = CatalogImporter::onAWorker();
    return std::make_shared<CatalogImporter>(std::move(parts));
}

ImportJob::ImportJob(state::ProviderContainer& container)
    : m_container(container)
{
    // A failure must not escape the constructor. It leaves `m_importer` empty, which is why both
    // operations test it first.
    try {
        m_importer = catalogImporterFor(container);
    } catch (const std::exception& e) {
        qCWarning(importLog) << "the importer could not be made:" << e.what();
    }
}

void ImportJob::preview(std::shared_ptr<const TarlexContent> content, const PlanOptions& options,
    std::function<void(std::optional<ImportPlan>)> done)
{
    if (!m_importer)
        return;
    m_importer->previewOffThread(std::move(content), options,
        [done = std::move(done)](std::optional<ImportPlan> plan, std::exception_ptr error) {
            // The cause goes to the log only; the caller learns from the empty plan that there is
            // nothing to apply.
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
    // The callback takes the container's address and not the job, so it does not need the job to
    // be alive when the import ends; the container must be.
    m_importer->apply(std::move(content), options, std::move(progress),
        [container = &m_container, done = std::move(done)](
            std::optional<CatalogImportResult> result, std::exception_ptr error) {
            if (error) {
                logBackupFailure(importLog, "import failed:", error);
                done(false, std::nullopt);
                return;
            }
            // Reached only after a successful import, so that the new rows are offered for sync
            // soon. Without a sync service the step is skipped and the import still counts as
            // done.
            if (const std::shared_ptr<SyncService> sync = container->read(syncServiceProvider))
                sync->nudge();
            done(true, std::move(result));
        });
}

} // namespace tarlex::backup
