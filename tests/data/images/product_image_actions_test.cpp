/*
 * Drives ProductImageActions from a picked picture or a removal through to the products row, with
 * a local HTTP peer playing the service. The fixture gives each test one database, one file store
 * and one uploader; its apply helper wraps them in a new actions object, runs one change and turns
 * the event loop until the callback fires. The tests then compare the outcome, the image_path
 * column and the requests the peer recorded. A peer answer has to be set before the change it is
 * meant for. The uploader tests at the end work without the fixture.
 */
#include "data/images/product_image_actions.h"

#include "../db_fixtures.h"
#include "data/db/app_database.h"
#include "support/event_loop.h"
#include "support/http_peer.h"

#include <QDir>
#include <QFile>
#include <QNetworkAccessManager>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace product_image_actions_test {

using namespace tarlex;
using test::HttpPeer;
using test::PeerAnswer;

namespace {

QString s(const char* text)
{
    return QString::fromUtf8(text);
}

// The 12 leading bytes are a real JPEG/JFIF start, so content checks accept the picture; the 200
// filler bytes only give it a body that can be compared.
PickedProductImage jpeg()
{
    return { QByteArray::fromHex("ffd8ffe000104a4649460001") + QByteArray(200, 'j'), s("jpg") };
}

// QByteArrayLiteral takes its length from the literal, so the zero bytes inside the RIFF size
// field are kept. A plain const char* conversion would stop at the first one.
PickedProductImage webp()
{
    return { QByteArrayLiteral("RIFF\x10\0\0\0WEBPVP8 ") + QByteArray(100, 'w'), s("webp") };
}

const QString kSecret = s("device-secret-7");

} // namespace

class ImageActionsTest : public ::testing::Test {
protected:
    // The product starts with a server picture and updated_at 777. Failure tests expect exactly
    // this image_path afterwards, and the local test expects the 777 to survive.
    void SetUp() override
    {
        ASSERT_TRUE(m_root.isValid());
        database = AppDatabase::open(m_root.filePath(s("case.sqlite")));
        tarlex::testing::insertMinimal(database->db(), s("stores"), { { s("id"), s("s1") } });
        tarlex::testing::insertMinimal(database->db(), s("products"),
            { { s("id"), s("p1") }, { s("store_id"), s("s1") }, { s("image_path"), s("shops/s1/old.png") },
                { s("updated_at"), int64_t(777) } });
        ProductImageStoreConfig config;
        config.baseUrl = peer.url();
        config.folder = m_root.filePath(s("product_images"));
        store = std::make_shared<FileProductImageStore>(config);
        // The secret is read through the fixture when the uploader asks for it, so a test can
        // clear it after SetUp and the same uploader sees the change.
        uploader = std::make_shared<ProductImageUploader>(
            peer.url(), std::make_shared<QNetworkAccessManager>(), [this] { return secret; });
    }

    std::shared_ptr<ProductImageActions> actions(bool cloud)
    {
        ProductImageActionsParts parts;
        parts.database = database;
        parts.cloudMode = cloud;
        parts.uploader = uploader;
        parts.store = store;
        parts.syncNow = [this](std::function<void()> done) {
            ++syncs;
            done();
        };
        // Fixed bytes make the generated local file name predictable.
        parts.randomBytes = [](int n) { return QByteArray(n, '\x0a'); };
        return std::make_shared<ProductImageActions>(std::move(parts));
    }

    ProductImageApplied apply(bool cloud, const std::optional<QString>& member, const ProductImageEdit& edit)
    {
        bool done = false;
        ProductImageApplied result;
        // The shared pointer returned by actions() is a temporary that ends with this statement,
        // while a cloud answer arrives later. A running change must therefore finish without the
        // caller holding the object.
        actions(cloud)->apply(member, edit, s("p1"), [&](const ProductImageApplied& applied) {
            result = applied;
            done = true;
        });
        // EXPECT rather than ASSERT, because ASSERT can only be used in functions that return
        // void. On a timeout the default result is returned and the caller's own checks still run.
        EXPECT_TRUE(test::processEventsUntil([&] { return done; }));
        return result;
    }

    SqlValue imagePath()
    {
        return database->db().select(s("SELECT image_path FROM products WHERE id = 'p1'")).at(0).values().at(0);
    }
    // Goes through the real load, so a server value whose file is not in the folder would show up
    // as an extra request at the peer.
    std::optional<QString> storedFile(const QString& value)
    {
        bool done = false;
        std::optional<QString> file;
        store->load(value, [&](const std::optional<QString>& f) {
            file = f;
            done = true;
        });
        EXPECT_TRUE(test::processEventsUntil([&] { return done; }));
        return file;
    }

    // Declared first and so destroyed last: the fixture lets go of the database and the store
    // before their folder is deleted.
    QTemporaryDir m_root;
    HttpPeer peer;
    std::shared_ptr<AppDatabase> database;
    std::shared_ptr<FileProductImageStore> store;
    std::shared_ptr<ProductImageUploader> uploader;
    std::optional<QString> secret = kSecret;
    int syncs = 0;
};

TEST_F(ImageActionsTest, LocalModeKeepsThePictureOnTheDevice)
{
    const ProductImageApplied saved = apply(false, std::nullopt, { jpeg() });
    EXPECT_EQ(saved.outcome, ProductImageOutcome::saved);
    // Sixteen bytes of 0x0a are 32 hex digits. Replacing each "00" pair in 32 zeros builds the
    // same text, so the value is "local/", then "0a" sixteen times, then ".jpg".
    const QString value = s("local/") + QString(32, QLatin1Char('0')).replace(s("00"), s("0a")) + s(".jpg");
    EXPECT_EQ(imagePath(), SqlValue(value));
    const std::optional<QString> file = storedFile(value);
    ASSERT_TRUE(file);
    QFile f(*file);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), jpeg().bytes);

    EXPECT_EQ(apply(false, std::nullopt, ProductImageEdit::removal()).outcome, ProductImageOutcome::removed);
    EXPECT_EQ(imagePath(), SqlValue());
    // Only the picture column changes.
    EXPECT_EQ(database->db().select(s("SELECT updated_at FROM products")).at(0).values().at(0), SqlValue(int64_t(777)));
    EXPECT_TRUE(peer.requests().empty());
}

TEST_F(ImageActionsTest, LocalModeKeepsTheOldPictureWhenTheWriteFails)
{
    // A file where the folder should be: nothing can be written into it.
    QFile blocker(m_root.filePath(s("product_images")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    EXPECT_EQ(apply(false, std::nullopt, { jpeg() }).outcome, ProductImageOutcome::failed);
    // The column may change only once the picture is stored; otherwise the product would lose its
    // old picture and point to a file that does not exist.
    EXPECT_EQ(imagePath(), SqlValue(s("shops/s1/old.png")));
}

TEST_F(ImageActionsTest, TheUploadRequestCarriesTheRawPicture)
{
    peer.answer(PeerAnswer::json(200, R"({"ok":true,"imagePath":"shops/s1/p1-new.webp"})"));
    // The blank in the member id is deliberate: it has to reach the query as %20.
    EXPECT_EQ(apply(true, s("u 1"), { webp() }).outcome, ProductImageOutcome::saved);
    ASSERT_EQ(peer.requests().size(), 1U);
    const test::PeerRequest& request = peer.requests()[0];
    EXPECT_EQ(request.method, "POST");
    EXPECT_EQ(request.target, "/api/v1/products/p1/image?actorUserId=u%201");
    EXPECT_EQ(request.headers.at("authorization"), "Bearer " + kSecret.toUtf8());
    EXPECT_EQ(request.headers.at("accept"), "application/json");
    EXPECT_EQ(request.headers.at("content-type"), "image/webp");
    EXPECT_EQ(request.body, webp().bytes);
    EXPECT_EQ(imagePath(), SqlValue(s("shops/s1/p1-new.webp")));
    // Readable at once under the server's value, without a download.
    EXPECT_TRUE(storedFile(s("shops/s1/p1-new.webp")));
    EXPECT_EQ(peer.requests().size(), 1U);

    peer.answer(PeerAnswer::json(200, R"({"ok":true,"imagePath":"shops/s1/p1.jpg"})"));
    // The content type comes from a mapping and not from pasting the extension after "image/": jpg
    // becomes image/jpeg.
    EXPECT_EQ(apply(true, s("u1"), { jpeg() }).outcome, ProductImageOutcome::saved);
    EXPECT_EQ(peer.requests().back().headers.at("content-type"), "image/jpeg");

    peer.answer(PeerAnswer::json(200, R"({"ok":true})"));
    // A removal needs only "ok" in the answer; an upload without a path in its answer is a
    // failure.
    EXPECT_EQ(apply(true, s("u1"), ProductImageEdit::removal()).outcome, ProductImageOutcome::removed);
    EXPECT_EQ(peer.requests().back().method, "DELETE");
    EXPECT_TRUE(peer.requests().back().body.isEmpty());
    EXPECT_EQ(peer.requests().back().headers.count("content-type"), 0U);
    EXPECT_EQ(imagePath(), SqlValue());
    // Changes that succeed at the first try do not ask for a sync.
    EXPECT_EQ(syncs, 0);
}

TEST_F(ImageActionsTest, EachAnswerHasItsOutcomeAndLeavesThePictureAsItWas)
{
    // One row per kind of answer. A 200 counts as saved only if "ok" is true and the path is not
    // empty, which is why the first row carries a path and still fails. Among the 400 answers the
    // "reason" picks the message, and an unknown reason falls back to failed.
    struct Case {
        const char* name;
        PeerAnswer answer;
        ProductImageOutcome outcome;
    };
    const Case cases[] = {
        { "ok false", PeerAnswer::json(200, R"({"ok":false,"imagePath":"x/y.png"})"), ProductImageOutcome::failed },
        { "no ok", PeerAnswer::json(200, R"({"imagePath":"x/y.png"})"), ProductImageOutcome::failed },
        { "no path", PeerAnswer::json(200, R"({"ok":true,"imagePath":""})"), ProductImageOutcome::failed },
        { "not json", PeerAnswer::json(200, "ok"), ProductImageOutcome::failed },
        { "too large", PeerAnswer::json(400, R"({"error":"validation","reason":"too_large"})"),
            ProductImageOutcome::tooBig },
        { "wrong type", PeerAnswer::json(400, R"({"error":"validation","reason":"wrong_type"})"),
            ProductImageOutcome::wrongType },
        { "empty", PeerAnswer::json(400, R"({"error":"validation","reason":"empty"})"),
            ProductImageOutcome::wrongType },
        { "other validation", PeerAnswer::json(400, R"({"error":"validation","reason":"odd"})"),
            ProductImageOutcome::failed },
        { "forbidden", PeerAnswer::json(403, R"({"error":"forbidden"})"), ProductImageOutcome::failed },
        { "old server", PeerAnswer::json(404, "<html>Not Found</html>"), ProductImageOutcome::failed },
        { "server error", PeerAnswer::json(500, "{}"), ProductImageOutcome::failed },
        { "dropped", PeerAnswer { .kind = PeerAnswer::Kind::close }, ProductImageOutcome::needsInternet },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        peer.answer(c.answer);
        // The peer's list grows over the whole loop, so each case counts from where the previous
        // one stopped.
        const size_t before = peer.requests().size();
        EXPECT_EQ(apply(true, s("u1"), { jpeg() }).outcome, c.outcome);
        // Qt sends once more by itself when a kept-alive connection closes before the answer.
        EXPECT_GE(peer.requests().size(), before + 1);
        EXPECT_EQ(imagePath(), SqlValue(s("shops/s1/old.png")));
    }
    // This covers the "old server" row as well: a 404 with an HTML body is not the service's own
    // not_found error, so it must not start a sync and a second try.
    EXPECT_EQ(syncs, 0);
}

// No answer, or an answer that stops inside its body, is no internet: the product keeps its
// picture and the form says the picture needs internet.
TEST_F(ImageActionsTest, AnAnswerThatNeverComesOrStopsHalfwayNeedsInternet)
{
    // Shortens the wait for the three answers below, none of which ever completes. It works on
    // later changes because every actions object shares this uploader.
    uploader->setTimeout(std::chrono::milliseconds(300));
    PeerAnswer halfway = PeerAnswer::json(200, R"({"ok":true,"imagePath":"shops/s1/p1.jpg"})");
    // The 200 status and the start of the body do arrive. That must not pass for success, since
    // the path would be missing.
    halfway.stallAfter = 5;
    for (const PeerAnswer& answer : { PeerAnswer { .kind = PeerAnswer::Kind::silent },
             PeerAnswer { .kind = PeerAnswer::Kind::headersOnly }, halfway }) {
        peer.answer(answer);
        EXPECT_EQ(apply(true, s("u1"), { jpeg() }).outcome, ProductImageOutcome::needsInternet);
        EXPECT_EQ(imagePath(), SqlValue(s("shops/s1/old.png")));
    }
    EXPECT_EQ(syncs, 0);
}

TEST_F(ImageActionsTest, WithoutMemberOrSecretNothingIsSent)
{
    EXPECT_EQ(apply(true, std::nullopt, { jpeg() }).outcome, ProductImageOutcome::failed);
    // From here a member is given, so the missing secret alone has to stop both the upload and the
    // removal.
    secret = std::nullopt;
    EXPECT_EQ(apply(true, s("u1"), { jpeg() }).outcome, ProductImageOutcome::failed);
    EXPECT_EQ(apply(true, s("u1"), ProductImageEdit::removal()).outcome, ProductImageOutcome::failed);
    EXPECT_TRUE(peer.requests().empty());
    EXPECT_EQ(imagePath(), SqlValue(s("shops/s1/old.png")));
}

TEST_F(ImageActionsTest, AProductTheServiceDoesNotKnowGetsOneSyncAndOneMoreTry)
{
    // Both the 404 status and this JSON error matter: together they mean the service has not heard
    // of the product yet, which a sync can cure.
    const PeerAnswer unknown = PeerAnswer::json(404, R"({"error":"not_found"})");
    peer.answers({ unknown, PeerAnswer::json(200, R"({"ok":true,"imagePath":"shops/s1/p1.jpg"})") });
    EXPECT_EQ(apply(true, s("u1"), { jpeg() }).outcome, ProductImageOutcome::saved);
    EXPECT_EQ(syncs, 1);
    EXPECT_EQ(peer.requests().size(), 2U);
    EXPECT_EQ(imagePath(), SqlValue(s("shops/s1/p1.jpg")));

    // A second not-found is the answer: no further sync or try.
    peer.answers({ unknown });
    EXPECT_EQ(apply(true, s("u1"), ProductImageEdit::removal()).outcome, ProductImageOutcome::failed);
    // The counters run on from the upload: one sync and two requests there, one sync and two
    // requests here, giving 2 and 4. The single retry is counted per change, so the earlier one
    // does not use it up.
    EXPECT_EQ(syncs, 2);
    EXPECT_EQ(peer.requests().size(), 4U);
    EXPECT_EQ(imagePath(), SqlValue(s("shops/s1/p1.jpg")));
}

TEST_F(ImageActionsTest, ChangesOfOneProductRunInTurnSoTheLastChoiceStays)
{
    PeerAnswer slow = PeerAnswer::json(200, R"({"ok":true,"imagePath":"shops/s1/first.jpg"})");
    // The delay makes the order visible. If both uploads ran at once, second.webp would be written
    // first and the late first answer would then overwrite it.
    slow.delay = std::chrono::milliseconds(300);
    peer.answers({ slow, PeerAnswer::json(200, R"({"ok":true,"imagePath":"shops/s1/second.webp"})") });
    // Both changes must go to the same object while the first is still running; the apply helper
    // would wait for the first to end.
    const std::shared_ptr<ProductImageActions> cloud = actions(true);
    std::vector<ProductImageOutcome> outcomes;
    cloud->apply(s("u1"), { jpeg() }, s("p1"), [&](const ProductImageApplied& a) { outcomes.push_back(a.outcome); });
    cloud->apply(s("u1"), { webp() }, s("p1"), [&](const ProductImageApplied& a) { outcomes.push_back(a.outcome); });
    ASSERT_TRUE(test::processEventsUntil([&] { return outcomes.size() == 2; }));
    EXPECT_EQ(imagePath(), SqlValue(s("shops/s1/second.webp")));
    ASSERT_EQ(peer.requests().size(), 2U);
    // The picture of the later call was sent second, so the requests themselves kept the order of
    // the calls.
    EXPECT_EQ(peer.requests()[1].body, webp().bytes);
}

TEST(ImageUploader, AddressesAndTheExceptionText)
{
    // No network manager is needed, because building addresses and error texts sends nothing.
    ProductImageUploader uploader(QUrl(s("https://h.example/pos/")), nullptr, [] { return std::nullopt; });
    // The slash inside the product id becomes %2F, so the id stays one path segment, and the base
    // address keeps its own /pos/ path.
    EXPECT_EQ(uploader.uriFor(s("p/1"), s("u1")),
        QUrl(s("https://h.example/pos/api/v1/products/p%2F1/image?actorUserId=u1")));
    // A bare plus in a query is often read as a blank, so it has to be sent as %2B.
    EXPECT_EQ(uploader.uriForStoreLogo(s("u+1")), QUrl(s("https://h.example/pos/api/v1/store/logo?actorUserId=u%2B1")));
    EXPECT_EQ(ProductImageUploadException(ProductImageUploadError::notFound, 404).text(),
        s("ProductImageUploadException(notFound, status 404)"));
    EXPECT_EQ(ProductImageUploadException(ProductImageUploadError::network, std::nullopt).text(),
        s("ProductImageUploadException(network, status null)"));
}

TEST(ImageUploader, TheSecretIsNeverSentInClearToAnotherHost)
{
    bool done = false;
    ProductImageUploader::Failure failure;
    ProductImageUploader uploader(QUrl(s("http://192.0.2.1:9")), std::make_shared<QNetworkAccessManager>(),
        [] { return std::optional<QString>(s("secret")); });
    // The base address is plain http on a host that is not the local machine, and the uploader
    // does hold a secret. The change must end as a network failure, the same kind as having no
    // connection.
    uploader.removeStoreLogo(s("u1"), [&](const ProductImageUploader::Failure& f) {
        failure = f;
        done = true;
    });
    ASSERT_TRUE(test::processEventsUntil([&] { return done; }, 3000));
    // Failure is empty after a success, so this has to stop the test before the value is read.
    ASSERT_TRUE(failure);
    EXPECT_EQ(failure->error(), ProductImageUploadError::network);
}

} // namespace product_image_actions_test
