/*
 * Checks that the results grid decodes a product's stored picture and paints it inside that
 * product's cell, and that a product without a stored picture ends up with no image. The fixture
 * points the data directory at a temporary folder first, so the picture written through the image
 * store lands there and is read back from there. The test then builds a fresh window for the card
 * style and for the row style, waits on the event loop for the products and images, and measures
 * red pixels in a grab of the viewport.
 */
#include "features/pos/till_fixture.h"
#include "features/pos/view/products/product_results.h"
#include "features/pos/view/products/till_pictures.h"
#include "pos_cart_support.h"
#include "support/event_loop.h"
#include "support/screen_grab.h"

#include "data/images/image_path.h"
#include "data/images/product_image_providers.h"

#include <QBuffer>
#include <QDir>
#include <QPainter>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace pos_product_pictures_test {

namespace {

using namespace tarlex;
using namespace tarlex::pos;

// The source is 300 pixels square so that a later width below 300 proves it was scaled down. The
// solid colour lets the drawn cell be recognised by colour alone.
QByteArray redPng()
{
    QImage image(300, 300, QImage::Format_RGB32);
    image.fill(QColor(220, 20, 20));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// The share of pixels in `area` of `image` that are the picture's red.
double redShare(const QImage& image, const QRect& area)
{
    // Both counts cover sampled pixels, not the whole area, so only their ratio means anything.
    int red = 0;
    int all = 0;
    // QRect's bottom() and right() are inclusive, hence the <= comparisons. Stepping by two in
    // both directions reads about a quarter of the pixels.
    for (int y = area.top(); y <= area.bottom(); y += 2) {
        for (int x = area.left(); x <= area.right(); x += 2) {
            const QColor c = image.pixelColor(x, y);
            ++all;
            // The limits are looser than the fill of 220, 20, 20, so small shifts from scaling
            // still count as red.
            if (c.red() > 200 && c.green() < 60 && c.blue() < 60)
                ++red;
        }
    }
    // An empty area samples nothing and yields 0 instead of dividing by zero.
    return all ? double(red) / all : 0;
}

class TillPicturesTest : public tarlex::test::TillFixture {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_home.isValid());
        m_before = qgetenv("XDG_DATA_HOME");
        // On Linux, Qt takes its application data location from this variable. It has to change
        // before the test first asks for the image folder.
        qputenv("XDG_DATA_HOME", m_home.path().toUtf8());
        addStore();
        linkCurrency(QStringLiteral("IQD"), true, 0);
    }
    void TearDown() override { qputenv("XDG_DATA_HOME", m_before); }

    // Puts the bytes into the image store under a local value, as the product form does.
    QString seedPicture(const QByteArray& bytes)
    {
        const QString value = QStringLiteral("local/0123456789abcdef0123456789abcdef.png");
        bool stored = false;
        // The callback writes to a local by reference, so the wait below must see it run before
        // this method returns.
        container->read(productImageStoreProvider)->put(value, bytes, [&](const std::optional<QString>& error) {
            EXPECT_EQ(error, std::nullopt);
            stored = true;
        });
        EXPECT_TRUE(tarlex::test::processEventsUntil([&] { return stored; }));
        return value;
    }

private:
    QTemporaryDir m_home;
    QByteArray m_before;
};

// A product with a picture shows it on its card and in its list row; one whose picture is not
// there (or does not decode) gives up its room for it.
TEST_F(TillPicturesTest, AProductWithAPictureDrawsItOnItsTileAndRow)
{
    const QString value = seedPicture(redPng());
    EXPECT_TRUE(QFile::exists(QDir(container->read(productImageFolderProvider)).filePath(cacheFileName(value))))
        << "the picture lives in the image folder under the application's data";
    addProduct(
        { .id = QStringLiteral("a1"), .name = QStringLiteral("Apple tea"), .priceIqd = 500, .imagePath = value });
    // This value has the same shape as a stored one, but no bytes were ever put under it.
    addProduct({ .id = QStringLiteral("b1"),
        .name = QStringLiteral("Bread"),
        .priceIqd = 250,
        .imagePath = QStringLiteral("local/ffffffffffffffffffffffffffffffff.png") });
    for (const PosTileStyle style : { PosTileStyle::card, PosTileStyle::row }) {
        SCOPED_TRACE(posTileStyleName(style).toStdString());
        PosDesign design = PosDesign::of(PosPreset::standard);
        design.style = style;
        tarlex::pos::testing::TillWindow till("en", false, QSize(900, 600));
        ProductResultsInputs inputs { .currency = QStringLiteral("IQD"), .design = design };
        inputs.loadImage = tillImageLoader(*container, &till.root);
        // The parent window owns the widget and deletes it at the end of the pass, so nothing
        // carries over to the next style.
        auto* results = new ProductResults(*container, inputs, &till.root);
        results->setGeometry(till.root.rect());
        till.root.show();
        ASSERT_TRUE(tarlex::test::processEventsUntil([&] { return results->view() == ProductResults::View::grid; }));
        // The cell checks below go by index: 0 must be the product with the picture and 1 the one
        // without.
        ASSERT_EQ(results->sorted().front().id, QStringLiteral("a1"));
        ASSERT_TRUE(tarlex::test::processEventsUntil([&] {
            // Repainting on every poll makes the cell state follow the latest paint; without it
            // the loop could keep reading a cell that no paint has updated.
            results->viewport()->repaint();
            const TileCell cell = results->cellFor(0);
            return cell.image && !cell.image->isNull();
        }));
        // A copy: the cell is a value of its own, gone at the end of this line.
        const QImage picture = *results->cellFor(0).image;
        EXPECT_LT(picture.width(), 300) << "decoded at the size it is shown, not in full";
        ASSERT_TRUE(tarlex::test::processEventsUntil([&] {
            results->viewport()->repaint();
            return !results->cellFor(1).image;
        })) << "a missing picture leaves its cell";
        const QImage drawn = results->viewport()->grab().toImage();
        // Clipping to the grab keeps pixelColor() inside the image when a cell reaches past the
        // visible part.
        const QRect first = results->cellRect(0).toRect().intersected(drawn.rect());
        const QRect second = results->cellRect(1).toRect().intersected(drawn.rect());
        // The picture fills just part of a cell, so the bar is low: of 1000 sampled pixels, more
        // than 50 must be red. The neighbour must stay under 10 in 1000.
        EXPECT_GT(redShare(drawn, first), 0.05) << "the picture is drawn on the product's cell";
        EXPECT_LT(redShare(drawn, second), 0.01);
        tarlex::testing::saveScreenGrab(till.root, QStringLiteral("pos-pictures-") + posTileStyleName(style));
    }
}

} // namespace

} // namespace pos_product_pictures_test
