/*
 * Follows a store logo from the chosen file to the places that show it: the settings card, the
 * shell, the receipt preview and the printed receipt. The card tests click through a whole window
 * with a fake file dialog, offline or against a local test server. The action tests call the save
 * step directly and compare its outcome with the server's answer. The reader tests feed stored
 * paths and files to the loader and check which are refused. Throughout, a failed change must
 * leave the stored path as it was.
 */
#include "data/cloud/server_url.h"
#include "data/images/image_path.h"
#include "data/images/product_image_providers.h"
#include "data/repositories/device_identity.h"
#include "features/printer_settings/state/receipt_preview_model.h"
#include "features/settings/flow/store/store_logo_actions.h"
#include "features/settings/settings_window.h"
#include "features/settings/view/store/store_logo_card.h"
#include "features/settings/view/store/store_settings_frame.h"
#include "features/settings/view/store/store_settings_screen.h"
#include "platform/files/image_file_dialog.h"
#include "services/images/store_logo_provider.h"
#include "services/images/store_logo_reader.h"
#include "services/print_service/print_service_providers.h"
#include "support/fake_image_file_dialog.h"
#include "support/http_peer.h"
#include "support/loopback_cloud.h"
#include "ui/controls/app_button.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QNetworkAccessManager>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace tarlex::store_settings {
namespace store_logo_test {
namespace {

using settings_window::SettingsWindow;

// Encodes a plain one-colour picture in memory. The format is passed on its own, so a test can
// store bytes under a file name that promises another type.
QByteArray pictureBytes(const char* format, QSize size = QSize(120, 60), QColor colour = Qt::darkBlue)
{
    QImage image(size, QImage::Format_RGB32);
    // A new QImage has undefined pixels, so the fill is needed for the same picture on every run.
    image.fill(colour);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return bytes;
}

// Hands the path back so that the call can be used inside an expression. The file is closed when
// the function returns, so all the bytes are on disk before anyone reads them.
QString writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    return path;
}

std::optional<QString> storedLogo(SettingsWindow& w)
{
    return w.store().logoPath;
}

// Counts the whole outbox. Tests take the number before a change and compare it afterwards, since
// the seeded store may already have rows waiting.
int64_t outboxRows(SettingsWindow& w)
{
    return std::get<int64_t>(w.app().db().select(QStringLiteral("SELECT COUNT(*) FROM outbox")).at(0).values().at(0));
}

// A settings window whose picture folder, file dialog and server are replaced by test ones. The
// file dialog is shared with the window, so a test can decide what the next click will choose.
struct LogoWindow {
    LogoWindow(const char* mode, const char* locale, QUrl server = QUrl(QStringLiteral("http://127.0.0.1:9")))
        : dialog(std::make_shared<test::FakeImageFileDialog>())
        , w("OWNER", locale, mode, {},
              { productImageFolderProvider.overrideWithValue(files.filePath(QStringLiteral("product_images"))),
                  imageFileDialogProvider.overrideWithValue(std::shared_ptr<ImageFileDialog>(dialog)),
                  serverBaseUrlProvider.overrideWithValue(server) })
    {
        QDir().mkpath(folder());
        // In cloud mode an upload needs the device's secret; without one the change fails before
        // any request is sent.
        w.container->read(kvRepositoryProvider)->identity().deviceSecret().set(QStringLiteral("device-secret"));
    }
    QString folder() const { return files.filePath(QStringLiteral("product_images")); }
    // Chooses the file through the card and waits for the notice.
    QString choose(const QString& file)
    {
        dialog->chosen = file;
        // Both the notice and the path are remembered because either may be the only sign of
        // success. Replacing a logo shows Logo saved. twice in a row, so the second time only the
        // path changes. A refusal changes only the notice.
        const QString before = w.notice();
        const std::optional<QString> path = storedLogo(w);
        QWidget* button = w.find<QWidget>(QStringLiteral("store-logo-choose"));
        EXPECT_NE(button, nullptr);
        if (!button)
            return {};
        QTest::mouseClick(button, Qt::LeftButton);
        test::processEventsUntil(
            [&] { return (!w.notice().isEmpty() && w.notice() != before) || storedLogo(w) != path; }, 5000);
        w.settle();
        return w.notice();
    }
    // Waits for the preview to load its picture, then reads the label once more for the result.
    // The label is looked up in each round, as the card may replace it when the stored logo
    // changes.
    bool previewShowsLogo()
    {
        test::processEventsUntil(
            [&] {
                w.settle();
                auto* preview = w.find<QLabel>(QStringLiteral("store-logo-preview"));
                return preview && preview->property("showsLogo").toBool();
            },
            5000);
        auto* preview = w.find<QLabel>(QStringLiteral("store-logo-preview"));
        return preview && preview->property("showsLogo").toBool();
    }

    // The order of these members matters. They are built from top to bottom, and the window's
    // overrides use the folder and the dialog. They are destroyed in reverse, so the window is
    // gone before the temporary folder is deleted.
    QTemporaryDir files;
    std::shared_ptr<test::FakeImageFileDialog> dialog;
    SettingsWindow w;
};

TEST(StoreLogoCard, ChosenReplacedAndRemovedOnThisDevice)
{
    LogoWindow f("offline", "en");
    f.w.show(makeStoreSettingsScreen(*f.w.container, nullptr, &f.w.window));
    auto* choose = f.w.find<ui::AppButton>(QStringLiteral("store-logo-choose"));
    ASSERT_NE(choose, nullptr);
    EXPECT_EQ(choose->options().label, u"Choose logo");
    EXPECT_EQ(f.w.find<QWidget>(QStringLiteral("store-logo-remove")), nullptr);
    // These two values are the baseline for the claim that the logo stays on this device: the
    // store's timestamp and the number of outbox rows must be the same after saving.
    const QDateTime stamped = f.w.store().updatedAt;
    const int64_t outbox = outboxRows(f.w);

    // A file that only has a picture's name is refused; nothing is recorded.
    const QString fake = writeFile(f.files.filePath(QStringLiteral("fake.png")), pictureBytes("gif"));
    EXPECT_EQ(f.choose(fake), u"Only JPG, PNG or WebP.");
    EXPECT_EQ(storedLogo(f.w), std::nullopt);

    const QString png = writeFile(f.files.filePath(QStringLiteral("logo.png")), pictureBytes("png"));
    EXPECT_EQ(f.choose(png), u"Logo saved.");
    // Offline, the stored path is local/, then 32 hex digits and the file's type. It is not the
    // chosen file's own name, so two files called logo.png do not collide.
    const std::optional<QString> first = storedLogo(f.w);
    ASSERT_TRUE(first);
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^local/[0-9a-f]{32}\\.png$")).match(*first).hasMatch())
        << first->toStdString();
    // The stored path is not a path on disk. cacheFileName turns it into the name of the copy
    // inside the picture folder.
    EXPECT_TRUE(QFileInfo(QDir(f.folder()).filePath(cacheFileName(*first))).isFile());
    EXPECT_TRUE(f.previewShowsLogo());
    EXPECT_EQ(f.w.find<ui::AppButton>(QStringLiteral("store-logo-choose"))->options().label, u"Replace logo");
    EXPECT_NE(f.w.find<QWidget>(QStringLiteral("store-logo-remove")), nullptr);
    // The logo changes nothing that syncs.
    EXPECT_EQ(f.w.store().updatedAt, stamped);
    EXPECT_EQ(outboxRows(f.w), outbox);

    // The shell, the receipt preview and the printed receipt all read the new logo.
    EXPECT_TRUE(test::processEventsUntil([&] {
        return f.w.container->read(printer_settings::previewLogoProvider(printing::PaperSize::roll80)) != nullptr;
    }));
    EXPECT_TRUE(f.w.container->read(storeLogoImageProvider).has_value());
    // imageFolderLogo gives back a function, which is called here with the stored path as printing
    // would. The size is still that of the picture made above, 120 by 60.
    const std::optional<QImage> printed = imageFolderLogo(f.w.container->read(printImageFolderProvider))(*first);
    ASSERT_TRUE(printed);
    EXPECT_EQ(printed->size(), QSize(120, 60));
    f.w.grab(QStringLiteral("store_logo_card_en"));

    const QString jpeg = writeFile(f.files.filePath(QStringLiteral("logo.jpg")), pictureBytes("jpg"));
    EXPECT_EQ(f.choose(jpeg), u"Logo saved.");
    // A replacement gets a new path instead of overwriting the old one, so anything that remembers
    // a logo by its path notices the change.
    const std::optional<QString> second = storedLogo(f.w);
    ASSERT_TRUE(second);
    EXPECT_NE(*second, *first);
    EXPECT_TRUE(second->endsWith(QStringLiteral(".jpg")));

    QTest::mouseClick(f.w.find<QWidget>(QStringLiteral("store-logo-remove")), Qt::LeftButton);
    test::processEventsUntil([&] { return f.w.notice() == u"Logo removed."; });
    f.w.settle();
    EXPECT_EQ(f.w.notice(), u"Logo removed.");
    EXPECT_EQ(storedLogo(f.w), std::nullopt);
    EXPECT_EQ(f.w.find<ui::AppButton>(QStringLiteral("store-logo-choose"))->options().label, u"Choose logo");
    EXPECT_EQ(f.w.find<QWidget>(QStringLiteral("store-logo-remove")), nullptr);
    EXPECT_EQ(outboxRows(f.w), outbox);
}

TEST(StoreLogoCard, CloudLogoIsUploadedAndShownInArabic)
{
    // Declared before the window, so the server outlives everything that may still be talking to
    // it.
    test::LoopbackCloud cloud;
    LogoWindow f("cloud", "ar", cloud.url());
    f.w.show(makeStoreSettingsScreen(*f.w.container, nullptr, &f.w.window));
    const QString png = writeFile(f.files.filePath(QStringLiteral("logo.png")), pictureBytes("png"));
    f.choose(png);
    const std::optional<QString> path = storedLogo(f.w);
    ASSERT_TRUE(path);
    EXPECT_TRUE(path->startsWith(QStringLiteral("shops/s1/logo-"))) << path->toStdString();
    // The path in the store is the one the server gave out, and the server holds a picture under
    // it. One request was enough for the upload.
    EXPECT_TRUE(cloud.media(*path).has_value());
    EXPECT_EQ(cloud.requestsTo("/api/v1/store/logo"), 1);
    EXPECT_TRUE(f.previewShowsLogo());
    f.w.grab(QStringLiteral("store_logo_card_ar"));
}

// Through the card in cloud mode: each answer of the service is the notice the owner reads,
// only a success records a path, and a server that is gone means no internet.
TEST(StoreLogoCard, CloudAnswersAreTheCardsNotices)
{
    // Held by pointer so that the server can be shut down in the middle of the test while the
    // window stays open.
    auto peer = std::make_unique<test::HttpPeer>();
    LogoWindow f("cloud", "en", peer->url());
    f.w.show(makeStoreSettingsScreen(*f.w.container, nullptr, &f.w.window));
    const QString png = writeFile(f.files.filePath(QStringLiteral("logo.png")), pictureBytes("png"));
    struct Case {
        const char* name;
        int status;
        const char* body;
        const char16_t* notice;
    };
    // Two of the answers share status 400 and the error validation; only the reason tells too
    // large from wrong type. The 404 has no error text at all and is read as a server without logo
    // support.
    const Case refusals[] = {
        { "forbidden", 403, R"({"ok":false,"error":"forbidden"})", u"Only the owner can change the logo." },
        { "too big", 400, R"({"ok":false,"error":"validation","reason":"too_large"})",
            u"The picture is too large. 4 MB at most." },
        { "wrong type", 400, R"({"ok":false,"error":"validation","reason":"wrong_type"})", u"Only JPG, PNG or WebP." },
        { "older server", 404, R"({"ok":false})",
            u"The server is older than this version and does not support logos yet. Update the server first." },
    };
    for (const Case& c : refusals) {
        SCOPED_TRACE(c.name);
        // The answer must be in place before the click, since the upload starts with it. The same
        // file is chosen each time, so only the answer can change the notice.
        peer->answer(test::PeerAnswer::json(c.status, c.body));
        EXPECT_EQ(f.choose(png), QString::fromUtf16(c.notice));
        EXPECT_EQ(storedLogo(f.w), std::nullopt);
    }
    peer->answer(test::PeerAnswer::json(200, R"({"ok":true,"logoPath":"shops/s1/logo-7.png"})"));
    EXPECT_EQ(f.choose(png), u"Logo saved.");
    EXPECT_EQ(storedLogo(f.w), std::optional<QString>(QStringLiteral("shops/s1/logo-7.png")));
    // No picture was ever given to this server, so the preview must come from the copy kept on the
    // device.
    EXPECT_TRUE(f.previewShowsLogo());
    // Four refusals and one success make five. Each choice led to exactly one request, with no
    // silent retry.
    EXPECT_EQ(peer->requestsTo("/api/v1/store/logo").size(), 5u);

    // A removal needs no path in the answer; ok alone clears the stored logo.
    peer->answer(test::PeerAnswer::json(200, R"({"ok":true})"));
    QTest::mouseClick(f.w.find<QWidget>(QStringLiteral("store-logo-remove")), Qt::LeftButton);
    test::processEventsUntil([&] { return f.w.notice() == u"Logo removed."; }, 5000);
    f.w.settle();
    EXPECT_EQ(storedLogo(f.w), std::nullopt);
    EXPECT_EQ(peer->requestsTo("/api/v1/store/logo").back().method, "DELETE");

    peer->answer(test::PeerAnswer::json(200, R"({"ok":true,"logoPath":"shops/s1/logo-8.png"})"));
    EXPECT_EQ(f.choose(png), u"Logo saved.");
    // From here on nobody listens at the server's address. Both the replacement and the removal
    // must fail and leave logo-8 in place.
    peer.reset();
    EXPECT_EQ(f.choose(png), u"Changing the logo needs internet.");
    EXPECT_EQ(storedLogo(f.w), std::optional<QString>(QStringLiteral("shops/s1/logo-8.png")));
    QTest::mouseClick(f.w.find<QWidget>(QStringLiteral("store-logo-remove")), Qt::LeftButton);
    // A failed removal may repeat the notice already on screen, so waiting for a new text could
    // wait in vain. The test watches for the button to stop being busy instead.
    EXPECT_TRUE(test::processEventsUntil(
        [&] {
            f.w.settle();
            auto* choose = f.w.find<ui::AppButton>(QStringLiteral("store-logo-choose"));
            return choose && !choose->busy();
        },
        5000));
    EXPECT_EQ(storedLogo(f.w), std::optional<QString>(QStringLiteral("shops/s1/logo-8.png")));
}

// Each answer of the service becomes its outcome, and only a success records a path.
TEST(StoreLogoActions, CloudAnswersMapToOutcomes)
{
    SettingsWindow w("OWNER", "en", "cloud");
    const PickedProductImage png { pictureBytes("png"), QStringLiteral("png") };
    // Runs one change from start to end with fresh actions and an uploader of its own, so no case
    // inherits state from the one before. It waits for the callback because the answer arrives
    // through the event loop and the callback writes to a local variable here. If no answer comes,
    // the EXPECT fails and the result counts as failed.
    const auto run
        = [&](const QUrl& server, const std::optional<QString>& actor, const StoreLogoEdit& edit, bool secret = true) {
              StoreLogoActionsParts parts;
              parts.database = w.container->read(appDatabaseProvider);
              parts.cloudMode = true;
              // The uploader asks for the secret through this function. Returning nothing stands
              // for a device that is not registered.
              parts.uploader = std::make_shared<ProductImageUploader>(
                  server, std::make_shared<QNetworkAccessManager>(), [secret]() -> std::optional<QString> {
                      return secret ? std::optional<QString>(QStringLiteral("s")) : std::nullopt;
                  });
              StoreLogoActions actions(parts);
              std::optional<StoreLogoOutcome> outcome;
              actions.apply(actor, edit, [&](StoreLogoOutcome o) { outcome = o; });
              EXPECT_TRUE(test::processEventsUntil([&] { return outcome.has_value(); }, 10000));
              return outcome.value_or(StoreLogoOutcome::failed);
          };
    const QString member = QStringLiteral("m-owner");
    // An earlier logo makes failures visible: after each refused change this exact path must still
    // be stored.
    StoreLogoActions::setPath(w.app(), QStringLiteral("shops/s1/logo-old.png"));

    struct Case {
        const char* name;
        int status;
        const char* body;
        StoreLogoOutcome outcome;
    };
    // The last three cases answer 200 and still fail. A missing path, one that climbs out with ../
    // and one that starts at the root must not be recorded, even when the server says ok.
    for (const Case& c : {
             Case { "forbidden", 403, R"({"ok":false,"error":"forbidden"})", StoreLogoOutcome::forbidden },
             Case { "too big", 400, R"({"ok":false,"error":"validation","reason":"too_large"})",
                 StoreLogoOutcome::tooBig },
             Case { "wrong type", 400, R"({"ok":false,"error":"validation","reason":"wrong_type"})",
                 StoreLogoOutcome::wrongType },
             Case { "older server", 404, R"({"ok":false})", StoreLogoOutcome::needsUpdate },
             Case { "no path", 200, R"({"ok":true})", StoreLogoOutcome::failed },
             Case { "path out of the media folder", 200, R"({"ok":true,"logoPath":"../../outside.png"})",
                 StoreLogoOutcome::failed },
             Case { "absolute path", 200, R"({"ok":true,"logoPath":"/etc/logo.png"})", StoreLogoOutcome::failed },
         }) {
        SCOPED_TRACE(c.name);
        test::HttpPeer peer;
        peer.answer(test::PeerAnswer::json(c.status, c.body));
        EXPECT_EQ(run(peer.url(), member, { png }), c.outcome);
        EXPECT_EQ(w.store().logoPath, std::optional<QString>(QStringLiteral("shops/s1/logo-old.png")));
    }
    // A server that is down, a member missing and a device not registered.
    QUrl down;
    {
        // The server lives only inside this block. Its address is kept, so the next upload goes to
        // a port where nothing answers any more.
        test::HttpPeer gone;
        down = gone.url();
    }
    EXPECT_EQ(run(down, member, { png }), StoreLogoOutcome::needsInternet);
    test::LoopbackCloud cloud;
    EXPECT_EQ(run(cloud.url(), std::nullopt, { png }), StoreLogoOutcome::forbidden);
    EXPECT_EQ(run(cloud.url(), member, { png }, false), StoreLogoOutcome::failed);
    // The missing member and the missing secret were both turned down on the device: the server
    // saw no request at all.
    EXPECT_EQ(cloud.requestsTo("/api/v1/store/logo"), 0);
    EXPECT_EQ(w.store().logoPath, std::optional<QString>(QStringLiteral("shops/s1/logo-old.png")));

    EXPECT_EQ(run(cloud.url(), member, { png }), StoreLogoOutcome::saved);
    EXPECT_TRUE(w.store().logoPath->startsWith(QStringLiteral("shops/s1/logo-")));
    // An edit without a picture means removal. The braces are empty here, while the uploads pass a
    // picture in them.
    EXPECT_EQ(run(cloud.url(), member, {}), StoreLogoOutcome::removed);
    EXPECT_EQ(w.store().logoPath, std::nullopt);
    // Bytes that are no picture of their type never leave the device.
    EXPECT_EQ(run(cloud.url(), member, { PickedProductImage { QByteArray(64, 'x'), QStringLiteral("png") } }),
        StoreLogoOutcome::wrongType);
    // One upload and one removal make two. The 64 bytes that are no PNG were refused before they
    // could add a third.
    EXPECT_EQ(cloud.requestsTo("/api/v1/store/logo"), 2);
}

// Each stored value is tried against both the path check and the full read, with files inside and
// outside the picture folder.
TEST(StoreLogoReader, ReadsOnlyPicturesInsideTheFolder)
{
    QTemporaryDir root;
    const QString folder = root.filePath(QStringLiteral("product_images"));
    ASSERT_TRUE(QDir().mkpath(folder + QStringLiteral("/logos")));
    const QString local = QStringLiteral("local/0123456789abcdef0123456789abcdef.png");
    writeFile(QDir(folder).filePath(cacheFileName(local)), pictureBytes("png"));
    writeFile(folder + QStringLiteral("/logos/old.png"), pictureBytes("png"));
    const QString gif = QStringLiteral("local/ffffffffffffffffffffffffffffffff.png");
    writeFile(QDir(folder).filePath(cacheFileName(gif)), pictureBytes("gif"));
    const QString huge = QStringLiteral("shops/s1/huge.png");
    // The picture at the front is sound; the 9 MiB of zeros behind it make the file too big, so
    // the size alone decides.
    writeFile(QDir(folder).filePath(cacheFileName(huge)), pictureBytes("png") + QByteArray(9 * 1024 * 1024, '\0'));
    writeFile(root.filePath(QStringLiteral("outside.png")), pictureBytes("png"));
    // The link's name lies inside the folder, but its target does not. It must be refused, so
    // comparing the text of the path is not enough.
    QFile::link(root.filePath(QStringLiteral("outside.png")), folder + QStringLiteral("/link.png"));

    // Spaces around a value are ignored, but a value of spaces only is no logo. logos//old.png is
    // refused even though the file system would find the same file as logos/old.png, so only the
    // plain form of a path counts.
    const std::pair<QString, bool> cases[] = {
        { local, true },
        { QStringLiteral("  ") + local + QStringLiteral(" "), true },
        { QStringLiteral("logos/old.png"), true },
        { gif, false },
        { huge, false },
        { QStringLiteral("link.png"), false },
        { QStringLiteral("../outside.png"), false },
        { root.filePath(QStringLiteral("outside.png")), false },
        { QStringLiteral("logos//old.png"), false },
        { QStringLiteral("   "), false },
    };
    for (const auto& [value, readable] : cases) {
        SCOPED_TRACE(value.toStdString());
        // Both functions must agree on each value: the first decides whether there is a file to
        // use, the second also loads it.
        EXPECT_EQ(storeLogoFileIn(folder, value).has_value(), readable);
        EXPECT_EQ(readStoreLogo(folder, value).has_value(), readable);
    }
}

TEST(StoreLogoReader, ASlowOrHugeLogoCountsAsAbsentAndHoldsNobody)
{
    QTemporaryDir root;
    const QString folder = root.filePath(QStringLiteral("product_images"));
    ASSERT_TRUE(QDir().mkpath(folder));
    // A picture that claims far more pixels than the allocation cap lets the decoder take.
    const QString big = writeFile(root.filePath(QStringLiteral("big.png")), pictureBytes("png", QSize(12000, 12000)));
    // At four bytes a pixel, 12000 by 12000 comes to 576,000,000 bytes once decoded. The file
    // itself is far smaller, because one flat colour compresses well, so its size on disk gives no
    // hint.
    EXPECT_FALSE(decodeStoreLogo(big).has_value());

    // The decode can run on after its caller has given up. The flags are therefore shared pointers
    // copied into the function, which keeps them alive for as long as a decode needs them.
    auto finished = std::make_shared<std::atomic<bool>>(false);
    auto started = std::make_shared<std::atomic<int>>(0);
    auto ended = std::make_shared<std::atomic<int>>(0);
    // The limit is 200 milliseconds and the decode sleeps for two seconds, so the caller has to
    // give up long before the picture is ready.
    StoreLogoLimits slow;
    slow.timeLimit = std::chrono::milliseconds(200);
    slow.decode = [finished, started, ended](const QString& file, int) {
        ++*started;
        std::this_thread::sleep_for(std::chrono::seconds(2));
        finished->store(true);
        // The file is opened only after the sleep, when the caller has already moved on. This is
        // why the test must not delete its folder before ended has caught up with started.
        QImage image(file);
        ++*ended;
        return image;
    };
    const QString small = writeFile(root.filePath(QStringLiteral("small.png")), pictureBytes("png"));
    EXPECT_FALSE(decodeStoreLogo(small, slow).has_value());
    // The flag is set when the sleep ends. Finding it still false shows that the call returned at
    // its limit and did not wait for the decode.
    EXPECT_FALSE(finished->load()) << "the caller went on before the decode ended";

    // Through the providers: the store row names the logo, the shell asks and gets none at
    // once, and the slow decode ends as no logo.
    const QString value = QStringLiteral("local/00000000000000000000000000000000.png");
    writeFile(QDir(folder).filePath(cacheFileName(value)), pictureBytes("png"));
    finished->store(false);
    // The same slow limits now go in through the providers, so the window's own loading is what
    // gets tested.
    SettingsWindow w("OWNER", "en", "offline", {},
        { productImageFolderProvider.overrideWithValue(folder), storeLogoLimitsProvider.overrideWithValue(slow) });
    StoreLogoActions::setPath(w.app(), value);
    w.settle();
    // The callback has nothing to do. The subscription is held so that the provider stays in use
    // while its result is awaited below.
    auto subscription = w.container->listen(storeLogoPictureProvider,
        [](const state::AsyncValue<std::optional<StoreLogoPicture>>*,
            const state::AsyncValue<std::optional<StoreLogoPicture>>&) {});
    // The plain image is asked for straight away and is empty, so drawing the shell does not wait
    // for the decode.
    EXPECT_FALSE(w.container->read(storeLogoImageProvider).has_value());
    // The provider must reach a value, and that value must be empty. Running out of time thus
    // counts as no logo and not as an error or endless loading.
    ASSERT_TRUE(test::processEventsUntil([&] { return w.container->read(storeLogoPictureProvider).hasValue(); }));
    EXPECT_FALSE(w.container->read(storeLogoPictureProvider).value().has_value());
    EXPECT_FALSE(finished->load());
    EXPECT_FALSE(w.container->read(storeLogoFileProvider).has_value());
    // The two slow decodes left behind (the call's and the shell's) end before the files they
    // read go.
    EXPECT_TRUE(
        test::processEventsUntil([&] { return started->load() >= 2 && ended->load() == started->load(); }, 60000))
        << "a decode never ended";
}

} // namespace
} // namespace store_logo_test
} // namespace tarlex::store_settings
