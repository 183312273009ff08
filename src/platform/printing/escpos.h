#pragma once

#include <QByteArray>

#include <vector>

namespace tarlex::printing {

// A 1-bit picture: rows of (width + 7) / 8 bytes, the leftmost pixel in the most
// significant bit, 1 printed black, padding bits at the end of a row 0.
struct MonoBitmap {
    int width = 0;
    int height = 0;
    QByteArray bytes;

    int stride() const { return (width + 7) / 8; }
    bool pixel(int x, int y) const;
    void setBlack(int x, int y);

    static MonoBitmap blank(int width, int height);

    friend bool operator==(const MonoBitmap&, const MonoBitmap&) = default;
};

// Luminance bytes (0 black, 255 white, row by row) of RGBA bytes laid over white. Arrays
// shorter than the size says raise an ArgumentError, as do the conversions below.
QByteArray luminanceFromRgba(const QByteArray& rgba, int width, int height);

// Black where the luminance is below 160: rendered pages are black text and lines on white.
MonoBitmap thresholdToMono(const QByteArray& luminance, int width, int height);

// Floyd-Steinberg error diffusion in integer sixteenths, for photographs such as a logo.
MonoBitmap ditherToMono(const QByteArray& luminance, int width, int height);

QByteArray escPosInit();
QByteArray escPosDrawerKick();

// The bitmap as GS v 0 raster commands, one per band of at most 128 rows from the top.
std::vector<QByteArray> escPosRasterBands(const MonoBitmap& bitmap);

// A whole job: initialise, the drawer pulse once when asked, then each page's bands, its
// feed (clamped to 0 … 255 lines) and, with `cut`, a partial cut.
QByteArray escPosJob(const std::vector<MonoBitmap>& pages, bool cut, int feedLines, bool kickDrawer = false);

// Initialise and open the cash drawer, nothing printed.
QByteArray escPosDrawerOnlyJob();

} // namespace tarlex::printing
