/*
 * Runs a picture through the whole way between two devices, with an in-process cloud that keeps
 * media and knows only the products it was told about. Device A uploads, is refused, syncs,
 * uploads again and stores the returned value in its database; device B has an empty folder and
 * that value, and must end up with the same bytes. The same uploader and cloud then serve the
 * refused pictures and the store logo. The steps build on each other: the refusals rely on the
 * product having become known in the first part.
 */
#include "data/images/product_image_actions.h"

#include "../db_fixtures.h"
#include "data/db/app_database.h"
#include "support/event_loop.h"
#include "support/loopback_cloud.h"

#include <QFile>
#include <QNetworkAccessManager>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace product_image_cloud_test {

using namespace tarlex;

namespace {

QString s(const char* text)
{
    return QString::fromUtf8(text);
}

// Each device name gets its own folder below the shared temporary one, so two stores have only the
// service address in common and cannot find each other's files.
std::shared_ptr<FileProductImageStore> storeIn(const QTemporaryDir& dir, const char* device, const QUrl& base)
{
    ProductImageStoreConfig config;
    config.baseUrl = base;
    config.folder = dir.filePath(s(device));
    return std::make_shared<FileProductImageStore>(config);
}

// An empty result means the store has no usable file for the value; a wait that runs out is
// reported separately by the EXPECT.
std::optional<QString> loaded(ProductImageStore& store, const QString& value)
{
    bool done = false;
    std::optional<QString> file;
    store.load(value, [&](const std::optional<QString>& f) {
        file = f;
        done = true;
    });
    EXPECT_TRUE(test::processEventsUntil([&] { return done; }));
    return file;
}

} // namespace

// One device uploads a picture for a product it has not pushed yet; another device, which
// only has the value, fetches the same bytes from the service's media address.
TEST(ProductImageCloud, AnUploadedPictureReachesAnotherDevice)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    test::LoopbackCloud cloud;
    std::shared_ptr<AppDatabase> database = AppDatabase::open(dir.filePath(s("a.sqlite")));
    tarlex::testing::insertMinimal(database->db(), s("stores"), { { s("id"), s("s1") } });
    tarlex::testing::insertMinimal(database->db(), s("products"), { { s("id"), s("p1") }, { s("store_id"), s("s1") } });

    auto uploader = std::make_shared<ProductImageUploader>(
        cloud.url(), std::make_shared<QNetworkAccessManager>(), [] { return std::optional<QString>(s("secret-a")); });
    ProductImageActionsParts parts;
    parts.database = database;
    parts.cloudMode = true;
    parts.uploader = uploader;
    parts.store = storeIn(dir, "device-a", cloud.url());
    // The counter and the cloud are captured by reference in the sync callback, so both are
    // declared before the actions object that keeps it.
    int syncs = 0;
    // The cycle pushes the product, after which the service knows it.
    parts.syncNow = [&](std::function<void()> done) {
        ++syncs;
        cloud.knowProduct(s("p1"));
        done();
    };
    ProductImageActions actions(parts);
    const PickedProductImage jpeg { QByteArray::fromHex("ffd8ffe000104a464946") + QByteArray(3000, 'q'), s("jpg") };
    std::optional<ProductImageOutcome> outcome;
    actions.apply(s("u1"), { jpeg }, s("p1"), [&](const ProductImageApplied& a) { outcome = a.outcome; });
    ASSERT_TRUE(test::processEventsUntil([&] { return outcome.has_value(); }));
    EXPECT_EQ(*outcome, ProductImageOutcome::saved);
    EXPECT_EQ(syncs, 1);
    // The first request is refused because the product is unknown, the sync makes it known, and
    // the second request succeeds.
    EXPECT_EQ(cloud.requestsTo("/api/v1/products/p1/image"), 2);
    const SqlValue stored = database->db().select(s("SELECT image_path FROM products")).at(0).values().at(0);
    // std::get throws when the column holds something other than text, so the test stops here
    // first.
    ASSERT_TRUE(std::holds_alternative<QString>(stored));
    const QString value = std::get<QString>(stored);
    EXPECT_EQ(cloud.media(value), jpeg.bytes);

    const std::shared_ptr<FileProductImageStore> other = storeIn(dir, "device-b", cloud.url());
    // Nothing was ever put into this folder, so the file can only come from a download.
    const std::optional<QString> file = loaded(*other, value);
    ASSERT_TRUE(file);
    QFile f(*file);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), jpeg.bytes);

    // The service's refusals, as it words them.
    const std::pair<PickedProductImage, ProductImageOutcome> refused[] = {
        { { QByteArray(), s("png") }, ProductImageOutcome::wrongType },
        { { jpeg.bytes, s("webp") }, ProductImageOutcome::wrongType },
        { { QByteArray::fromHex("89504e47") + QByteArray(4 * 1024 * 1024, 'z'), s("png") },
            ProductImageOutcome::tooBig },
    };
    for (const auto& [picture, expected] : refused) {
        // Without the reset, the wait below would end at once on the previous picture's outcome.
        outcome.reset();
        actions.apply(s("u1"), { picture }, s("p1"), [&](const ProductImageApplied& a) { outcome = a.outcome; });
        ASSERT_TRUE(test::processEventsUntil([&] { return outcome.has_value(); }));
        EXPECT_EQ(*outcome, expected);
    }

    // The store logo goes the same way.
    std::optional<QString> logo;
    uploader->uploadStoreLogo(jpeg, s("u1"), [&](const std::variant<QString, ProductImageUploadException>& answer) {
        // An error becomes a text as well, so the wait ends and the media comparison below fails,
        // instead of the test hanging until its time limit.
        logo = std::holds_alternative<QString>(answer) ? std::get<QString>(answer) : s("failed");
    });
    ASSERT_TRUE(test::processEventsUntil([&] { return logo.has_value(); }));
    EXPECT_EQ(cloud.media(*logo), jpeg.bytes);
    bool removed = false;
    // Only a success sets the flag, so a failed removal shows up as the wait running out.
    uploader->removeStoreLogo(s("u1"), [&](const ProductImageUploader::Failure& failure) { removed = !failure; });
    ASSERT_TRUE(test::processEventsUntil([&] { return removed; }));
    EXPECT_FALSE(cloud.media(*logo));
}

} // namespace product_image_cloud_test
