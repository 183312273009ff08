/*
 * Checks that a container hands out one database, clock, outbox DAO and sync store to whoever
 * asks, and that repositories are built on those same objects. The tests compare pointers from
 * repeated reads, or watch the database through a weak pointer while the container goes away.
 * Ownership is shared, so the database closes when its last holder lets go. Rows marked dirty in
 * the outbox feed both the pending count and the next push.
 */
#include "core/state/provider_container.h"
#include "data/providers/data_providers.h"
#include "data/providers/order_repository_provider.h"
#include "data/providers/shift_repository_provider.h"
#include "data/repositories/product_search_index.h"
#include "data/repositories/repo_indexes.h"
#include "support/event_loop.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace data_providers_test {

using namespace tarlex;
using namespace tarlex::state;
using tarlex::test::drainEvents;

namespace {

class DataProviders : public ::testing::Test {
protected:
    // Containers are locals of the test bodies, so they are gone before the fixture removes the
    // directory. The scheduler drops its callbacks and runs none of the work handed to it.
    std::unique_ptr<ProviderContainer> makeContainer()
    {
        return std::make_unique<ProviderContainer>(
            std::vector<Override> { databasePathProvider.overrideWithValue(dir.filePath(QStringLiteral("t.sqlite"))) },
            ContainerOptions { .scheduler = [](std::function<void()>) {} });
    }
    QTemporaryDir dir;
};

TEST_F(DataProviders, OneDatabaseAndOneClockLiveAsLongAsTheContainer)
{
    auto container = makeContainer();
    const std::shared_ptr<AppDatabase> db = container->read(appDatabaseProvider);
    EXPECT_EQ(container->read(appDatabaseProvider), db);
    const std::shared_ptr<AppClock> clock = container->read(appClockProvider);
    EXPECT_EQ(container->read(appClockProvider), clock);
    EXPECT_EQ(clock->offsetMs(), 0);
    EXPECT_FALSE(clock->hasServerTime());
    EXPECT_EQ(container->read(outboxDaoProvider), container->read(outboxDaoProvider));

    std::weak_ptr<AppDatabase> watched = db;
    // The DAO keeps the database open until the container lets go of it.
    container->read(outboxDaoProvider)->markDirty(QStringLiteral("customers"), QStringLiteral("c1"));
    container.reset();
    EXPECT_FALSE(watched.expired()); // this test still holds it
}

TEST_F(DataProviders, OneSyncStoreOverTheSharedDatabaseAndClock)
{
    auto container = makeContainer();
    const std::shared_ptr<SyncStore> store = container->read(syncStoreProvider);
    EXPECT_EQ(container->read(syncStoreProvider), store);
    EXPECT_FALSE(store->pulling());
    // It packages what the shared outbox marked, under the shared clock's time.
    container->read(sessionActorProvider)->set(QStringLiteral("m1"));
    // No customer with the id gone was ever written. The mark still yields a package, with 0
    // entities in it, rather than none at all.
    container->read(outboxDaoProvider)->markDirty(QStringLiteral("customers"), QStringLiteral("gone"));
    const std::optional<PushPackage> package = store->nextPush(std::nullopt, 10);
    ASSERT_TRUE(package);
    EXPECT_EQ(package->entityCount, 0);

    // Taken from a temporary, so the test itself adds no owner of the database besides the store.
    std::weak_ptr<AppDatabase> db = container->read(appDatabaseProvider);
    std::weak_ptr<SyncStore> weakStore = store;
    container->dispose();
    EXPECT_FALSE(db.expired()); // the store in this test's hand keeps its database open
    EXPECT_FALSE(weakStore.expired());
}

TEST_F(DataProviders, DisposingTheContainerClosesTheDatabase)
{
    auto container = makeContainer();
    // The database is watched weakly and the DAO read next is not kept: a shared pointer to either
    // in this test would hold the database open past dispose().
    std::weak_ptr<AppDatabase> db = container->read(appDatabaseProvider);
    container->read(outboxDaoProvider);
    EXPECT_FALSE(db.expired());
    container->dispose();
    EXPECT_TRUE(db.expired());
}

TEST_F(DataProviders, ThePendingCountFollowsTheOutbox)
{
    auto container = makeContainer();
    std::vector<int64_t> seen;
    Subscription sub = container->listen(
        pendingOutboxCountProvider,
        [&](const AsyncValue<int64_t>*, const AsyncValue<int64_t>& next) {
            // A state that carries no count yet is passed over, so seen holds counts alone.
            if (const int64_t* n = next.valueOrNull())
                seen.push_back(*n);
        },
        ListenOptions { .fireImmediately = true });
    std::shared_ptr<OutboxDao> outbox = container->read(outboxDaoProvider);
    outbox->markDirty(QStringLiteral("customers"), QStringLiteral("c1"));
    // Draining after the first mark lets the count of 1 be reported by itself; with a single drain
    // after both marks the listener might hear only 0 and 2.
    drainEvents();
    outbox->markDirty(QStringLiteral("orders"), QStringLiteral("o1"));
    drainEvents();
    EXPECT_EQ(seen, (std::vector<int64_t> { 0, 1, 2 }));
}

TEST_F(DataProviders, RepositoriesShareTheOneDatabaseClockAndSession)
{
    auto container = makeContainer();
    const std::shared_ptr<OrderRepository> orders = container->read(orderRepositoryProvider);
    const std::shared_ptr<ShiftRepository> shifts = container->read(shiftRepositoryProvider);
    EXPECT_EQ(container->read(orderRepositoryProvider), orders);
    // The contexts return references, so equal addresses mean the very same object, not an equal
    // copy.
    EXPECT_EQ(&orders->context().app(), container->read(appDatabaseProvider).get());
    EXPECT_EQ(&shifts->context().app(), container->read(appDatabaseProvider).get());
    EXPECT_EQ(&orders->context().clock(), container->read(appClockProvider).get());
    EXPECT_EQ(&shifts->context().clock(), container->read(appClockProvider).get());
    EXPECT_EQ(&shifts->context().session(), container->read(sessionActorProvider).get());
    // The database comes without the repositories' own indexes and the products' search index:
    // both are made after the first screen, which waits for neither.
    const auto rows = container->read(appDatabaseProvider)
                          ->db()
                          .select(QStringLiteral("SELECT COUNT(*) FROM sqlite_master WHERE name LIKE 'perf%'"));
    // This count is stricter than the check after it: repositoryIndexesPresent() is false for an
    // incomplete set too, while 0 shows that not one was made.
    EXPECT_EQ(std::get<int64_t>(rows.at(0).values().at(0)), 0);
    EXPECT_FALSE(repositoryIndexesPresent(container->read(appDatabaseProvider)->db()));
    EXPECT_FALSE(productSearchIndexPresent(container->read(appDatabaseProvider)->db()));
}

} // namespace

} // namespace data_providers_test
