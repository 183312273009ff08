/*
 * Turns pictures into the byte stream of an ESC/POS receipt printer. RGBA pixels become luminance,
 * luminance becomes a 1-bit bitmap by a fixed threshold or by dithering, and the bitmap is cut
 * into raster bands that a job strings together behind the initialise command. The bitmap's layout
 * ties the steps together: the converters set bits in it and the bands copy its bytes unchanged,
 * so stride and bit order must stay what the printer expects. Nothing is kept between calls.
 */
#include "platform/printing/escpos.h"

#include "core/errors.h"

#include <algorithm>
#include <cstdint>

namespace tarlex::printing {

namespace {

constexpr int kBandRows = 128;
constexpr int kThreshold = 160;
// The mid grey and white in sixteenths of a luminance step.
constexpr int32_t kDitherMid = 2048;
constexpr int32_t kDitherWhite = 4080;

unsigned char lum(const QByteArray& bytes, qsizetype index)
{
    // Plain char may be signed; without the cast a white pixel of 255 could read as -1 and count
    // as black.
    return static_cast<unsigned char>(bytes.at(index));
}

char lowByte(int value)
{
    return static_cast<char>(value & 0xFF);
}

char highByte(int value)
{
    return static_cast<char>((value >> 8) & 0xFF);
}

// Reading past the end of a short array would read foreign memory: refuse it instead.
void requirePixels(const QByteArray& bytes, int width, int height, int bytesPerPixel, const char* name)
{
    // Longer arrays pass, and so does an empty one when width or height is 0.
    if (width < 0 || height < 0 || bytes.size() < static_cast<qsizetype>(width) * height * bytesPerPixel) {
        throw ArgumentError(QString::fromLatin1(name), QString::number(bytes.size()),
            QStringLiteral("Zu wenige Bildpunkte für %1 × %2").arg(width).arg(height));
    }
}

} // namespace

bool MonoBitmap::pixel(int x, int y) const
{
    // Pixel x = 10 sits in byte 1 of its row under the mask 0x80 >> 2 = 0x20. Both x and y must
    // lie inside the bitmap.
    const auto byte = static_cast<unsigned char>(bytes.at(static_cast<qsizetype>(y) * stride() + x / 8));
    return (byte & (0x80U >> (x % 8))) != 0;
}

void MonoBitmap::setBlack(int x, int y)
{
    char& byte = bytes[static_cast<qsizetype>(y) * stride() + x / 8];
    byte = static_cast<char>(static_cast<unsigned char>(byte) | (0x80U >> (x % 8)));
}

MonoBitmap MonoBitmap::blank(int width, int height)
{
    MonoBitmap bitmap;
    bitmap.width = width;
    bitmap.height = height;
    bitmap.bytes = QByteArray(static_cast<qsizetype>(bitmap.stride()) * height, '\0');
    return bitmap;
}

QByteArray luminanceFromRgba(const QByteArray& rgba, int width, int height)
{
    requirePixels(rgba, width, height, 4, "rgba");
    const qsizetype count = static_cast<qsizetype>(width) * height;
    QByteArray out(count, '\0');
    const auto* in = reinterpret_cast<const unsigned char*>(rgba.constData());
    for (qsizetype i = 0; i < count; ++i) {
        const int r = in[4 * i];
        const int g = in[4 * i + 1];
        const int b = in[4 * i + 2];
        const int a = in[4 * i + 3];
        // The weights add up to 1000, so white stays 255; pure red gives 76245 / 1000 = 76.
        const int y = (299 * r + 587 * g + 114 * b) / 1000;
        // That red at alpha 128 becomes (9728 + 32385) / 255 = 165, and a fully transparent pixel
        // becomes 255 whatever its colour.
        out[i] = static_cast<char>((y * a + 255 * (255 - a)) / 255);
    }
    return out;
}

MonoBitmap thresholdToMono(const QByteArray& luminance, int width, int height)
{
    requirePixels(luminance, width, height, 1, "luminance");
    MonoBitmap bitmap = MonoBitmap::blank(width, height);
    for (int y = 0; y < height; ++y) {
        const qsizetype row = static_cast<qsizetype>(y) * width;
        for (int x = 0; x < width; ++x) {
            if (lum(luminance, row + x) < kThreshold)
                bitmap.setBlack(x, y);
        }
    }
    return bitmap;
}

MonoBitmap ditherToMono(const QByteArray& luminance, int width, int height)
{
    requirePixels(luminance, width, height, 1, "luminance");
    MonoBitmap bitmap = MonoBitmap::blank(width, height);
    // Entry x + 1 belongs to pixel x, so the neighbours left and right of a row need no checks.
    std::vector<int32_t> current(static_cast<size_t>(width) + 2, 0);
    std::vector<int32_t> next(static_cast<size_t>(width) + 2, 0);
    for (int y = 0; y < height; ++y) {
        const qsizetype row = static_cast<qsizetype>(y) * width;
        for (int x = 0; x < width; ++x) {
            const auto at = static_cast<size_t>(x);
            // A luminance of 100 with no error carried over gives 1600, which is below 2048 and so
            // prints black.
            const int32_t v = 16 * lum(luminance, row + x) + current[at + 1];
            const bool black = v < kDitherMid;
            if (black)
                bitmap.setBlack(x, y);
            // The error is the distance to the printed tone, 0 or 4080. An error of 1600 passes
            // 700 to the right neighbour and 300, 500 and 100 to the three pixels below, from left
            // to right.
            const int32_t e = black ? v : v - kDitherWhite;
            // C++ division truncates toward zero, which is the rounding the shares need.
            current[at + 2] += 7 * e / 16;
            next[at] += 3 * e / 16;
            next[at + 1] += 5 * e / 16;
            next[at + 2] += e / 16;
        }
        // The shares gathered for the row below become the current ones. The old row must be
        // zeroed, or its errors would be counted again.
        std::swap(current, next);
        std::fill(next.begin(), next.end(), 0);
    }
    return bitmap;
}

QByteArray escPosInit()
{
    return QByteArray("\x1B\x40", 2);
}

QByteArray escPosDrawerKick()
{
    // Pin 2, 25 × 2 ms on and 250 × 2 ms off.
    return QByteArray("\x1B\x70\x00\x19\xFA", 5);
}

std::vector<QByteArray> escPosRasterBands(const MonoBitmap& bitmap)
{
    std::vector<QByteArray> bands;
    const int stride = bitmap.stride();
    // A bitmap 300 rows high gives bands of 128, 128 and 44 rows; one without rows gives no band.
    for (int top = 0; top < bitmap.height; top += kBandRows) {
        const int rows = std::min(kBandRows, bitmap.height - top);
        const qsizetype size = static_cast<qsizetype>(stride) * rows;
        QByteArray band;
        band.reserve(8 + size);
        // The explicit length keeps the literal's zero byte. Then follow the width in bytes, not
        // pixels, and the rows, each low byte first: 576 pixels are 72 bytes, sent as 48 00.
        band.append("\x1D\x76\x30\x00", 4);
        band.append(lowByte(stride));
        band.append(highByte(stride));
        band.append(lowByte(rows));
        band.append(highByte(rows));
        band.append(bitmap.bytes.constData() + static_cast<qsizetype>(top) * stride, size);
        bands.push_back(std::move(band));
    }
    return bands;
}

QByteArray escPosJob(const std::vector<MonoBitmap>& pages, bool cut, int feedLines, bool kickDrawer)
{
    QByteArray job = escPosInit();
    if (kickDrawer)
        job.append(escPosDrawerKick());
    const char feed = static_cast<char>(std::clamp(feedLines, 0, 255));
    for (const MonoBitmap& page : pages) {
        for (const QByteArray& band : escPosRasterBands(page))
            job.append(band);
        // The feed precedes the cut so that the printed lines move on before the paper is cut.
        job.append("\x1B\x64", 2);
        job.append(feed);
        if (cut)
            job.append("\x1D\x56\x01", 3);
    }
    return job;
}

QByteArray escPosDrawerOnlyJob()
{
    return escPosInit() + escPosDrawerKick();
}

} // namespace tarlex::printing
