/*
 * Binds the import and restore jobs to the application's providers. importPorts and restorePorts
 * fill structs of lambdas, and each lambda reaches its provider when called, not when the ports
 * are built, so a job sees the session, cart and database of that moment. The lambdas hold a raw
 * pointer to the container, which must therefore outlive the ports. catalogImporterFor, by
 * contrast, fixes the member and the cost right once, when the importer is made.
 */
#include "features/backup/state/backup_job_ports.h"

#include "app_state/session/app_session.h"
#include "core/state/provider_container.h"
#include "data/backup/backup_files.h"
#include "data/backup/catalog_import.h"
#include "data/db/app_database.h"
#include "data/images/product_image_actions.h"
#include "data/images/product_image_providers.h"
#include "data/images/product_image_uploader.h"
#include "data/providers/catalog_repository_provider.h"
#include "data/providers/category_repository_provider.h"
#include "data/providers/customer_repository_provider.h"
#include "data/providers/data_providers.h"
#include "data/providers/database_health.h"
#include "data/providers/kv_repository_provider.h"
#include "data/providers/stock_repository_provider.h"
#include "data/providers/store_repository_provider.h"
#include "data/providers/store_unit_repository_provider.h"
#include "data/repositories/kv_repository.h"
#include "data/repositories/store_repository.h"
#include "features/pos/state/pos_cart_controller.h"
#include "services/images/product_image_actions_provider.h"
#include "services/sync/sync_status.h"

#include <QLoggingCategory>

namespace tarlex::backup {

namespace {

Q_LOGGING_CATEGORY(importPartsLog, "tarlex.backup.import")

// A live file found damaged is replaced whole by the restored one, once its copy as found is kept; the
// check is only read here, never started.
bool intoDamagedFile(state::ProviderContainer& container)
{
    // Reading a provider that does not exist yet would create it, so without this test the read
    // below could start the check.
    if (!container.exists(databaseHealthProvider))
        return false;
    const state::AsyncValue<DatabaseHealth> health = container.read(databaseHealthProvider);
    // No health value yet, a sound file, or a damaged one without a kept copy all give false.
    return health.hasValue() && health.value().damaged() && health.value().keptCopy.has_value();
}

} // namespace

// An open sale can show in three places: the busy flag, lines in the cart in memory, and a cart
// stored under `pos.openCart`. One of them is enough, and the stored one counts by being present,
// whatever it holds.
bool saleOpen(state::ProviderContainer& container)
{
    if (container.read(app_state::posBusyProvider))
        return true;
    const pos::PosCartPtr cart = container.read(pos::posCartProvider);
    if (cart && !cart->lines.empty())
        return true;
    return container.read(kvRepositoryProvider)->read(QStringLiteral("pos.openCart")).has_value();
}

bool mayRestore(state::ProviderContainer& container)
{
    std::shared_ptr<AppDatabase> database = container.read(appDatabaseProvider);
    // With no row in `stores` the restore is allowed without asking the session, so it works with
    // nobody signed in. From the first row on, the session's right decides.
    if (database->db().select(QStringLiteral("SELECT 1 FROM stores LIMIT 1")).empty())
        return true;
    return container.read(app_state::sessionProvider).can(QString::fromLatin1(kRestoreRight));
}

std::optional<QString> storedAppMode(state::ProviderContainer& container)
{
    return container.read(kvRepositoryProvider)->read(QStringLiteral("appMode"));
}

std::optional<StoreRow> backupStore(state::ProviderContainer& container)
{
    return container.read(storeRepositoryProvider)->currentStore();
}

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
    // A plain path such as `/data/shop.db` sets openWriter; an empty path, `:memory:` or a `file:`
    // name leaves it unset. The path is captured by value, so the lambda does not depend on
    // `parts`, which is moved away below.
    if (!path.isEmpty() && path != QLatin1String(":memory:") && !path.startsWith(QLatin1String("file:")))
        parts.openWriter = [path] { return AppDatabase::open(path); };
    // Both must hold: a member with the right still gets false on the profile `terminal`. A
    // missing profile compares as different from `terminal`, so the right alone decides then.
    parts.canSeeCost = session.can(QStringLiteral("product.cost.read")) && profile != QStringLiteral("terminal");
    std::shared_ptr<ProductImageActions> images;
    // Pictures are optional: when their actions cannot be made, saveImage stays unset and the
    // importer is still built.
    try {
        images = container.read(productImageActionsProvider);
    } catch (const std::exception& e) {
        qCWarning(importPartsLog) << "no product image actions:" << e.what();
    }
    if (images) {
        const std::optional<QString> member
            = session.user ? std::optional<QString>(session.user->userId) : std::nullopt;
        // The member is captured here, so a picture saved late in the import still goes in under
        // whoever was signed in when the importer was made.
        parts.saveImage = [images, member](const QString& productId, const QByteArray& bytes, const QString& extension,
                              std::function<void(bool)> done) {
            ProductImageEdit edit;
            edit.picture = PickedProductImage { bytes, extension };
            // `done` gets true for the outcome `saved` alone; every other outcome counts as not
            // saved.
            images->apply(member, edit, productId,
                [done](const ProductImageApplied& applied) { done(applied.outcome == ProductImageOutcome::saved); });
        };
    }
    if (const ActivityRecorder recorder = container.read(activityRecorderProvider)) {
        parts.recordActivity = [recorder](const QString& action, const std::optional<QString>& actor,
                                   const std::map<QString, int64_t>& counts) {
            // The map is passed on as pairs in ascending key order: counts of b = 2 and a = 1
            // arrive as (a, 1), (b, 2).
            recorder(action, actor, std::vector<std::pair<QString, int64_t>>(counts.begin(), counts.end()));
        };
    }
    // Between two batches the loop paints and takes input.
    parts.defer = CatalogImporter::nextLoopTurn();
    parts.offload = CatalogImporter::onAWorker();
    return std::make_shared<CatalogImporter>(std::move(parts));
}

ImportPorts importPorts(state::ProviderContainer& container)
{
    state::ProviderContainer* c = &container;
    ImportPorts ports;
    ports.importer = [c] { return catalogImporterFor(*c); };
    ports.nudgeSync = [c] {
        // The provider may give no service; the nudge is then skipped.
        if (const std::shared_ptr<SyncService> sync = c->read(syncServiceProvider))
            sync->nudge();
    };
    return ports;
}

RestorePorts restorePorts(state::ProviderContainer& container)
{
    state::ProviderContainer* c = &container;
    RestorePorts ports;
    ports.setRestoreRunning = [c](bool running) { c->notifier(app_state::restoreRunningProvider).set(running); };
    ports.mayRestore = [c] { return mayRestore(*c); };
    ports.saleOpen = [c] { return saleOpen(*c); };
    ports.files = [c] { return c->read(backupFilesProvider); };
    ports.database = [c] { return c->read(appDatabaseProvider); };
    ports.kv = [c] { return c->read(kvRepositoryProvider); };
    ports.intoDamagedFile = [c] { return intoDamagedFile(*c); };
    ports.images = [c] { return c->read(productImageStoreProvider); };
    ports.recorder = [c] { return c->read(activityRecorderProvider); };
    // The id is copied out of the session; with nobody signed in there is none, and RestoreJob
    // then leaves the actor unset.
    ports.memberId = [c]() -> std::optional<QString> {
        const std::optional<app_state::SessionUser> member = c->read(app_state::sessionProvider).user;
        return member ? std::optional(member->userId) : std::nullopt;
    };
    return ports;
}

} // namespace tarlex::backup
