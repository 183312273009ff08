/*
 * Builds the sync service and connects it to the program's events. The service provider fills the
 * parts, subscribes to connectivity, claim count and application state, and undoes all of this in
 * one dispose handler. The bridge provider then publishes the service and its status to the
 * providers the screens read, through queued calls, so that no provider is changed while another
 * is being made. Building the service does not start it; startCloudSync() does.
 */
#include "services/sync/sync_wiring.h"

#include "app_state/session/app_session.h"
#include "core/state/provider_container.h"
#include "data/providers/data_providers.h"
#include "data/providers/kv_repository_provider.h"
#include "data/sync/sync_engine_provider.h"
#include "services/sync/fast_poll.h"
#include "services/sync/fast_poll_runner.h"

#include <QDebug>
#include <QGuiApplication>
#include <QNetworkInformation>
#include <QPointer>

namespace tarlex {

namespace {

// Turns Qt's reachability signal into a yes or no for one listener per subscription. With no
// QNetworkInformation it subscribes to nothing and still returns a cancellation that can be
// called.
class QtConnectivityChanges final : public ConnectivityChanges {
public:
    explicit QtConnectivityChanges(QNetworkInformation* information)
        : m_information(information)
    {
    }
    std::function<void()> subscribe(std::function<void(bool)> listener) override
    {
        if (!m_information)
            return [] {};
        // The connection lives as long as this context object. The returned function and its
        // copies share it: a call drops that copy's reference, and the connection ends when the
        // last one goes.
        auto context = std::make_shared<QObject>();
        QObject::connect(m_information, &QNetworkInformation::reachabilityChanged, context.get(),
            [listener = std::move(listener)](QNetworkInformation::Reachability reachability) {
                // Only Disconnected counts as no connection; Unknown and Local are passed on as
                // connected.
                listener(reachability != QNetworkInformation::Reachability::Disconnected);
            });
        return [context]() mutable { context.reset(); };
    }

private:
    QPointer<QNetworkInformation> m_information;
};

AppLifecycle lifecycleOf(Qt::ApplicationState state)
{
    switch (state) {
    case Qt::ApplicationActive:
        return AppLifecycle::resumed;
    case Qt::ApplicationInactive:
        return AppLifecycle::inactive;
    case Qt::ApplicationHidden:
        return AppLifecycle::hidden;
    case Qt::ApplicationSuspended:
        return AppLifecycle::paused;
    }
    // Reached only for a value outside the four cases, which then counts as resumed.
    return AppLifecycle::resumed;
}

} // namespace

const state::Provider<std::shared_ptr<ConnectivityChanges>> connectivityChangesProvider(
    [](state::Ref&) -> std::shared_ptr<ConnectivityChanges> {
        // The instance is null until a backend has been loaded, so loading is tried only then. If
        // no backend offers reachability the provider gives null, and the service provider skips
        // the subscription.
        if (!QNetworkInformation::instance()
            && !QNetworkInformation::loadBackendByFeatures(QNetworkInformation::Feature::Reachability))
            return nullptr;
        return std::make_shared<QtConnectivityChanges>(QNetworkInformation::instance());
    },
    { .name = "connectivityChangesProvider" });

const state::Provider<std::shared_ptr<CloudSyncService>> cloudSyncServiceProvider(
    [](state::Ref& ref) {
        const std::shared_ptr<AppDatabase> database = ref.watch(appDatabaseProvider);
        const std::shared_ptr<KvRepository> kv = ref.watch(kvRepositoryProvider);
        const std::shared_ptr<SyncEngine> engine = ref.watch(syncEngineProvider);
        const std::shared_ptr<DeviceApi> api = ref.watch(deviceApiProvider);
        const std::shared_ptr<AppClock> clock = ref.watch(appClockProvider);
        const std::shared_ptr<OutboxDao> outbox = ref.read(outboxDaoProvider);
        const std::shared_ptr<app_state::TimerFactory> timers = ref.read(app_state::timerFactoryProvider);
        state::ProviderContainer* container = &ref.container();

        CloudSyncParts parts;
        parts.api = api;
        parts.engine = engine;
        // The database, outbox, key-value store and clock go in as plain pointers; the dispose
        // handler below holds their shared pointers, so they outlive the service's dispose().
        parts.database = database.get();
        parts.outbox = outbox.get();
        parts.kv = kv.get();
        parts.clock = clock.get();
        parts.timers = timers;
        // The user is read at each call, so a change of user shows without rebuilding the service;
        // with no user the actor is none.
        parts.actor = [container]() -> std::optional<QString> {
            const std::optional<app_state::SessionUser> user = container->read(app_state::currentUserProvider);
            return user ? std::optional<QString>(user->userId) : std::nullopt;
        };
        parts.reportError = [](const QString& error) { qWarning() << "Cloud-Sync:" << error; };
        const auto service = std::make_shared<CloudSyncService>(std::move(parts));
        std::weak_ptr<CloudSyncService> weak = service;

        std::function<void()> cancelConnectivity;
        try {
            // A null result and an exception both leave the cancellation empty, and the service is
            // built without connectivity events.
            if (const std::shared_ptr<ConnectivityChanges> changes = ref.read(connectivityChangesProvider)) {
                cancelConnectivity = changes->subscribe([weak](bool connected) {
                    if (const auto sync = weak.lock())
                        sync->connectivityChanged(connected);
                });
            }
        } catch (const std::exception& error) {
            qWarning() << "Cloud-Sync: keine Netzwerkereignisse:" << error.what();
        }

        const std::shared_ptr<FastPollRunner> fastPoll = FastPollRunner::over(service, timers);
        // Firing at once hands over the present count, so claims taken before the service was
        // built are counted too.
        Subscription holders = container->listen(fastPollControllerProvider,
            [fastPoll](const int*, const int& count) { fastPoll->setHolders(count); }, { .fireImmediately = true });

        auto lifecycle = std::make_shared<QObject>();
        // With an application object that is not a QGuiApplication nothing is connected, and the
        // runner keeps its initial foreground state.
        if (auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
            QObject::connect(app, &QGuiApplication::applicationStateChanged, lifecycle.get(),
                [weak, fastPoll](Qt::ApplicationState state) {
                    const AppLifecycle next = lifecycleOf(state);
                    // An inactive program, such as one whose window has lost the focus, still
                    // counts as foreground; hidden or suspended stops fast polling.
                    fastPoll->setForeground(next == AppLifecycle::resumed || next == AppLifecycle::inactive);
                    if (const auto sync = weak.lock())
                        sync->lifecycleChanged(next);
                });
        }
        auto subscriptions = std::make_shared<Subscription>(std::move(holders));
        // The order matters: the event sources are cut off first, then the runner, then the
        // service. The runner removes its status listener through a weak pointer, which still
        // locks because this handler holds the service.
        ref.onDispose(
            [service, fastPoll, cancelConnectivity, lifecycle, subscriptions, database, kv, outbox, clock]() mutable {
                if (cancelConnectivity)
                    cancelConnectivity();
                lifecycle.reset();
                subscriptions.reset();
                fastPoll->dispose();
                service->dispose();
            });
        return service;
    },
    { .name = "cloudSyncServiceProvider" });

const state::Provider<bool> cloudSyncBridgeProvider(
    [](state::Ref& ref) {
        const std::shared_ptr<CloudSyncService> service = ref.watch(cloudSyncServiceProvider);
        state::ProviderContainer* container = &ref.container();
        // Providers may not change others while they are made: the seam follows after this turn.
        auto context = std::make_shared<QObject>();
        std::weak_ptr<CloudSyncService> weak = service;
        // Shared because the id is known only when the queued call runs, after the dispose handler
        // has taken its copy.
        auto statusId = std::make_shared<int>(0);
        // The context is the receiver: if the bridge is disposed before this turn comes, Qt
        // discards the call and nothing is published. The call holds only a weak pointer to it, so
        // it cannot keep its own receiver alive.
        QMetaObject::invokeMethod(
            context.get(),
            [container, weak, statusId, target = QPointer<QObject>(context.get())] {
                const auto sync = weak.lock();
                if (!sync)
                    return;
                container->notifier(syncServiceProvider).set(sync);
                *statusId = sync->watch([container, target](const SyncStatus& status) {
                    // Published from inside provider work too: handed over after the turn.
                    if (!target)
                        return;
                    // The status is copied into the call, so each publication arrives as it was
                    // when made, in order.
                    QMetaObject::invokeMethod(
                        target.data(),
                        [container, status] {
                            // A status with sync off is shown as none, so screens treat it like a
                            // service that has not reported yet.
                            const std::optional<SyncStatus> shown
                                = status.enabled ? std::optional<SyncStatus>(status) : std::nullopt;
                            // Equal statuses are not set again: two alike in a row change the
                            // provider once.
                            if (container->read(syncStatusProvider) != shown)
                                container->notifier(syncStatusProvider).set(shown);
                        },
                        Qt::QueuedConnection);
                });
            },
            Qt::QueuedConnection);
        // The listener goes first so that no new status is queued; destroying the context then
        // drops those still waiting.
        ref.onDispose([context, weak, statusId]() mutable {
            if (const auto sync = weak.lock())
                sync->unwatch(*statusId);
            context.reset();
        });
        return true;
    },
    { .name = "cloudSyncBridgeProvider" });

void startCloudSync(state::ProviderContainer& container)
{
    container.read(cloudSyncServiceProvider)->start();
}

void stopCloudSync(state::ProviderContainer& container)
{
    // Only stops the service; disposing of it is left to the provider's dispose handler.
    container.read(cloudSyncServiceProvider)->stop();
}

} // namespace tarlex
