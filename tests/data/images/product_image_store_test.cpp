/*
 * Checks the file store that turns an image value into a file on disk, first its naming and
 * address rules, then its downloads, then the providers built around it. A load looks for the
 * value's cache file, fetches a server value from the peer when the file is missing or empty, and
 * remembers a failure for a while; a put writes the file directly. The fixture supplies the clock
 * and the set of values in use, so tests can move time and protect files without touching the
 * store. Replace m_store before the first load when a test needs other limits.
 */
#include "data/images/image_path.h"
#include "data/images/product_image_providers.h"
#include "data/images/product_image_store.h"

#include "../db_fixtures.h"
#include "core/state/provider_container.h"
#include "data/db/app_database.h"
#include "support/event_loop.h"
#include "support/http_peer.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace product_image_store_test {

using namespace tarlex;
using std::chrono::milliseconds;
using test::HttpPeer;
using test::PeerAnswer;

namespace {

QString s(const char* text)
{
    return QString::fromUtf8(text);
}

// Bytes that pass as a picture of the given type (the store sniffs, it never decodes).
QByteArray pictureBytes(const char* type, int size = 64)
{
    QByteArray bytes;
    // Only the start of the data decides the type: 8 bytes for PNG, 4 here for JPEG, and 12 for
    // WebP, where the four zeros fill the RIFF size field.
    if (qstrcmp(type, "png") == 0)
        bytes = QByteArray::fromHex("89504e470d0a1a0a");
    else if (qstrcmp(type, "jpg") == 0)
        bytes = QByteArray::fromHex("ffd8ffe0");
    else
        bytes = QByteArrayLiteral("RIFF\0\0\0\0WEBP");
    // The filler is random, so two pictures of one type differ and a comparison notices stale
    // content. A size below the signature's length returns the whole signature.
    while (bytes.size() < size)
        bytes += static_cast<char>(QRandomGenerator::global()->bounded(256));
    return bytes;
}

// The json helper supplies the status and body, and only the type is changed. It says image/png
// for JPEG and WebP bytes too, and those still load, so the header need not match the content.
PeerAnswer picture(const QByteArray& bytes)
{
    PeerAnswer answer = PeerAnswer::json(200, bytes);
    answer.contentType = "image/png";
    return answer;
}

// Works out the expected name independently of cacheFileName: the SHA-1 of the untouched value in
// hex, followed by the extension.
QString sha1Name(const QString& value, const char* extension)
{
    return QString::fromLatin1(QCryptographicHash::hash(value.toUtf8(), QCryptographicHash::Sha1).toHex())
        + QLatin1String(extension);
}

// A file that cannot be opened reads as empty, which then fails the comparison with the expected
// bytes.
QByteArray readAll(const QString& file)
{
    QFile f(file);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// A failed ASSERT leaves only this helper and not the calling test, which goes on without the
// file.
void writeFile(const QString& file, const QByteArray& bytes)
{
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

} // namespace

class ImageStoreTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(m_root.isValid()); }

    // The base address has a path of its own, so media requests must arrive below /pos/api/media/.
    // The clock and the values in use are read from the fixture at each call, which lets a test
    // change them while the store exists.
    ProductImageStoreConfig config()
    {
        ProductImageStoreConfig c;
        c.baseUrl = peer.url(s("/pos/"));
        c.folder = folder();
        c.nowMillis = [this] { return m_now; };
        c.downloadTimeout = milliseconds(1500);
        c.valuesInUse = [this] { return inUse; };
        return c;
    }
    std::shared_ptr<FileProductImageStore> store()
    {
        // Created on first use, so a test can set up its own store beforehand, or reset the
        // pointer to act like a restart over the same folder.
        if (!m_store)
            m_store = std::make_shared<FileProductImageStore>(config());
        return m_store;
    }
    QString folder() const { return m_root.filePath(s("product_images")); }
    QString fileOf(const QString& value) const { return QDir(folder()).filePath(cacheFileName(value)); }

    std::optional<QString> load(const QString& value)
    {
        bool done = false;
        std::optional<QString> result;
        store()->load(value, [&](const std::optional<QString>& file) {
            result = file;
            done = true;
        });
        EXPECT_TRUE(test::processEventsUntil([&] { return done; }));
        return result;
    }
    // The returned text is the error: nullopt means the picture was stored.
    std::optional<QString> put(const QString& value, const QByteArray& bytes)
    {
        bool done = false;
        std::optional<QString> error;
        store()->put(value, bytes, [&](const std::optional<QString>& e) {
            error = e;
            done = true;
        });
        EXPECT_TRUE(test::processEventsUntil([&] { return done; }));
        return error;
    }
    int mediaRequests() const
    {
        int n = 0;
        for (const test::PeerRequest& request : peer.requests())
            n += request.path().startsWith("/pos/api/media/") ? 1 : 0;
        return n;
    }

    QTemporaryDir m_root;
    HttpPeer peer;
    int64_t m_now = 1000;
    std::set<QString> inUse;
    // Declared last and so destroyed first, while the clock and the set that its callbacks read
    // still exist.
    std::shared_ptr<FileProductImageStore> m_store;
};

TEST(ImagePathRules, CacheNamesTypesAndAddresses)
{
    // The hash covers the value exactly as written, capitals included, while the extension is put
    // in lower case: "local/ab.PNG" ends in ".png".
    const QString hashed = QString::fromLatin1(
        QCryptographicHash::hash(QByteArrayLiteral("local/ab.PNG"), QCryptographicHash::Sha1).toHex());
    EXPECT_EQ(cacheFileName(s("local/ab.PNG")), hashed + s(".png"));
    // Only jpg, jpeg, png and webp keep their extension, and other names get ".img". A dot in a
    // folder name, as in "shops/1.d/p", or at the start of the file name, as in "shops/.png", does
    // not begin an extension.
    const std::pair<const char*, const char*> extensions[] = {
        { "shops/1/p.jpeg", ".jpeg" },
        { "shops/1/p.JPG", ".jpg" },
        { "shops/1/p.webp", ".webp" },
        { "shops/1/p.gif", ".img" },
        { "shops/1/p", ".img" },
        { "shops/1.d/p", ".img" },
        { "shops/.png", ".img" },
        { "shops/..", ".img" },
        { "../../etc/passwd", ".img" },
    };
    for (const auto& [value, extension] : extensions) {
        SCOPED_TRACE(value);
        EXPECT_EQ(cacheFileName(s(value)), sha1Name(s(value), extension));
    }

    EXPECT_EQ(imageExtensionOf(pictureBytes("jpg")), s("jpg"));
    EXPECT_EQ(imageExtensionOf(pictureBytes("png")), s("png"));
    EXPECT_EQ(imageExtensionOf(pictureBytes("webp")), s("webp"));
    // The 8-byte PNG signature is complete, yet 11 bytes in all are too few to be taken for a
    // picture.
    EXPECT_EQ(imageExtensionOf(pictureBytes("png", 11).left(11)), std::nullopt);
    // RIFF alone is not enough, because sound files use the same container; the form name after
    // the size must be WEBP.
    EXPECT_EQ(imageExtensionOf(QByteArrayLiteral("RIFF\0\0\0\0WAVEfmt ")), std::nullopt);
    EXPECT_FALSE(looksLikeImage(QByteArrayLiteral("<html>not a picture</html>")));

    // Blanks in front are ignored, but "local/" has to come first: further inside the path it is
    // an ordinary server folder.
    EXPECT_TRUE(isLocalImagePath(s("  local/ab.png")));
    EXPECT_FALSE(isLocalImagePath(s("shops/local/ab.png")));

    EXPECT_EQ(productImageUri(QUrl(s("https://h.example")), s("a/b/c.png")),
        QUrl(s("https://h.example/api/media/a/b/c.png")));
    EXPECT_EQ(productImageUri(QUrl(s("https://h.example:8443/pos/")), s(" a/b/c.png ")),
        QUrl(s("https://h.example:8443/pos/api/media/a/b/c.png")));
    // A value may only name a file below the media address. Absolute paths, "..", empty segments,
    // backslashes and drive letters give no address at all, rather than a corrected one.
    for (const char* bad : { "/a/b.png", "a/../b.png", "a//b.png", "a/b/", "", "   ", "a\\b.png", "c:/x.png" }) {
        SCOPED_TRACE(bad);
        EXPECT_EQ(productImageUri(QUrl(s("https://h.example")), s(bad)), std::nullopt);
    }
}

TEST_F(ImageStoreTest, AServerPictureIsFetchedOnceAndKept)
{
    const QByteArray bytes = pictureBytes("png", 5000);
    peer.route("GET", "/pos/api/media/shops/s1/p1.png", picture(bytes));
    // Blanks around the value: trimmed for the address, kept for the file name.
    const QString value = s(" shops/s1/p1.png ");
    const std::optional<QString> file = load(value);
    ASSERT_TRUE(file);
    EXPECT_EQ(QFileInfo(*file).fileName(), cacheFileName(value));
    EXPECT_EQ(readAll(*file), bytes);
    // The ".part" name next to the final one must be gone after a finished download.
    EXPECT_FALSE(QFile::exists(*file + s(".part")));
    ASSERT_EQ(peer.requests().size(), 1U);
    EXPECT_EQ(peer.requests()[0].method, "GET");
    // Media is fetched without credentials.
    EXPECT_EQ(peer.requests()[0].headers.count("authorization"), 0U);

    EXPECT_EQ(load(value), file);
    // A new store reads the file from the folder without asking again.
    m_store.reset();
    EXPECT_EQ(load(value), file);
    EXPECT_EQ(peer.requests().size(), 1U);
}

TEST_F(ImageStoreTest, LoadsOfOneValueShareOneFetch)
{
    PeerAnswer slow = picture(pictureBytes("jpg", 300));
    // Keeps the first fetch running while the second load is made, so the second has to join it
    // rather than find a finished file.
    slow.delay = milliseconds(200);
    peer.route("GET", "/pos/api/media/a/b.jpg", slow);
    int answered = 0;
    std::optional<QString> first, second;
    store()->load(s("a/b.jpg"), [&](const std::optional<QString>& f) { first = f, ++answered; });
    store()->load(s("a/b.jpg"), [&](const std::optional<QString>& f) { second = f, ++answered; });
    ASSERT_TRUE(test::processEventsUntil([&] { return answered == 2; }));
    EXPECT_TRUE(first);
    EXPECT_EQ(first, second);
    EXPECT_EQ(mediaRequests(), 1);
}

TEST_F(ImageStoreTest, LocalValuesAndUnsafeValuesAreNeverFetched)
{
    QDir().mkpath(folder());
    // A zero-length file counts as missing.
    writeFile(fileOf(s("local/00ff.png")), QByteArray());
    // The two local values have no usable file and the others give no address, so each load has to
    // answer with nothing, without a request.
    for (const char* value :
        { "local/00ff.png", "local/11ee.jpg", "/etc/passwd", "a/../../b.png", "a//b.png", "a/b/", "  ", "a\\b.png" }) {
        SCOPED_TRACE(value);
        EXPECT_EQ(load(s(value)), std::nullopt);
    }
    EXPECT_TRUE(peer.requests().empty());
    // A zero-length server file is fetched again.
    writeFile(fileOf(s("s/p.png")), QByteArray());
    peer.route("GET", "/pos/api/media/s/p.png", picture(pictureBytes("png")));
    EXPECT_TRUE(load(s("s/p.png")));
    EXPECT_EQ(mediaRequests(), 1);
}

TEST_F(ImageStoreTest, AFailedDownloadStoresNothingAndIsRememberedForAWhile)
{
    PeerAnswer stalled = picture(pictureBytes("png", 4000));
    // The body stops after 100 of 4000 bytes, and the download timeout of 1500 ms from config()
    // ends the load.
    stalled.stallAfter = 100;
    PeerAnswer oversized = picture(pictureBytes("png", 20000));
    PeerAnswer html = PeerAnswer::json(200, "<html><body>login first</body></html>");
    html.contentType = "text/html";
    struct Case {
        const char* name;
        PeerAnswer answer;
    };
    const Case cases[] = {
        { "not found", PeerAnswer::json(404, "{\"ok\":false}") },
        { "wrong type", html },
        { "too short", picture(pictureBytes("png", 12).left(11)) },
        { "over the limit", oversized },
        { "stalled", stalled },
        { "dropped", PeerAnswer { .kind = PeerAnswer::Kind::close } },
        { "redirect", PeerAnswer { .status = 302, .headers = { "location: http://127.0.0.1:1/x.png" } } },
    };
    ProductImageStoreConfig limited = config();
    // The oversized picture has 20000 bytes, twice this limit, and is otherwise valid.
    limited.downloadLimit = 10000;
    m_store = std::make_shared<FileProductImageStore>(limited);
    int index = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case has its own value, because a remembered failure belongs to a value and would
        // silence the next case.
        const QString value = QStringLiteral("s/case%1.png").arg(++index);
        peer.route("GET", "/pos/api/media/" + value.toUtf8(), c.answer);
        const int before = mediaRequests();
        EXPECT_EQ(load(value), std::nullopt);
        // Qt sends once more by itself when a kept-alive connection closes before the answer.
        const int failed = mediaRequests();
        EXPECT_GE(failed, before + 1);
        EXPECT_FALSE(QFile::exists(fileOf(value)));
        EXPECT_FALSE(QFile::exists(fileOf(value) + s(".part")));
        // Quiet for the failure window, asked again after it.
        m_now += 119000;
        EXPECT_EQ(load(value), std::nullopt);
        EXPECT_EQ(mediaRequests(), failed);
        peer.route("GET", "/pos/api/media/" + value.toUtf8(), picture(pictureBytes("png")));
        // The wait is now 119000 + 1000 = 120000 ms since the failure. In the first case the
        // failure is at clock 1000, the load at 120000 stays quiet, and the one at 121000 asks
        // again.
        m_now += 1000;
        EXPECT_TRUE(load(value));
        EXPECT_EQ(mediaRequests(), failed + 1);
    }
}

TEST_F(ImageStoreTest, APutReplacesAFailureAndAnEarlierPicture)
{
    peer.route("GET", "/pos/api/media/s/p.webp", PeerAnswer::json(500, "{}"));
    const QString value = s("s/p.webp");
    EXPECT_EQ(load(value), std::nullopt);
    const QByteArray bytes = pictureBytes("webp", 900);
    // The clock has not moved, so the failure above is still remembered; the put has to clear it
    // for the next load to find the file.
    EXPECT_EQ(put(value, bytes), std::nullopt);
    const std::optional<QString> file = load(value);
    ASSERT_TRUE(file);
    EXPECT_EQ(readAll(*file), bytes);
    // Shorter than the first picture, so bytes left over from the old file would show in the
    // comparison.
    const QByteArray newer = pictureBytes("webp", 700);
    EXPECT_EQ(put(value, newer), std::nullopt);
    EXPECT_EQ(readAll(*load(value)), newer);
    // The one request is the failed download; both puts made the picture readable without asking
    // the server.
    EXPECT_EQ(mediaRequests(), 1);
    EXPECT_TRUE(put(s("  "), bytes).has_value());
}

TEST_F(ImageStoreTest, PruningDropsTheOldestFilesButNeverThoseInUse)
{
    QDir().mkpath(folder());
    QDir().mkpath(folder() + s("/sub"));
    const QDateTime base = QDateTime::fromSecsSinceEpoch(1700000000);
    // Ten files of 100 bytes, oldest first; the two oldest are in use.
    std::vector<QString> names;
    for (int i = 0; i < 10; ++i) {
        const QString value = QStringLiteral("s/p%1.png").arg(i);
        if (i < 2)
            inUse.insert(value);
        names.push_back(cacheFileName(value));
        QFile f(QDir(folder()).filePath(names.back()));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QByteArray(100, 'x'));
        // Data still in the buffer would be written on closing and give the file a new
        // modification time, spoiling the order set next.
        ASSERT_TRUE(f.flush());
        ASSERT_TRUE(f.setFileTime(base.addSecs(i * 60), QFileDevice::FileModificationTime));
    }
    writeFile(folder() + s("/sub/big.bin"), QByteArray(5000, 'y'));
    ProductImageStoreConfig limited = config();
    // Pruning starts above 900 bytes and stops at 650 or less. From 1000, removing p2, p3 and p4
    // leaves 700, which is still too much, so p5 goes as well and 600 remain.
    limited.limits = { .pruneAbove = 900, .pruneTo = 650 };
    m_store = std::make_shared<FileProductImageStore>(limited);
    // The value has no file and is never fetched; the load is there to make the new store prune,
    // which must be done before it answers.
    EXPECT_EQ(load(s("local/none.png")), std::nullopt);
    std::vector<bool> kept;
    for (const QString& name : names)
        kept.push_back(QFile::exists(QDir(folder()).filePath(name)));
    // 1000 bytes: the oldest unused files go until 600 remain; directories are not counted.
    EXPECT_EQ(kept, (std::vector<bool> { true, true, false, false, false, false, true, true, true, true }));
    EXPECT_TRUE(QFile::exists(folder() + s("/sub/big.bin")));

    // Only kept files left: the folder stays over the limit.
    inUse.clear();
    for (int i = 0; i < 10; ++i)
        inUse.insert(QStringLiteral("s/p%1.png").arg(i));
    limited.limits = { .pruneAbove = 100, .pruneTo = 50 };
    m_store = std::make_shared<FileProductImageStore>(limited);
    EXPECT_EQ(load(s("local/none.png")), std::nullopt);
    // The 600 bytes left are above the limit of 100, but each of the six files belongs to a value
    // in use, so none may go.
    EXPECT_EQ(listImageFolder(folder()).files.size(), 6U);
}

TEST(ImageStoreProviders, TheFolderAndTheValuesInUse)
{
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    const QByteArray before = qgetenv("XDG_DATA_HOME");
    // Has to be set before the folder provider is first read, so that the folder lies in the
    // temporary home and not in the user's own data.
    qputenv("XDG_DATA_HOME", home.path().toUtf8());
    state::ProviderContainer container;
    const QString folder = container.read(productImageFolderProvider);
    EXPECT_TRUE(folder.startsWith(home.path() + QLatin1Char('/')));
    EXPECT_TRUE(folder.endsWith(s("/product_images")));
    // Each picture through the current store's load.
    const QString value = QStringLiteral("local/cc.png");
    QDir().mkpath(folder);
    // Must be written before the picture is read: a local value is never fetched, so without the
    // file the load would end with nothing.
    writeFile(QDir(folder).filePath(cacheFileName(value)), pictureBytes("png"));
    ASSERT_TRUE(test::processEventsUntil([&] { return !container.read(productImageProvider(value)).isLoading(); }));
    EXPECT_EQ(container.read(productImageProvider(value)).value(), QDir(folder).filePath(cacheFileName(value)));
    qputenv("XDG_DATA_HOME", before);

    std::unique_ptr<AppDatabase> app = AppDatabase::open(home.filePath(s("case.sqlite")));
    Database& db = app->db();
    tarlex::testing::insertMinimal(
        db, s("stores"), { { s("id"), s("s1") }, { s("logo_path"), s("shops/s1/logo.png") } });
    // An empty logo path must not appear in the result.
    tarlex::testing::insertMinimal(db, s("stores"), { { s("id"), s("s2") }, { s("logo_path"), s("") } });
    tarlex::testing::insertMinimal(db, s("products"),
        { { s("id"), s("p1") }, { s("store_id"), s("s1") }, { s("image_path"), s("local/aa.png") } });
    tarlex::testing::insertMinimal(db, s("products"),
        { { s("id"), s("p2") }, { s("store_id"), s("s2") }, { s("image_path"), s("local/aa.png") },
            { s("deleted_at"), int64_t(5) } });
    tarlex::testing::insertMinimal(db, s("products"),
        { { s("id"), s("p3") }, { s("store_id"), s("s1") }, { s("image_path"), s("local/bb.jpg") },
            { s("deleted_at"), int64_t(5) } });
    tarlex::testing::insertMinimal(db, s("products"),
        { { s("id"), s("p4") }, { s("store_id"), s("s1") }, { s("image_path"), s("shops/s1/p4.png") } });
    // Deleted products still count, which is why bb.jpg is listed, and aa.png appears once
    // although two products share it. The server picture of p4 is left out, while the store logo
    // is included although it too is a server path.
    EXPECT_EQ(
        localImagePaths(*app), (std::set<QString> { s("local/aa.png"), s("local/bb.jpg"), s("shops/s1/logo.png") }));
}

} // namespace product_image_store_test
