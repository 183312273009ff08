/*
 * Applies the same picture to a product twice through one container, first with an offline session
 * and then with a cloud one, to show that the session's mode decides where it goes. The loopback
 * cloud counts the uploads, and a fake sync service makes the product known to it between two
 * attempts.
 */
#include "services/images/product_image_actions_provider.h"

#include "app_state/session/app_session.h"
#include "core/state/provider_container.h"
#include "data/cloud/server_url.h"
#include "data/db/app_database.h"
#include "data/images/product_image_providers.h"
#include "data/providers/data_providers.h"
#include "data/providers/kv_repository_provider.h"
#include "data/repositories/kv_repository.h"
#include "services/sync/sync_status.h"
#include "support/event_loop.h"
#include "support/loopback_cloud.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace product_image_actions_provider_test {

using namespace tarlex;

namespace {

QString s(const char* text)
{
    return QString::fromUtf8(text);
}

// A sync service whose cycle pushes the product to the loopback cloud, and which says when
// the cycle has ended.
class PushingSync final : public SyncService {
public:
    // Keeps a reference, so the cloud must outlive this service; the test declares it first.
    explicit PushingSync(test::LoopbackCloud& cloud)
        : m_cloud(cloud)
    {
    }
    void syncNow() override { ++runs; }
    void syncNowThen(std::function<void()> done) override
    {
        ++runs;
        // The product is made known before the callback runs, because the waiting upload may
        // continue from inside that call.
        m_cloud.knowProduct(s("p1"));
        done();
    }
    int runs = 0;

private:
    test::LoopbackCloud& m_cloud;
};

// Turns the callback into a return value by processing events until it has come. If it does not
// come, the expectation fails and the result is failed.
ProductImageOutcome applied(state::ProviderContainer& container, const ProductImageEdit& edit)
{
    std::optional<ProductImageOutcome> outcome;
    container.read(productImageActionsProvider)->apply(s("u1"), edit, s("p1"), [&](const ProductImageApplied& a) {
        outcome = a.outcome;
    });
    EXPECT_TRUE(test::processEventsUntil([&] { return outcome.has_value(); }));
    return outcome.value_or(ProductImageOutcome::failed);
}

} // namespace

TEST(ProductImageActionsProvider, TheSessionsModeChoosesLocalOrCloudAndTheSyncServiceIsAwaited)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    test::LoopbackCloud cloud;
    state::ProviderContainer container({
        databasePathProvider.overrideWithValue(dir.filePath(s("t.sqlite"))),
        serverBaseUrlProvider.overrideWithValue(cloud.url()),
        productImageFolderProvider.overrideWithValue(dir.filePath(s("product_images"))),
    });
    Database& db = container.read(appDatabaseProvider)->db();
    db.execute(s("INSERT INTO stores (id, organization_id, name, primary_currency_code, updated_at) "
                 "VALUES ('s1', 'o1', 'Shop', 'IQD', 0)"));
    db.execute(s("INSERT INTO products (id, store_id, created_at, updated_at) VALUES ('p1', 's1', 0, 0)"));
    container.read(kvRepositoryProvider)->identity().deviceSecret().set(s("provider-secret"));
    const PickedProductImage png { QByteArray::fromHex("89504e470d0a1a0a") + QByteArray(40, 'p'), s("png") };

    container.notifier(app_state::sessionProvider).configure(s("offline"), s("s1"));
    EXPECT_EQ(applied(container, { png }), ProductImageOutcome::saved);
    // Offline, the path in the product row is the proof of saving, and no upload may reach the
    // cloud.
    EXPECT_TRUE(db.select(s("SELECT image_path FROM products")).at(0).values().at(0) != SqlValue());
    EXPECT_EQ(cloud.requestsTo("/api/v1/products/p1/image"), 0);

    auto sync = std::make_shared<PushingSync>(cloud);
    // The sync service is in place before the session turns to cloud, so the upload finds it.
    container.notifier(syncServiceProvider).set(sync);
    container.notifier(app_state::sessionProvider).configure(s("cloud"), s("s1"));
    EXPECT_EQ(applied(container, { png }), ProductImageOutcome::saved);
    EXPECT_EQ(sync->runs, 1);
    // Two uploads around one sync run: the cloud does not know p1 at the first, and the second
    // succeeds after the sync has pushed it.
    EXPECT_EQ(cloud.requestsTo("/api/v1/products/p1/image"), 2);
    // The device secret stored at the start is sent as the bearer token; the last request, the one
    // that succeeded, is checked.
    EXPECT_EQ(cloud.peer().requestsTo("/api/v1/products/p1/image").back().headers.at("authorization"),
        "Bearer provider-secret");
}

} // namespace product_image_actions_provider_test
