#include "host/bootstrap.h"

#include "app_state/session/app_session.h"
#include "app_state/session/member_directory.h"
#include "app_state/session/unlock.h"
#include "app_state/timer/store_day_tick.h"
#include "core/errors.h"
#include "data/backup/backup_files.h"
#include "data/cloud/server_url.h"
#include "data/providers/data_providers.h"
#include "data/providers/kv_repository_provider.h"
#include "platform/scanner/external_scan_hub.h"
#include "services/backup/auto_backup_watch.h"
#include "services/demo/demo_register_watch.h"
#include "services/sync/sync_wiring.h"
#include "services/update/update_service_impl.h"
#include "services/update/update_service_wiring.h"

#include <QCoreApplication>
#include <QDebug>
#include <QObject>

#include <exception>

namespace tarlex::host {

namespace {

// A service operation whose failure must not reach the user: it goes to the log.
void guarded(const std::function<void()>& operation)
{
    if (!operation)
        return;
    try {
        operation();
    } catch (...) {
        qWarning().noquote() << QStringLiteral("Dienst fehlgeschlagen: ") + errorText(std::current_exception());
    }
}

// Runs `work` on the event loop after the current turn, unless the provider has been
// re-created or disposed meanwhile: providers may not change others while they are made.
void later(state::Ref& ref, std::function<void()> work)
{
    auto context = std::make_shared<QObject>();
    ref.onDispose([context]() mutable { context.reset(); });
    QObject* target = context.get();
    QMetaObject::invokeMethod(target, std::move(work), Qt::QueuedConnection);
}

void runBootstrap(state::ProviderContainer& container, const state::Completer<bool>& done)
{
    std::shared_ptr<KvRepository> kv;
    try {
        kv = container.read(kvRepositoryProvider);
    } catch (...) {
        // A store that could not be opened is opened again by the next run (the retry),
        // instead of handing back the cached failure.
        container.invalidate(kvRepositoryProvider);
        container.invalidate(appDatabaseProvider);
        done.fail(std::current_exception());
        return;
    }
    try {
        kv->syncProgress().loadClockOffset();
        container.notifier(serverUrlOverrideProvider).load();
        const std::optional<QString> appMode = kv->identity().appMode().get();
        const std::optional<QString> storeId = kv->identity().storeId().get();
        container.notifier(app_state::sessionProvider).configure(appMode, storeId);
        done.complete(true);
    } catch (...) {
        done.fail(std::current_exception());
    }
}

// One list of member rows for the signed-in member `signedIn`.
struct GuardState {
    std::optional<app_state::MemberBaseline> baseline;
};

void checkMembers(state::ProviderContainer& container, const app_state::SessionUser& signedIn, GuardState& guard,
    const std::vector<MemberRow>& rows)
{
    const std::optional<app_state::SessionUser> now = container.read(app_state::sessionProvider).user;
    if (!now || now->userId != signedIn.userId)
        return;
    const MemberRow* row = nullptr;
    for (const MemberRow& candidate : rows) {
        if (candidate.userId == signedIn.userId)
            row = &candidate;
    }
    app_state::SessionController& session = container.notifier(app_state::sessionProvider);
    if (!row) {
        if (guard.baseline)
            session.lock();
        return;
    }
    if (!guard.baseline)
        guard.baseline = app_state::baselineOf(*row);
    if (row->isActive && row->pinHash == guard.baseline->pinHash && row->withoutPin == guard.baseline->withoutPin) {
        const QString name = row->name.trimmed().isEmpty() ? signedIn.name : row->name;
        if (row->roleKey == signedIn.role && name == signedIn.name)
            return;
        session.unlock({ row->userId, name, row->roleKey });
        return;
    }
    session.lock();
}

} // namespace

const state::FutureProvider<bool> bootstrapProvider(
    [](state::Ref& ref, state::Completer<bool> done) {
        state::ProviderContainer* container = &ref.container();
        later(ref, [container, done] { runBootstrap(*container, done); });
    },
    { .name = "bootstrapProvider" });

const state::Provider<AppServiceHooks> appServiceHooksProvider(
    [](state::Ref& ref) {
        state::ProviderContainer* container = &ref.container();
        AppServiceHooks hooks;
        // The cloud sync service follows the session; its bridge hands it to the screens' seam.
        hooks.startSync = [container] {
            container->read(cloudSyncBridgeProvider);
            startCloudSync(*container);
        };
        hooks.stopSync = [container] {
            if (container->exists(cloudSyncServiceProvider))
                stopCloudSync(*container);
        };
        // The updater lives as long as the root; a new server address makes a new one.
        ref.listen(updateServiceImplProvider, [](const auto*, const auto&) {});
        hooks.checkForUpdate = [container] {
            if (const std::shared_ptr<UpdateServiceImpl> updates = container->read(updateServiceImplProvider))
                updates->check(true);
        };
        return hooks;
    },
    { .name = "appServiceHooksProvider" });

const state::Provider<bool> appServicesProvider(
    [](state::Ref& ref) {
        const AppServiceHooks hooks = ref.read(appServiceHooksProvider);
        // Kept alive for the life of the root: the demo's registration, ping and forget.
        ref.listen(services::demoRegisterWatchProvider, [](const bool*, const bool&) {});
        // Kept alive for the program's life: the automatic backups follow the session.
        ref.listen(backup::autoBackupWatchProvider, [](const bool*, const bool&) {});
        // Kept alive for the program's life: a till left running past midnight moves to the new day.
        ref.listen(app_state::storeDayTickProvider, [](const bool*, const bool&) {});
        // Made at start, whatever the session: what killed backups and restores of an earlier run
        // left in the backup folders goes now.
        guarded([&ref] { ref.read(backup::backupFilesProvider); });
        // Kept alive with the application services: the built-in scanner of Android devices.
        ref.listen(scanner::androidBroadcastScannerLinkProvider, [](const bool*, const bool&) {});
        ref.listen(app_state::sessionProvider,
            [hooks](const app_state::AppSession* previous, const app_state::AppSession& next) {
                const bool wasConfigured = previous && previous->isConfigured();
                const std::optional<QString> previousMode = previous ? previous->appMode : std::nullopt;
                if (next.isConfigured()) {
                    if (wasConfigured && previousMode == next.appMode)
                        return;
                    guarded(next.appMode == QStringLiteral("cloud") ? hooks.startSync : hooks.stopSync);
                    guarded(hooks.checkForUpdate);
                } else if (wasConfigured) {
                    guarded(hooks.stopSync);
                }
            },
            { .fireImmediately = true });
        return true;
    },
    { .name = "appServicesProvider" });

const state::Provider<bool> sessionGuardProvider(
    [](state::Ref& ref) {
        const std::optional<app_state::SessionUser> user = ref.watch(app_state::currentUserProvider);
        if (!user)
            return false;
        state::ProviderContainer* container = &ref.container();
        auto guard = std::make_shared<GuardState>();
        // The row verified at unlock is the baseline; without one (a sign-in by set-up) the
        // first row seen after the sign-in is.
        if (const std::optional<app_state::MemberBaseline> verified = ref.read(app_state::unlockBaselineProvider);
            verified && verified->userId == user->userId)
            guard->baseline = verified;
        auto context = std::make_shared<QObject>();
        QObject* target = context.get();
        std::shared_ptr<app_state::MemberDirectory> directory = ref.read(app_state::memberDirectoryProvider);
        const app_state::SessionUser signedIn = *user;
        std::shared_ptr<app_state::MemberWatch> watch;
        try {
            watch = directory->watchMembers(
                false, [container, signedIn, guard, target](const std::vector<MemberRow>& rows) {
                    // Lists are handled after the current turn: the session may not change while
                    // providers are being made.
                    QMetaObject::invokeMethod(
                        target,
                        [container, signedIn, guard, rows] { checkMembers(*container, signedIn, *guard, rows); },
                        Qt::QueuedConnection);
                });
        } catch (...) {
            // A member list that cannot be read leaves the session as it is.
        }
        ref.onDispose([watch, directory, context]() mutable {
            watch.reset();
            context.reset();
            directory.reset();
        });
        return true;
    },
    { .name = "sessionGuardProvider" });

} // namespace tarlex::host
