/*
 * Builds the self-updater from values in the state container and feeds its results back there.
 * updateServiceImplProvider reads paths, keys, clock, store, database and installer from other
 * providers, wraps them in the callbacks of one UpdateServiceInputs and passes that to
 * UpdateServiceImpl::create. Results return through calls queued on one context object, which set
 * updateStateProvider and updateServiceProvider on a later turn of the event loop. On disposal the
 * service is disposed first and the context released after it.
 */
#include "services/update/update_service_wiring.h"

#include "app_state/session/app_session.h"
#include "app_state/timer/app_timer.h"
#include "data/backup/database_backup.h"
#include "data/cloud/server_url.h"
#include "data/device/device_info.h"
#include "data/providers/data_providers.h"
#include "data/providers/kv_repository_provider.h"
#include "data/repositories/kv_repository.h"
#include "platform/updater/update_installer.h"
#include "services/update/update_service_impl.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QNetworkAccessManager>
#include <QPointer>

namespace tarlex {

namespace {

QString supportDirOf(const QString& databasePath)
{
    // Drops the file name, so "/data/app/till.db" gives "/data/app"; a relative path is resolved
    // against the current directory.
    return QFileInfo(databasePath).absolutePath();
}

// The device's target once deviceInfoProvider has it.
void loadTarget(state::ProviderContainer& container, std::function<void(std::optional<UpdateTarget>, QString)> done)
{
    auto toTarget = [](const DeviceInfo& info) {
        return UpdateTarget { info.platform, info.appVersion, info.appBuild, info.fingerprint,
            QStringLiteral("stable") };
    };
    // With fireImmediately the callback can run inside listen(), before *pending is assigned. The
    // shared cell lets the queued cancel find the subscription afterwards.
    auto pending = std::make_shared<Subscription>();
    auto answered = std::make_shared<bool>(false);
    auto take = [toTarget, done, pending, answered](const state::AsyncValue<DeviceInfo>& value) {
        // Loading values are skipped and the listening goes on. After the first value or error, a
        // change that arrives before the queued cancel is dropped, so `done` runs at most once.
        if (*answered || value.isLoading())
            return;
        *answered = true;
        if (value.hasValue())
            done(toTarget(value.value()), QString());
        else
            done(std::nullopt,
                value.error() ? QString::fromUtf8(value.error()->what()) : QStringLiteral("Gerät unbekannt"));
        // Ends the listening after this call has returned.
        QMetaObject::invokeMethod(
            QCoreApplication::instance(), [pending] { pending->cancel(); }, Qt::QueuedConnection);
    };
    *pending = container.listen(deviceInfoProvider,
        [take](const state::AsyncValue<DeviceInfo>*, const state::AsyncValue<DeviceInfo>& next) { take(next); },
        { .fireImmediately = true });
}

} // namespace

const state::Provider<QString> manifestKeyAssetProvider(
    [](state::Ref&) {
        // mid() cuts by length, seven characters, without looking at them, so the constant has to
        // begin with "assets/": "assets/a/b.txt" becomes ":/a/b.txt". A resource that cannot be
        // opened gives an empty text.
        QFile asset(QStringLiteral(":/") + QLatin1String(kManifestKeysAsset).mid(QStringLiteral("assets/").size()));
        return asset.open(QIODevice::ReadOnly) ? QString::fromUtf8(asset.readAll()) : QString();
    },
    { .name = "manifestKeyAssetProvider" });

const state::Provider<std::shared_ptr<updater::UpdateInstaller>> updateInstallerProvider(
    [](state::Ref&) -> std::shared_ptr<updater::UpdateInstaller> {
        return updater::installerFor(currentDevicePlatform(), updater::systemInstallerParts());
    },
    { .name = "updateInstallerProvider" });

const state::Provider<std::function<void(int)>> updateExitProvider(
    [](state::Ref&) -> std::function<void(int)> {
        // Leaves the event loop: the host's main returns with the code once the window is gone.
        return [](int code) { QCoreApplication::exit(code); };
    },
    { .name = "updateExitProvider" });

const state::Provider<QString> updatesDirectoryProvider(
    [](state::Ref& ref) {
        // filePath() only joins the names and creates no directory. Watching the path makes this
        // value follow a changed database path.
        return QDir(supportDirOf(ref.watch(databasePathProvider))).filePath(QStringLiteral("updates"));
    },
    { .name = "updatesDirectoryProvider" });

const state::Provider<QString> updateBackupsDirectoryProvider(
    [](state::Ref& ref) {
        return QDir(supportDirOf(ref.watch(databasePathProvider))).filePath(QStringLiteral("backups"));
    },
    { .name = "updateBackupsDirectoryProvider" });

const state::Provider<std::shared_ptr<UpdateServiceImpl>> updateServiceImplProvider(
    [](state::Ref& ref) -> std::shared_ptr<UpdateServiceImpl> {
        // The callbacks below keep this plain pointer, so the container has to outlive their use.
        state::ProviderContainer* container = &ref.container();
        // The one dependency that is watched: a new address rebuilds the service, while the values
        // read below stay as they were when it was made.
        const QUrl base = ref.watch(serverBaseUrlProvider);
        const QString databasePath = ref.read(databasePathProvider);
        const QString updatesDir = ref.read(updatesDirectoryProvider);
        const QString backupsDir = ref.read(updateBackupsDirectoryProvider);
        const ManifestKeySet keys = manifestKeysFromAsset(ref.read(manifestKeyAssetProvider));
        std::shared_ptr<AppClock> clock = ref.read(appClockProvider);
        std::shared_ptr<KvRepository> kv = ref.read(kvRepositoryProvider);
        std::shared_ptr<AppDatabase> database = ref.read(appDatabaseProvider);
        auto network = std::make_shared<QNetworkAccessManager>();
        // States reach the container one event-loop turn later: providers may not change others
        // while one of them is being made, and the service publishes from its first moment.
        auto context = std::make_shared<QObject>();
        QObject* target = context.get();

        UpdateServiceInputs in;
        in.baseUrl = base;
        // Asked one turn later: the device's provider is not listened to while this one is made.
        QPointer<QObject> alive(target);
        // Once the context is destroyed the QPointer is null and invokeMethod drops the request,
        // so `done` is then not called.
        in.loadTarget = [container, alive](auto done) {
            QMetaObject::invokeMethod(
                alive.data(),
                [container, done = std::move(done)]() mutable { loadTarget(*container, std::move(done)); },
                Qt::QueuedConnection);
        };
        in.network = network;
        in.installer = ref.read(updateInstallerProvider);
        // Read from the container at each call, not captured, so the answer is the till's state at
        // that moment.
        in.tillBusy = [container] { return container->read(app_state::posBusyProvider); };
        // "This device only" means no request leaves it unasked.
        in.automaticChecks
            = [container] { return container->read(app_state::sessionProvider).appMode != QStringLiteral("offline"); };
        in.updatesDirectory = [updatesDir] { return updatesDir; };
        // The time is taken when the backup starts, the paths when the service was made. Of the
        // result only the exception is passed on.
        in.backUp
            = [databasePath, backupsDir, clock](const QString& version, std::function<void(std::exception_ptr)> done) {
                  backup::backUpBeforeUpdate(databasePath, backupsDir, clock->now(), version,
                      [done](std::optional<QString>, std::exception_ptr error) { done(error); });
              };
        in.saveSupportContact = [kv](const SupportContact& contact) {
            kv->write(QString::fromLatin1(kSupportContactKey), contact.encode());
        };
        in.closeDatabase = [database] {
            // Other owners still hold the connection until the process ends: the write-ahead log
            // is folded into the file, so that nothing waits in it when the installer runs.
            database->db().execute(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"));
        };
        // Looks the locale up at each call, so a language changed while the service runs is picked
        // up.
        in.readLanguage = [kv] { return kv->preferences().locale().get(); };
        in.loadKeys = [keys] { return keys; };
        in.now = [clock] { return clock->hasServerTime() ? clock->now() : systemClock().now(); };
        in.exit = ref.read(updateExitProvider);
        in.timers = ref.read(app_state::timerFactoryProvider);
        // The state is copied into the queued call because the caller's reference may be gone when
        // it runs. All calls go to the same target, so states arrive in the order they were
        // published.
        in.publish = [container, target](const UpdateState& state) {
            QMetaObject::invokeMethod(
                target, [container, state] { container->notifier(updateStateProvider).set(state); },
                Qt::QueuedConnection);
        };
        std::shared_ptr<UpdateServiceImpl> service = UpdateServiceImpl::create(std::move(in));
        // The queued call and the busy listener hold only this weak reference, so neither keeps a
        // replaced service alive.
        std::weak_ptr<UpdateServiceImpl> weak = service;
        // States published during create() were queued on the same target before this call, so
        // they are set before the service itself is.
        QMetaObject::invokeMethod(
            target,
            [container, weak] {
                if (const std::shared_ptr<UpdateServiceImpl> alive = weak.lock())
                    container->notifier(updateServiceProvider).set(alive);
            },
            Qt::QueuedConnection);
        // The busy note goes once the sale has ended.
        ref.listen(app_state::posBusyProvider, [weak](const bool*, const bool& busy) {
            if (!busy)
                if (const std::shared_ptr<UpdateServiceImpl> alive = weak.lock())
                    alive->clearIssue();
        });
        // This closure keeps the context alive after the provider function has returned; without
        // it the queued calls above would be lost. Resetting it destroys the object, and Qt
        // discards the calls still queued for it, so a disposed service cannot overwrite the state
        // of its successor.
        ref.onDispose([service, network, context]() mutable {
            service->dispose();
            context.reset();
        });
        return service;
    },
    { .name = "updateServiceImplProvider" });

} // namespace tarlex
