// The program's own wiring: the providers build one engine and one service over the
// program's database, and the bridge hands the service and its status to the screens' seam.

#include "core/state/provider_container.h"
#include "data/cloud/server_url.h"
#include "data/db/table_access.h"
#include "data/providers/data_providers.h"
#include "data/providers/kv_repository_provider.h"
#include "data/sync/sync_engine_provider.h"
#include "services/sync/sync_wiring.h"
#include "support/event_loop.h"
#include "support/fake_timers.h"
#include "support/loopback_cloud.h"

#include <QTemporaryDir>
#include <QTimeZone>

#include <gtest/gtest.h>

namespace sync_wiring_test {

using namespace tarlex;

namespace {

TEST(SyncWiring, TheRunningServiceFillsTheSeamAndItsStatus)
{
    test::LoopbackCloud cloud;
    QTemporaryDir dir;
    auto timers = std::make_shared<test::FakeTimerFactory>();
    // Only the edges are replaced: a database file in a temporary folder, the loopback server,
    // hand-driven timers, and a null pointer as the source of connectivity changes. What is read
    // below is otherwise built by the providers themselves.
    state::ProviderContainer container({
        databasePathProvider.overrideWithValue(dir.filePath(QStringLiteral("wired.sqlite"))),
        serverBaseUrlProvider.overrideWithValue(cloud.url()),
        app_state::timerFactoryProvider.overrideWithValue(std::shared_ptr<app_state::TimerFactory>(timers)),
        connectivityChangesProvider.overrideWithValue(std::shared_ptr<ConnectivityChanges>()),
    });
    AppDatabase& app = *container.read(appDatabaseProvider);
    insert(app.db(), app.stores(),
        StoresCompanion::insert(QStringLiteral("s1"), QStringLiteral("o1"), QStringLiteral("Shop"),
            QStringLiteral("IQD"), QDateTime::fromMSecsSinceEpoch(1709285400000, QTimeZone::utc())));
    // Mode and secret are stored before the sync starts, so the service finds a cloud device from
    // its first round on.
    KvRepository& kv = *container.read(kvRepositoryProvider);
    kv.identity().appMode().set(QStringLiteral("cloud"));
    kv.identity().deviceSecret().set(QStringLiteral("wired-secret"));

    EXPECT_EQ(container.read(syncEngineProvider), container.read(syncEngineProvider)) << "one engine";
    // Reading the engine alone leaves the seam empty. It is filled once the bridge has been read
    // and the sync started.
    EXPECT_FALSE(container.read(syncServiceProvider));
    container.read(cloudSyncBridgeProvider);
    startCloudSync(container);
    // Being online is not enough: the wait also needs syncing to be false, so that the first round
    // has ended before its requests are counted.
    ASSERT_TRUE(test::processEventsUntil([&] {
        const std::optional<SyncStatus> status = container.read(syncStatusProvider);
        return status && status->online && !status->syncing;
    }));
    // The cast brings the concrete service to the seam's pointer type. Equality then means the
    // same object, not a second service of the same kind.
    EXPECT_EQ(container.read(syncServiceProvider),
        std::static_pointer_cast<SyncService>(container.read(cloudSyncServiceProvider)));
    // Exactly one pull can be expected because the test never advances the fake timers, so no
    // timed round adds another.
    EXPECT_EQ(cloud.requestsTo("/api/v1/sync/pull"), 1);
    EXPECT_TRUE(kv.syncProgress().lastSyncAt().get());

    stopCloudSync(container);
    // Stopping has to clear the optional itself; a status that merely says offline would keep this
    // wait from ending.
    ASSERT_TRUE(test::processEventsUntil([&] { return !container.read(syncStatusProvider).has_value(); }))
        << "a stopped service shows as no sync";
}

} // namespace

} // namespace sync_wiring_test
