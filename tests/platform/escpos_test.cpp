/*
 * Pins byte for byte how a picture becomes an ESC/POS job: RGBA to luminance, luminance to one bit
 * per pixel by threshold or dithering, the bitmap to raster bands, and pages to a job with feeds,
 * cuts and a drawer kick. Each stage gets its own hand-made input, so a failure points to one
 * step. In the bitmaps a set bit is a black dot.
 */
#include "core/errors.h"
#include "platform/printing/escpos.h"

#include <gtest/gtest.h>

namespace tarlex::printing {
namespace escpos_test {
namespace {

// fromHex() skips characters that are not hex digits, so a slip in an expected string shortens it
// instead of raising an error.
QByteArray hex(const char* text)
{
    return QByteArray::fromHex(text);
}

// Also used for plain luminance rows. Values above 127 may turn negative as char but keep their
// bits, which is why readers cast back to unsigned char.
QByteArray rgba(std::initializer_list<int> values)
{
    QByteArray bytes;
    for (int v : values)
        bytes.append(static_cast<char>(v));
    return bytes;
}

MonoBitmap filled(int width, int height, unsigned char byte)
{
    MonoBitmap bitmap = MonoBitmap::blank(width, height);
    bitmap.bytes.fill(static_cast<char>(byte));
    return bitmap;
}

TEST(EscPosLuminance, PixelsAreLaidOverWhiteAndCutAt160)
{
    struct Case {
        const char* name;
        int r, g, b, a;
        int luminance;
        bool black;
    };
    // Below 160 is black, so 159 prints and 160 does not. Pure green gives 587·255 / 1000 = 149
    // (truncated) and is therefore black.
    const Case cases[] = {
        { "transparent black is white", 0, 0, 0, 0, 255, false },
        { "opaque black", 0, 0, 0, 255, 0, true },
        { "grey 159 is black", 159, 159, 159, 255, 159, true },
        { "grey 160 is white", 160, 160, 160, 255, 160, false },
        // (299·255 + 587·0 + 114·0) / 1000 = 76 (truncated), then over white at alpha 128:
        // (76·128 + 255·127) / 255 = 165 (truncated).
        { "half transparent red", 255, 0, 0, 128, 165, false },
        { "pure green weighs most", 0, 255, 0, 255, 149, true },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QByteArray l = luminanceFromRgba(rgba({ c.r, c.g, c.b, c.a }), 1, 1);
        ASSERT_EQ(l.size(), 1);
        EXPECT_EQ(static_cast<unsigned char>(l.at(0)), c.luminance);
        EXPECT_EQ(thresholdToMono(l, 1, 1).pixel(0, 0), c.black);
    }
}

TEST(EscPosBitmap, RowsArePackedMostSignificantBitFirstWithWhitePadding)
{
    // 577 pixels: 73 bytes a row, the last holding one pixel and 7 padding bits.
    QByteArray luminance(577 * 2, '\0'); // all black
    const MonoBitmap bitmap = thresholdToMono(luminance, 577, 2);
    EXPECT_EQ(bitmap.stride(), 73);
    ASSERT_EQ(bitmap.bytes.size(), 73 * 2);
    // Byte 71 holds pixels 568 to 575, all black. Byte 72 holds only pixel 576, in its top bit,
    // and the padding stays white. The second row starts at byte 73.
    EXPECT_EQ(static_cast<unsigned char>(bitmap.bytes.at(71)), 0xFF);
    EXPECT_EQ(static_cast<unsigned char>(bitmap.bytes.at(72)), 0x80);
    EXPECT_EQ(static_cast<unsigned char>(bitmap.bytes.at(73 + 72)), 0x80);

    // Black at x = 0 and x = 9 only.
    QByteArray sparse(10, '\xFF');
    sparse[0] = 0;
    sparse[9] = 0;
    // x = 0 is the top bit of the first byte, 0x80; x = 9 is the second bit of the next one, 0x40.
    EXPECT_EQ(thresholdToMono(sparse, 10, 1).bytes, hex("8040"));
}

TEST(EscPosDither, SpreadsErrorsInSixteenthsTruncatedTowardZero)
{
    // Flooring the negative shares instead of truncating them turns the last pixel black.
    const QByteArray l = rgba({ 150, 100, 129, 200, 128, 150, 60, 127, 129, 100, 127, 150 });
    // The rows are 0100, 1011 and 0100 in the high four bits. In the first, 150 turns white and
    // passes on -105·7/16 = -45, so 100 becomes 55 and black; its 55·7/16 = 24 lifts 129 to 153,
    // white.
    EXPECT_EQ(ditherToMono(l, 4, 3).bytes, hex("40B040"));

    // 128 sixteenths of grey is the mid point itself: white, then its error makes a black.
    EXPECT_EQ(ditherToMono(rgba({ 128, 128, 128 }), 3, 1).bytes, hex("40"));
}

TEST(EscPosDither, UniformImagesGiveTheirOwnShare)
{
    constexpr int w = 64;
    constexpr int h = 64;
    EXPECT_EQ(ditherToMono(QByteArray(w * h, '\xFF'), w, h).bytes, QByteArray(w / 8 * h, '\0'));
    EXPECT_EQ(ditherToMono(QByteArray(w * h, '\0'), w, h).bytes, QByteArray(w / 8 * h, '\xFF'));

    const MonoBitmap grey = ditherToMono(QByteArray(w * h, static_cast<char>(128)), w, h);
    int black = 0;
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x)
            black += grey.pixel(x, y) ? 1 : 0;
    }
    // Half of 4096 pixels is 2048, with 204 either way allowed. Plain white and black leave no
    // error to spread, so those are compared exactly.
    EXPECT_NEAR(black, w * h / 2, w * h / 20);
}

TEST(EscPosDither, ShortArraysAreRefused)
{
    // Each array is one byte short: 2 × 1 pixels of RGBA need 8 bytes, 2 × 2 of luminance need 4.
    EXPECT_THROW(luminanceFromRgba(QByteArray(7, '\0'), 2, 1), ArgumentError);
    EXPECT_THROW(thresholdToMono(QByteArray(3, '\0'), 2, 2), ArgumentError);
    EXPECT_THROW(ditherToMono(QByteArray(3, '\0'), 2, 2), ArgumentError);
}

TEST(EscPosRaster, BandsOf128RowsEachWithItsHeader)
{
    // 300 rows of 8 pixels: bands of 128, 128 and 44 rows.
    MonoBitmap bitmap = MonoBitmap::blank(8, 300);
    for (int y = 0; y < 300; ++y)
        bitmap.bytes[y] = static_cast<char>(y & 0xFF);
    const std::vector<QByteArray> bands = escPosRasterBands(bitmap);
    ASSERT_EQ(bands.size(), 3U);
    // After four fixed bytes the header gives the stride and then the rows, low byte first: 0100
    // is 1, 8000 is 128 and 2c00 is 44. With a stride of one, a row number is also its byte
    // offset.
    const struct {
        const char* header;
        int firstRow;
        int rows;
    } expected[]
        = { { "1d76300001008000", 0, 128 }, { "1d76300001008000", 128, 128 }, { "1d76300001002c00", 256, 44 } };
    for (size_t i = 0; i < bands.size(); ++i) {
        SCOPED_TRACE(testing::Message() << "band " << i);
        EXPECT_EQ(bands[i].left(8), hex(expected[i].header));
        EXPECT_EQ(bands[i].mid(8), bitmap.bytes.mid(expected[i].firstRow, expected[i].rows));
    }

    // Stride and rows go low byte first: 4000 pixels are 500 = 0x01F4 bytes, 577 are 73.
    const std::vector<QByteArray> wide = escPosRasterBands(MonoBitmap::blank(4000, 1));
    ASSERT_EQ(wide.size(), 1U);
    EXPECT_EQ(wide[0].left(8), hex("1d763000f4010100"));
    EXPECT_EQ(escPosRasterBands(MonoBitmap::blank(577, 2))[0].left(8), hex("1d76300049000200"));
    EXPECT_TRUE(escPosRasterBands(MonoBitmap::blank(8, 0)).empty());
}

TEST(EscPosJob, PagesAreFedAndCutEachOnTheirOwn)
{
    const MonoBitmap page = filled(8, 2, 0xAA);
    const QByteArray band = hex("1d76300001000200aaaa");
    struct Case {
        const char* name;
        std::vector<MonoBitmap> pages;
        bool cut;
        int feed;
        bool drawer;
        QByteArray bytes;
    };
    // The order is reset, one drawer kick if asked for, then image, feed and cut for each page.
    // Without pages, cut and feed send nothing. The feed is clamped to one byte: 300 becomes 0xFF,
    // where plain truncation would give 44.
    const Case cases[] = {
        { "empty page list", {}, true, 3, false, hex("1b40") },
        { "empty page list with drawer", {}, true, 3, true, hex("1b401b700019fa") },
        { "one page cut", { page }, true, 3, false, hex("1b40") + band + hex("1b6403") + hex("1d5601") },
        { "drawer before the first image", { page }, false, 4, true, hex("1b401b700019fa") + band + hex("1b6404") },
        { "two pages without cut", { page, page }, false, 2, false,
            hex("1b40") + band + hex("1b6402") + band + hex("1b6402") },
        { "two pages each cut", { page, page }, true, 0, false,
            hex("1b40") + band + hex("1b6400") + hex("1d5601") + band + hex("1b6400") + hex("1d5601") },
        { "feed -1 is sent as 0", { page }, false, -1, false, hex("1b40") + band + hex("1b6400") },
        { "feed 300 is sent as 255", { page }, false, 300, false, hex("1b40") + band + hex("1b64ff") },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Compared as hex so that a mismatch prints readably.
        EXPECT_EQ(escPosJob(c.pages, c.cut, c.feed, c.drawer).toHex(), c.bytes.toHex());
    }
}

TEST(EscPosJob, FixedCommands)
{
    EXPECT_EQ(escPosInit(), hex("1b40"));
    EXPECT_EQ(escPosDrawerKick(), hex("1b700019fa"));
    // The same bytes as a job with no pages and the drawer set.
    EXPECT_EQ(escPosDrawerOnlyJob(), hex("1b401b700019fa"));
}

} // namespace
} // namespace escpos_test
} // namespace tarlex::printing
