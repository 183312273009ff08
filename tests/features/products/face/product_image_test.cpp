/*
 * Exercises the product picture widgets and the helpers behind them: plain rules for sizes,
 * letters and tints, then loading, decoding, fallbacks and the choice sheet. The fixture puts a
 * fake image store into a provider container and attaches that container to a window, and widgets
 * built in the window get their pictures through it. A stored picture goes from its path through
 * the store to a file in a temporary directory, then through the decoder to the widget, while
 * picked bytes skip the store. Answers arrive through the event loop, so tests pump events until a
 * condition holds before they check pixels, counters or results.
 */
#include "features/products/face/product_image.h"
#include "features/products/face/product_image_sheet.h"

#include "core/state/provider_container.h"
#include "data/images/product_image_providers.h"
#include "features/products/face/picture_decoder.h"
#include "features/products/face/product_picture_loader.h"
#include "l10n/app_locale.h"
#include "l10n/l10n.h"
#include "l10n/locale_rules.h"
#include "ui/container_scope.h"
#include "ui/controls/adaptive_sheet.h"
#include "ui/controls/catalog_icons.h"
#include "ui/motion.h"
#include "ui/tarlex_palette.h"
#include "ui/theme_scope.h"

#include "support/event_loop.h"
#include "support/screen_grab.h"

#include <QBuffer>
#include <QDir>
#include <QHBoxLayout>
#include <QImageReader>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPainter>
#include <QRawFont>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <map>
#include <memory>

namespace product_image_test {

using namespace tarlex;
using namespace tarlex::ui;

namespace {

// Reads the literal as UTF-8, so the escaped accent, emoji and Arabic bytes in the letter cases
// become whole characters.
QString s(const char* text)
{
    return QString::fromUtf8(text);
}

// A store whose answers the test sets: a file per value, or none; given later when `later`.
class FakeImageStore final : public ProductImageStore {
public:
    // The answer is fixed at the call: a change to `files` before a delayed `done` runs does not
    // alter it. A value that is not in the map and one mapped to nullopt both answer nullopt.
    void load(const QString& value, ProductImageLoaded done) override
    {
        // Counted on request, not on answer, so a test can show that the store was never asked.
        ++loads;
        const auto it = files.find(value);
        const std::optional<QString> file = it == files.end() ? std::nullopt : it->second;
        // The zero timer runs `done` from the event loop, after the caller has returned, which
        // leaves a moment where the placeholder can be observed. Both captures are copies because
        // the locals are gone by then.
        if (later)
            QTimer::singleShot(0, [done, file] { done(file); });
        else
            done(file);
    }
    void put(const QString&, const QByteArray&, ProductImagePutDone done) override { done(std::nullopt); }
    void close() override { }

    // Keys are matched exactly, with no trimming here, so a hit for a path given with spaces
    // around it shows that the caller trimmed it.
    std::map<QString, std::optional<QString>> files;
    bool later = true;
    int loads = 0;
};

// The left half is `start` and the right half `end`; with an odd width the right one takes the
// spare column, so 61 splits into 30 and 31. The same colour twice gives a plain picture.
QImage halves(QSize size, QColor start, QColor end)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(start);
    QPainter p(&image);
    p.fillRect(QRect(size.width() / 2, 0, size.width() - size.width() / 2, size.height()), end);
    return image;
}

// The format is named because a buffer has no file suffix to take it from. PNG is lossless, so
// tests may compare exact channel values such as 255.
QByteArray png(const QImage& image)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// Both languages carry the same name, so the expected letter does not change between the English
// and Arabic windows.
ProductListItem item(const QString& name, const std::optional<QString>& imagePath = std::nullopt)
{
    ProductListItem row;
    row.product.id = s("p1");
    row.product.nameI18n = { { s("en"), name }, { s("ar"), name } };
    row.product.imagePath = imagePath;
    return row;
}

CategoryRow category(const QString& color)
{
    CategoryRow row;
    row.id = s("c1");
    row.colorCode = color;
    return row;
}

class ProductPictures : public ::testing::Test {
protected:
    // The container gets the store under its interface type while `store` keeps the concrete one.
    // Both point to the same object, so files set and loads counted through `store` are those the
    // widgets meet.
    ProductPictures()
        : store(std::make_shared<FakeImageStore>())
        , container(std::vector<state::Override> {
              productImageStoreProvider.overrideWithValue(std::shared_ptr<ProductImageStore>(store)) })
    {
    }

    // A themed, localized window marked with the test's container.
    std::unique_ptr<QWidget> window(const char* tag, TarlexSurface surface = TarlexSurface::light)
    {
        // One locale drives the texts, the theme and the layout direction, so the three cannot
        // disagree. All of it is attached before the window is returned, so it is in place when a
        // test adds its widgets.
        const AppLocale locale = AppLocale::fromTag(QString::fromLatin1(tag));
        auto root = std::make_unique<QWidget>();
        new LocalizationScope(lookupAppLocalizations(locale), root.get());
        applyTheme(*root, TarlexTheme::forLocale(surface, locale));
        setReduceMotion(*root, true);
        // Set on the window alone: children inherit the direction unless they set their own.
        root->setLayoutDirection(isRtlLocale(locale) ? Qt::RightToLeft : Qt::LeftToRight);
        attachContainerScope(*root, container);
        root->resize(420, 320);
        return root;
    }

    // The stream is closed when `out` goes out of scope, so the bytes are written out before any
    // decoder opens the path. The file lasts as long as the fixture.
    QString file(const char* name, const QByteArray& bytes)
    {
        const QString path = m_dir.filePath(QString::fromLatin1(name));
        QFile out(path);
        EXPECT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(bytes);
        return path;
    }

    // Declared before `container`, whose initializer reads it; members are built in declaration
    // order.
    std::shared_ptr<FakeImageStore> store;
    state::ProviderContainer container;

private:
    QTemporaryDir m_dir;
};

TEST(ProductImageRules, CornerRadiusAndPlaceholderIconFollowTheSize)
{
    // An empty width or height falls back to `size`. With size 40 and width 120 the height stays
    // 40, so the smaller side is 40 and the radius 6; a height of 64 lifts the smaller side to 64
    // and the radius to 12. The cases 63 and 64 pin the step.
    struct Case {
        double size;
        std::optional<double> width;
        std::optional<double> height;
        std::optional<double> radius;
        double expected;
    } cases[] = {
        { 40, {}, {}, {}, 6 }, { 63, {}, {}, {}, 6 }, { 64, {}, {}, {}, 12 }, { 96, {}, {}, {}, 12 },
        { 40, 120, {}, {}, 6 }, // the smaller side decides
        { 40, 120, 64, {}, 12 }, { 40, {}, {}, 9, 9 }, // a given radius wins
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.size);
        ProductImageOptions options;
        options.size = c.size;
        options.width = c.width;
        options.height = c.height;
        options.radius = c.radius;
        QWidget root;
        ProductImage image(options, &root);
        EXPECT_EQ(image.radius(), c.expected);
        EXPECT_EQ(image.size(), QSize(int(c.width.value_or(c.size)), int(c.height.value_or(c.size))));
    }
    // The icon is 0.45 of the size, kept between 16 and 32.
    QWidget root;
    // 20 gives 9, raised to 16; 40 gives 18, kept; 200 gives 90, cut to 32.
    EXPECT_EQ(ImagePlaceholder(catalog_icons::picture.codePoint, 20, 6, &root).iconPixelSize(), 16);
    EXPECT_EQ(ImagePlaceholder(catalog_icons::picture.codePoint, 40, 6, &root).iconPixelSize(), 18);
    EXPECT_EQ(ImagePlaceholder(catalog_icons::picture.codePoint, 200, 12, &root).iconPixelSize(), 32);
    // Twice the box width in device pixels: 40 x 1 x 2 = 80 and 64 x 2 x 2 = 256. The fractional
    // box gives 33.3 x 1.5 x 2 = 99.9, which becomes 100.
    EXPECT_EQ(pictureDecodeWidth(QSizeF(40, 40), 1), 80);
    EXPECT_EQ(pictureDecodeWidth(QSizeF(64, 30), 2), 256);
    EXPECT_EQ(pictureDecodeWidth(QSizeF(33.3, 10), 1.5), 100);
}

// A grapheme can span several code points: the accent stays with its e and the skin tone with its
// thumb. Leading spaces are skipped, a name with nothing else gives a question mark, and Arabic,
// having no capitals, keeps its letter as it is.
TEST(ProductImageRules, TheLetterIsTheWholeFirstGraphemeInCapitals)
{
    struct Case {
        const char* name;
        const char* letter;
    } cases[] = {
        { "apple", "A" },
        { "  banana ", "B" },
        { "e\xCC\x81lan", "E\xCC\x81" }, // e with a combining acute accent
        { "\xF0\x9F\x91\x8D\xF0\x9F\x8F\xBD ok", "\xF0\x9F\x91\x8D\xF0\x9F\x8F\xBD" }, // thumbs up, skin tone
        { "\xD8\xAA\xD9\x81\xD8\xA7\xD8\xAD", "\xD8\xAA" }, // Arabic
        { "", "?" },
        { "   ", "?" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(productInitial(s(c.name)), s(c.letter));
    }
}

TEST(ProductImageRules, TheLetterTileTakesItsCategorysTint)
{
    const TarlexPalette light = TarlexTheme::forLocale(TarlexSurface::light, AppLocale::fromTag(u"en")).palette();
    const TarlexPalette dark = TarlexTheme::forLocale(TarlexSurface::dark, AppLocale::fromTag(u"en")).palette();
    const QColor onLight = letterTileColor(light, s("#EF4444"));
    // rgb() leaves the alpha out, so the hue is compared here and the strength of the tint on its
    // own below.
    EXPECT_EQ(onLight.rgb(), QColor(0xEF, 0x44, 0x44).rgb());
    EXPECT_NEAR(onLight.alphaF(), 0.20, 0.01);
    // Lower-case hex digits are read as well, and the dark surface takes a stronger tint than the
    // light one.
    EXPECT_NEAR(letterTileColor(dark, s("#ef4444")).alphaF(), 0.32, 0.01);
    EXPECT_EQ(letterTileColor(light, s("nonsense")).rgb(), QColor::fromRgba(0xFF64748B).rgb())
        << "a code that does not read tints in slate grey";
    EXPECT_EQ(letterTileColor(light, std::nullopt), light.muted) << "without a category: the muted surface";
}

TEST_F(ProductPictures, APictureIsDecodedAtTwiceItsBoxKeptAndDrawnWithoutThePlaceholder)
{
    // Twice as wide as high, so a decode that kept the width but not the proportions would show:
    // at a device ratio of 1 the 40 box asks for 80 x 40.
    store->files[s("local/a.png")] = file("a.png", png(halves(QSize(1000, 500), Qt::red, Qt::blue)));
    store->files[s("local/b.png")] = file("b.png", png(halves(QSize(60, 60), Qt::green, Qt::green)));
    auto root = window("en");
    ProductImageOptions options;
    options.path = s("  local/a.png ");
    options.size = 40;
    auto* image = new ProductImage(options, root.get());
    root->show();
    EXPECT_TRUE(image->placeholderShown()) << "the placeholder while the picture loads";
    // Fatal on failure, since the checks below read the size and pixels of a picture that has to
    // exist.
    ASSERT_TRUE(test::processEventsUntil([&] { return !image->shown().isNull(); }));
    const double ratio = image->devicePixelRatioF();
    EXPECT_EQ(image->shown().width(), pictureDecodeWidth(QSizeF(40, 40), ratio));
    EXPECT_EQ(image->shown().height(), image->shown().width() / 2) << "proportions kept";
    EXPECT_FALSE(image->placeholderShown());
    EXPECT_EQ(store->loads, 1) << "the trimmed value is loaded once";
    const std::shared_ptr<PictureDecoder> decoder = container.read(pictureDecoderProvider);
    EXPECT_EQ(decoder->decodesStarted(), 1);

    // Covering its box, the picture's middle is drawn: the red half meets the blue one there.
    const QImage drawn = image->grab().toImage();
    // At a device ratio of 1 the picture covers the 40 x 40 box as 80 x 40, with 20 columns cut
    // from each side. The colours then meet at column 20, so column 5 is red and column 35 blue.
    EXPECT_EQ(QColor(drawn.pixel(5, 20)).red(), 255);
    EXPECT_EQ(QColor(drawn.pixel(35, 20)).blue(), 255);

    // A second element of the same picture draws it from what is kept.
    auto* again = new ProductImage(options, root.get());
    // Checked with no events pumped in between: the kept picture is there as soon as the element
    // is built.
    EXPECT_FALSE(again->shown().isNull());
    EXPECT_EQ(decoder->decodesStarted(), 1);

    // A new value keeps the old picture until its own has decoded.
    options.path = s("local/b.png");
    image->setOptions(options);
    // Still red because no events have run since the options changed; a widget that cleared its
    // picture at once would fail here.
    EXPECT_EQ(QColor(image->shown().pixel(0, 0)).red(), 255);
    ASSERT_TRUE(test::processEventsUntil([&] { return QColor(image->shown().pixel(0, 0)).green() == 255; }));
    // 60 is below the 80 or more that the box asks for, so the picture keeps its own width.
    EXPECT_EQ(image->shown().width(), 60) << "a small picture is not blown up";
}

TEST_F(ProductPictures, PickedBytesWinOverThePath)
{
    // The stored file is red and the picked bytes green, so the colour tells which source was
    // drawn.
    store->files[s("local/a.png")] = file("a.png", png(halves(QSize(80, 80), Qt::red, Qt::red)));
    auto root = window("en");
    ProductImageOptions options;
    options.path = s("local/a.png");
    options.bytes = png(halves(QSize(300, 300), Qt::green, Qt::green));
    options.size = 64;
    auto* image = new ProductImage(options, root.get());
    // Decoded on a worker, not while the element is built.
    EXPECT_TRUE(image->shown().isNull());
    EXPECT_TRUE(image->placeholderShown());
    root->show();
    ASSERT_TRUE(test::processEventsUntil([&] { return !image->shown().isNull(); }));
    EXPECT_EQ(QColor(image->shown().pixel(3, 3)).green(), 255);
    EXPECT_EQ(image->shown().width(), pictureDecodeWidth(QSizeF(64, 64), image->devicePixelRatioF()));
    EXPECT_EQ(store->loads, 0) << "the path is not even asked for";
    EXPECT_FALSE(image->placeholderShown());

    // Newer bytes replace the picture once decoded; the older one stays meanwhile.
    options.bytes = png(halves(QSize(300, 300), Qt::blue, Qt::blue));
    image->setOptions(options);
    // Read before the event loop runs again, so the green picture must still be in place.
    EXPECT_EQ(QColor(image->shown().pixel(3, 3)).green(), 255);
    ASSERT_TRUE(test::processEventsUntil([&] { return QColor(image->shown().pixel(3, 3)).blue() == 255; }));
    EXPECT_EQ(store->loads, 0);
}

// Every failure shows the placeholder; only a picture that does not decode runs the failure
// action, once, after the frame that shows the placeholder.
TEST_F(ProductPictures, MissingAndBrokenPicturesShowThePlaceholder)
{
    // Present in the map but without a file, which the store answers as nullopt; the value is
    // asked for, yet there is nothing to decode.
    store->files[s("shops/s1/gone.png")] = std::nullopt; // a failed download
    // Begins with the PNG signature but carries no image data after it, so the failure comes from
    // decoding, not from a file that is absent.
    store->files[s("local/broken.png")] = file("broken.png", QByteArray("\x89PNG\r\n\x1a\n not really", 20));
    struct Case {
        const char* name;
        std::optional<QString> path;
        std::optional<QByteArray> bytes;
        int errors;
    } cases[] = {
        { "no value", std::nullopt, std::nullopt, 0 },
        { "blank value", s("   "), std::nullopt, 0 },
        { "failed download", s("shops/s1/gone.png"), std::nullopt, 0 },
        { "broken file", s("local/broken.png"), std::nullopt, 1 },
        { "broken bytes", std::nullopt, QByteArray("not a picture"), 1 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto root = window("en");
        int errors = 0;
        ProductImageOptions options;
        options.path = c.path;
        options.bytes = c.bytes;
        options.onError = [&errors] { ++errors; };
        auto* image = new ProductImage(options, root.get());
        root->show();
        // The result is ignored because cases without an expected error are meant to run out the
        // shorter limit, giving a wrong call time to appear. The others stop at the first call.
        test::processEventsUntil([&] { return errors > 0; }, c.errors ? 10000 : 200);
        // Lets a second report arrive, so the exact count below would catch it.
        test::drainEvents();
        EXPECT_TRUE(image->placeholderShown());
        EXPECT_TRUE(image->shown().isNull());
        EXPECT_EQ(errors, c.errors);
        // Setting the same options again must not run the failure action a second time.
        image->setOptions(options);
        test::drainEvents();
        EXPECT_EQ(errors, c.errors) << "reported once per picture";
    }
}

TEST_F(ProductPictures, ThumbnailsFallBackToTheLetterTileAndTheFormTileIsAButton)
{
    store->files[s("shops/s1/gone.png")] = std::nullopt;
    store->files[s("local/tea.png")] = file("tea.png", png(halves(QSize(200, 200), Qt::darkGreen, Qt::darkGreen)));
    for (const char* tag : { "en", "ar" }) {
        SCOPED_TRACE(tag);
        auto root = window(tag);
        auto* row = new QHBoxLayout(root.get());
        const AppLocalizations texts = lookupAppLocalizations(AppLocale::fromTag(QString::fromLatin1(tag)));

        // The thumbnails cover a product without a path, one whose download failed, one with
        // neither name nor category, and one whose picture loads.
        auto* plain = new ProductThumb(item(s("apple")), category(s("#10B981")), root.get());
        auto* gone = new ProductThumb(item(s("apple"), s("shops/s1/gone.png")), category(s("#10B981")), root.get());
        auto* none = new ProductThumb(item(QString()), std::nullopt, root.get());
        auto* tea = new ProductThumb(item(s("tea"), s("local/tea.png")), std::nullopt, root.get());
        int taps = 0;
        auto* tile = new ProductImageTile(
            s("local/tea.png"), std::nullopt, [&taps] { ++taps; }, root.get());
        auto* empty = new ProductImageTile(std::nullopt, std::nullopt, {}, root.get());
        for (QWidget* w : std::initializer_list<QWidget*> { plain, gone, none, tea, tile, empty })
            row->addWidget(w);
        root->show();
        // Only the two elements with a real picture are waited for; the drain below lets the
        // failed download settle too.
        ASSERT_TRUE(test::processEventsUntil(
            [&] { return !tea->image()->shown().isNull() && !tile->image()->shown().isNull(); }));
        test::drainEvents();

        EXPECT_EQ(plain->image(), nullptr) << "without a picture the letter tile is the thumbnail";
        ASSERT_NE(plain->letterTile(), nullptr);
        EXPECT_EQ(plain->letterTile()->objectName(), s("product-letter"));
        EXPECT_EQ(plain->letterTile()->letter(), s("A"));
        EXPECT_EQ(plain->letterTile()->fill(), letterTileColor(paletteOf(plain), s("#10B981")));
        ASSERT_NE(gone->image(), nullptr);
        ASSERT_NE(gone->letterTile(), nullptr);
        EXPECT_TRUE(gone->image()->placeholderShown());
        // The same object, not a look-alike: the thumbnail's letter tile serves as the image's
        // placeholder.
        EXPECT_EQ(gone->image()->placeholder(), gone->letterTile()) << "a failed download shows the letter tile";
        EXPECT_EQ(gone->letterTile()->letter(), s("A"));
        EXPECT_EQ(gone->letterTile()->fill(), plain->letterTile()->fill());
        EXPECT_EQ(none->letterTile()->letter(), s("?"));
        EXPECT_EQ(none->letterTile()->fill(), paletteOf(none).muted);
        EXPECT_FALSE(tea->image()->placeholderShown());
        // A thumbnail of 40 falls under the 64 step and gets radius 6, while the form tile of 64
        // reaches it and gets 12.
        EXPECT_EQ(tea->image()->radius(), 6);
        EXPECT_EQ(tea->size(), QSize(40, 40));

        EXPECT_EQ(tile->objectName(), s("image-tile"));
        EXPECT_EQ(tile->accessibleName(), texts.catalogFormImage());
        EXPECT_EQ(tile->size(), QSize(64, 64));
        EXPECT_EQ(tile->image()->radius(), 12);
        EXPECT_TRUE(empty->image()->placeholderShown());
        QTest::mouseClick(tile, Qt::LeftButton, {}, QPoint(30, 30));
        EXPECT_EQ(taps, 1);
        // This tile was given an empty handler. Calling an empty std::function throws, so the
        // click has to pass without calling it.
        QTest::mouseClick(empty, Qt::LeftButton);
        tarlex::testing::saveScreenGrab(*root, QStringLiteral("product_pictures_") + QString::fromLatin1(tag));
    }
}

TEST_F(ProductPictures, TheActionSheetOffersRemoveOnlyWithAPicture)
{
    for (const char* tag : { "en", "ar" }) {
        for (const bool hasPicture : { false, true }) {
            SCOPED_TRACE(std::string(tag) + (hasPicture ? " with a picture" : " without"));
            auto root = window(tag);
            root->resize(420, 640);
            root->show();
            // Holds one entry per callback, so a dismissal, which adds an entry without a value,
            // differs from a callback that never ran.
            std::vector<std::optional<ProductImageChoice>> results;
            AdaptiveSheet* sheet = showProductImageActions(
                root.get(), hasPicture, [&](std::optional<ProductImageChoice> choice) { results.push_back(choice); });
            ASSERT_NE(sheet, nullptr);
            test::drainEvents();
            auto* choose = sheet->findChild<ImageActionRow*>(s("image-choose"));
            auto* remove = sheet->findChild<ImageActionRow*>(s("image-remove"));
            ASSERT_NE(choose, nullptr);
            // findChild gives null when no such row exists, so this checks both that the row is
            // there with a picture and that it is absent without one.
            EXPECT_EQ(remove != nullptr, hasPicture);
            const AppLocalizations texts = lookupAppLocalizations(AppLocale::fromTag(QString::fromLatin1(tag)));
            EXPECT_EQ(choose->text(), texts.catalogImageChoose());
            EXPECT_GE(choose->height(), 48);
            EXPECT_EQ(choose->color(), paletteOf(choose).foreground);
            if (remove) {
                EXPECT_EQ(remove->text(), texts.catalogImageRemove());
                EXPECT_EQ(remove->color(), paletteOf(remove).danger);
                EXPECT_GT(remove->y(), choose->y());
                tarlex::testing::saveScreenGrab(
                    *root, QStringLiteral("product_image_actions_") + QString::fromLatin1(tag));
            }
            // Takes the row that sets the two cases apart: remove when there is a picture, choose
            // when there is none.
            QTest::mouseClick(hasPicture ? remove : choose, Qt::LeftButton);
            test::drainEvents();
            // Exactly one callback per sheet; the check is fatal because the entry is read next.
            ASSERT_EQ(results.size(), 1u);
            EXPECT_EQ(results[0], hasPicture ? ProductImageChoice::remove : ProductImageChoice::gallery);

            // A second sheet on the same window, closed without a choice, must report once more
            // and leave the first result alone.
            AdaptiveSheet* dismissed = showProductImageActions(
                root.get(), hasPicture, [&](std::optional<ProductImageChoice> choice) { results.push_back(choice); });
            test::drainEvents();
            dismissed->close();
            test::drainEvents();
            ASSERT_EQ(results.size(), 2u);
            EXPECT_EQ(results[1], std::nullopt) << "dismissed: no choice";
            // Carries out pending deleteLater calls now, while `results`, which the callbacks hold
            // by reference, still exists.
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
    }
}

TEST(ProductImageRules, TheCatalogGlyphsAreInTheIconFont)
{
    QFile map(QStringLiteral(":/fonts/lucide/codepoints.json"));
    ASSERT_TRUE(map.open(QIODevice::ReadOnly));
    // Text that does not parse gives an empty object, so every lookup below would then return -1
    // and fail.
    const QJsonObject codePoints = QJsonDocument::fromJson(map.readAll()).object();
    const QRawFont font(QStringLiteral(":/fonts/lucide/lucide.ttf"), 20);
    for (const TarlexIcon& icon : catalog_icons::all) {
        SCOPED_TRACE(icon.glyphName);
        // The default of -1 matches no code point, so a glyph name missing from the map fails
        // instead of passing as zero.
        EXPECT_EQ(codePoints.value(QString::fromLatin1(icon.glyphName)).toInt(-1), static_cast<int>(icon.codePoint));
        // Checked apart from the map, which could list a code point that the font itself does not
        // draw.
        EXPECT_TRUE(font.supportsCharacter(icon.codePoint));
    }
}

} // namespace

} // namespace product_image_test
