/*
 * Checks how a chosen product image is prepared and handed back: accepted bytes that are small
 * enough come back unchanged, larger ones are shrunk and encoded as PNG, and the rest ends in a
 * ProductImagePickException. The first three tests call prepareProductImage and downscaleToPng on
 * bytes in memory. The last one goes through SystemProductImagePicker by way of pickWith, with a
 * fake dialog and real files in a temporary folder.
 */
#include "services/images/product_image_picker.h"

#include "data/images/image_path.h"
#include "support/event_loop.h"
#include "support/fake_image_file_dialog.h"

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QtEndian>

#include <gtest/gtest.h>

namespace product_image_picker_test {

using namespace tarlex;

namespace {

QString s(const char* text)
{
    return QString::fromUtf8(text);
}

// A picture of noise, which no codec can make much smaller.
QByteArray noisyPicture(int width, int height, const char* format, int quality = -1)
{
    QImage image(width, height, QImage::Format_RGB32);
    // The fixed seed gives the same pixels on each run, so the encoded sizes that the tests
    // compare with the byte limit do not vary.
    QRandomGenerator random(7);
    for (int y = 0; y < height; ++y) {
        // Format_RGB32 keeps one 32-bit value per pixel with its top byte set to 0xff, so random
        // bits go into the lower 24 only.
        auto* line = reinterpret_cast<quint32*>(image.scanLine(y));
        for (int x = 0; x < width; ++x)
            line[x] = 0xff000000U | (random.generate() & 0xffffffU);
    }
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    EXPECT_TRUE(image.save(&buffer, format, quality));
    return buffer.data();
}

// Asks the reader for the dimensions instead of decoding the picture. The buffer is a named local
// because QImageReader keeps a pointer to it.
QSize sizeOf(const QByteArray& bytes)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    return QImageReader(&buffer).size();
}

// Computes the checksum PNG uses for its chunks, bit by bit. The term 0U - (crc & 1U) is all ones
// when the lowest bit is set and zero otherwise, so the polynomial is mixed in only for a set bit.
quint32 crc32Of(const QByteArray& bytes)
{
    quint32 crc = 0xffffffffU;
    for (const char c : bytes) {
        crc ^= static_cast<unsigned char>(c);
        for (int k = 0; k < 8; ++k)
            crc = (crc >> 1) ^ (0xedb88320U & (0U - (crc & 1U)));
    }
    return ~crc;
}

// A PNG whose header claims 40000 × 40000 pixels, followed by 5 MiB of nothing useful.
QByteArray claimsToBeHuge()
{
    // A PNG checksum covers the chunk's type and data but not its length, so these two are built
    // apart and the length is put in front later.
    QByteArray chunk = QByteArrayLiteral("IHDR");
    chunk += QByteArray::fromHex("00009c4000009c400806000000");
    QByteArray png = QByteArray::fromHex("89504e470d0a1a0a") + QByteArray::fromHex("0000000d") + chunk;
    // PNG stores numbers with the highest byte first. The checksum has to match, or a decoder
    // could reject the header as damaged before it looks at the claimed size.
    const quint32 crc = qToBigEndian(crc32Of(chunk));
    png += QByteArray(reinterpret_cast<const char*>(&crc), 4);
    return png + QByteArray(5 * 1024 * 1024, '\x01');
}

// Runs one pick to its end and returns the answer. The picker gets a copy of dialogState, so the
// chosen file does not stick to the caller's dialog. The callback writes to locals by reference,
// which is why the function waits for it here.
ProductImagePick pickWith(test::FakeImageFileDialog& dialogState, const std::optional<QString>& file)
{
    auto dialog = std::make_shared<test::FakeImageFileDialog>(dialogState);
    dialog->chosen = file;
    SystemProductImagePicker picker(dialog);
    bool done = false;
    ProductImagePick result;
    picker.pick(nullptr, ProductImageSource::gallery, [&](const ProductImagePick& pick) {
        result = pick;
        done = true;
    });
    EXPECT_TRUE(test::processEventsUntil([&] { return done; }, 30000));
    // The offered file types were recorded on the copy and would be lost to the caller without
    // this.
    dialogState.offered = dialog->offered;
    return result;
}

} // namespace

TEST(ProductImagePrepare, TheWebpReaderIsInstalled)
{
    // Comes first because the test also needs the plugin to write its own WebP picture; without it
    // the later checks would fail for a less obvious reason.
    ASSERT_TRUE(QImageReader::supportedImageFormats().contains("webp"))
        << "Qt has no WebP image plugin: install the package qt6-image-formats-plugins (packages.txt)";
    const QByteArray webp = noisyPicture(120, 80, "webp", 80);
    EXPECT_EQ(imageExtensionOf(webp), s("webp"));
    const PreparedProductImage kept = prepareProductImage(webp);
    ASSERT_TRUE(std::holds_alternative<PickedProductImage>(kept));
    EXPECT_EQ(std::get<PickedProductImage>(kept), (PickedProductImage { webp, s("webp") }));
    // The longer side is brought to 60 and the other follows: 120 × 80 is halved to 60 × 40.
    const std::optional<QByteArray> png = downscaleToPng(webp, 60);
    ASSERT_TRUE(png);
    EXPECT_EQ(imageExtensionOf(*png), s("png"));
    EXPECT_EQ(sizeOf(*png), QSize(60, 40));
}

TEST(ProductImagePrepare, SmallPicturesStayAsTheyAreAndLargeOnesShrinkToPng)
{
    const QByteArray jpeg = noisyPicture(300, 200, "jpg", 95);
    EXPECT_EQ(std::get<PickedProductImage>(prepareProductImage(jpeg)), (PickedProductImage { jpeg, s("jpg") }));

    // About 9 MiB of noise: at 1600 × 1200 still too large, kept at 1200 × 900.
    const QByteArray large = noisyPicture(2000, 1500, "png");
    // Makes sure the noise really exceeds the limit; otherwise the picture would be kept as it is
    // and no shrinking would be tested.
    ASSERT_GT(large.size(), kProductImageByteLimit);
    const PreparedProductImage shrunk = prepareProductImage(large);
    ASSERT_TRUE(std::holds_alternative<PickedProductImage>(shrunk));
    const PickedProductImage& picked = std::get<PickedProductImage>(shrunk);
    EXPECT_EQ(picked.extension, s("png"));
    EXPECT_LE(picked.bytes.size(), kProductImageByteLimit);
    EXPECT_EQ(sizeOf(picked.bytes), QSize(1200, 900));

    // Never enlarged; halves round away from zero.
    EXPECT_EQ(sizeOf(*downscaleToPng(jpeg, 1600)), QSize(300, 200));
    // The factor is 0.675, so the height becomes 337.5 and is rounded to 338.
    EXPECT_EQ(sizeOf(*downscaleToPng(noisyPicture(1000, 500, "png"), 675)), QSize(675, 338));
}

TEST(ProductImagePrepare, WhatIsNoPictureOrCannotShrinkIsRefused)
{
    struct Case {
        const char* name;
        QByteArray bytes;
        ProductImagePickError error;
    };
    // The type is judged by the leading bytes, not by a name. Four bytes of the PNG signature are
    // not enough, while the full signature passes as PNG even with junk behind it; that case fails
    // only at shrinking and so counts as tooBig.
    const Case cases[] = {
        { "text", QByteArrayLiteral("just some text, named .png"), ProductImagePickError::wrongType },
        { "too short", QByteArray::fromHex("89504e47"), ProductImagePickError::wrongType },
        { "undecodable", QByteArray::fromHex("89504e470d0a1a0a") + QByteArray(5 * 1024 * 1024, 'x'),
            ProductImagePickError::tooBig },
        // The reader's allocation limit refuses it before any memory is taken.
        { "claims to be huge", claimsToBeHuge(), ProductImagePickError::tooBig },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const PreparedProductImage prepared = prepareProductImage(c.bytes);
        ASSERT_TRUE(std::holds_alternative<ProductImagePickException>(prepared));
        EXPECT_EQ(std::get<ProductImagePickException>(prepared).error(), c.error);
    }
    EXPECT_EQ(ProductImagePickException(ProductImagePickError::tooBig).text(), s("ProductImagePickException(tooBig)"));
}

TEST(ProductImagePicker, TheDialogAndTheChosenFile)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    test::FakeImageFileDialog dialog;

    // No chosen file stands for a dialog that was closed without a choice.
    EXPECT_FALSE(pickWith(dialog, std::nullopt).image);
    ASSERT_EQ(dialog.offered.size(), 1U);
    EXPECT_EQ(dialog.offered[0].label, s("JPG, PNG, WebP"));
    EXPECT_EQ(dialog.offered[0].extensions, (QStringList { s("jpg"), s("jpeg"), s("png"), s("webp") }));

    const QByteArray png = noisyPicture(64, 48, "png");
    // The upper-case suffix shows that the extension in the result does not copy the spelling of
    // the file name.
    const QString good = dir.filePath(s("shop.PNG"));
    QFile file(good);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(png);
    file.close();
    const ProductImagePick picked = pickWith(dialog, good);
    ASSERT_TRUE(picked.image);
    EXPECT_EQ(*picked.image, (PickedProductImage { png, s("png") }));

    // Larger than any picture worth shrinking: refused by its size, never read.
    const QString huge = dir.filePath(s("huge.png"));
    QFile big(huge);
    ASSERT_TRUE(big.open(QIODevice::WriteOnly));
    // Sets the length without writing any content. One byte over the limit is already refused.
    ASSERT_TRUE(big.resize(kPickedImageFileLimit + 1));
    big.close();
    const ProductImagePick refused = pickWith(dialog, huge);
    ASSERT_TRUE(refused.error);
    EXPECT_EQ(refused.error->error(), ProductImagePickError::tooBig);

    // A file that cannot be read is reported in failure; error is kept for a refusal of the
    // picture itself.
    const ProductImagePick unreadable = pickWith(dialog, dir.filePath(s("gone.png")));
    EXPECT_FALSE(unreadable.image);
    EXPECT_FALSE(unreadable.error);
    EXPECT_TRUE(unreadable.failure);
}

} // namespace product_image_picker_test
