#pragma once

// Rendered pages as a PDF, one image per page, and the page format that system printing is
// given for them.

#include "platform/printing/page_spec.h"

#include <QByteArray>
#include <QImage>
#include <QList>
#include <QString>

#include <functional>

class QPainter;

namespace tarlex::printing {

inline constexpr double kPointsPerMm = 72.0 / 25.4;

// Width and height in points; the margins are always 0.
struct PdfPageFormat {
    double widthPt = 0;
    double heightPt = 0;

    friend bool operator==(const PdfPageFormat&, const PdfPageFormat&) = default;
};

// 4 bytes a pixel (R, G, B, A), row by row.
QByteArray imageRgba(const QImage& image);
// The first 3 bytes of each whole group of 4.
QByteArray rgbaToRgb(const QByteArray& rgba);

// A sheet's own height, or for a roll the first page image's height at the spec's dpi.
PdfPageFormat pageFormatFor(const PageSpec& spec, int firstImageHeightPx);

// One page per image: the paper's width, the sheet's height or the image's own length on a
// roll; the image fills the printable column, centred, at full page height. Images are
// embedded losslessly as RGB.
QByteArray imagesToPdf(const QList<QImage>& pages, const PageSpec& paper, const QString& title);

// Paints page `index` of a document in the pixels of its page image.
using PdfTextLayer = std::function<void(QPainter& painter, qsizetype index)>;
// The same, with each page's document drawn once more beneath its image: the image is what
// prints and shows, the drawing below it carries the text, so that the PDF can be searched and
// its text copied.
QByteArray imagesToPdf(
    const QList<QImage>& pages, const PageSpec& paper, const QString& title, const PdfTextLayer& textLayer);

} // namespace tarlex::printing
