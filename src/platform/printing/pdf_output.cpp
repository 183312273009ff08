/*
 * Converts rendered page images to raw pixel bytes and to a PDF with one page per image. Sizes
 * start in millimetres or pixels, pass through points and end in the writer's device units. The
 * page format reported for system printing and the pages written to the PDF use the same height
 * calculation, so they agree for the first page.
 */
#include "platform/printing/pdf_output.h"

#include <QBuffer>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>

namespace tarlex::printing {

namespace {

// Device units of the writer: a hundredth of a point, fine enough that the printable column
// is placed to well under a pixel.
constexpr int kPdfResolution = 7200;

// A sheet keeps its fixed height whatever the image measures. A roll's page is as long as its
// image: 1000 pixels at 200 dpi are 5 inches, or 360 points.
double pageHeightPt(const PageSpec& spec, int imageHeightPx)
{
    return spec.heightMm ? *spec.heightMm * kPointsPerMm : imageHeightPx / spec.dpi * 72.0;
}

QPageSize pageSizeOf(double widthPt, double heightPt)
{
    // An exact match keeps the size as computed; a fuzzy one could snap it to a standard paper of
    // nearly the same size.
    return QPageSize(QSizeF(widthPt, heightPt), QPageSize::Point, QString(), QPageSize::ExactMatch);
}

} // namespace

QByteArray imageRgba(const QImage& image)
{
    const QImage rgba = image.convertToFormat(QImage::Format_RGBA8888);
    QByteArray bytes;
    bytes.reserve(static_cast<qsizetype>(rgba.width()) * rgba.height() * 4);
    // Copied row by row with the length taken from the width, so the result is tightly packed
    // whatever the image's own row stride.
    for (int y = 0; y < rgba.height(); ++y) {
        bytes.append(reinterpret_cast<const char*>(rgba.constScanLine(y)), static_cast<qsizetype>(rgba.width()) * 4);
    }
    return bytes;
}

QByteArray rgbaToRgb(const QByteArray& rgba)
{
    QByteArray rgb;
    // Integer division drops an incomplete last group: 10 bytes hold 2 groups and give 6 bytes.
    const qsizetype groups = rgba.size() / 4;
    rgb.reserve(groups * 3);
    for (qsizetype i = 0; i < groups; ++i) {
        rgb.append(rgba.constData() + i * 4, 3);
    }
    return rgb;
}

PdfPageFormat pageFormatFor(const PageSpec& spec, int firstImageHeightPx)
{
    return { spec.paperWidthMm * kPointsPerMm, pageHeightPt(spec, firstImageHeightPx) };
}

QByteArray imagesToPdf(const QList<QImage>& pages, const PageSpec& paper, const QString& title)
{
    return imagesToPdf(pages, paper, title, nullptr);
}

QByteArray imagesToPdf(
    const QList<QImage>& pages, const PageSpec& paper, const QString& title, const PdfTextLayer& textLayer)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    {
        // The inner scope destroys the writer before the buffer is closed and the bytes are
        // returned, so nothing is still writing to them.
        QPdfWriter writer(&buffer);
        writer.setTitle(title);
        writer.setCreator(QStringLiteral("Tarlex"));
        writer.setResolution(kPdfResolution);
        const double widthPt = paper.paperWidthMm * kPointsPerMm;
        const double printWidthPt = paper.printWidthMm * kPointsPerMm;
        const double unitsPerPt = kPdfResolution / 72.0;
        // An empty list still needs a layout: a sheet uses its own height, a roll an image height
        // of 0. The painter is then never started.
        const double firstHeight
            = pages.isEmpty() ? pageHeightPt(paper, 0) : pageHeightPt(paper, pages.front().height());
        writer.setPageLayout(
            QPageLayout(pageSizeOf(widthPt, firstHeight), QPageLayout::Portrait, QMarginsF(0, 0, 0, 0)));
        QPainter painter;
        for (qsizetype i = 0; i < pages.size(); ++i) {
            const QImage& page = pages[i];
            const double heightPt = pageHeightPt(paper, page.height());
            if (i > 0) {
                // The layout has to be set before `newPage()`, which applies it to the page it
                // opens; on a roll each page can have its own length.
                writer.setPageLayout(
                    QPageLayout(pageSizeOf(widthPt, heightPt), QPageLayout::Portrait, QMarginsF(0, 0, 0, 0)));
                writer.newPage();
            }
            // Started once, after the first page's layout is set, and kept for all pages.
            if (!painter.isActive()) {
                painter.begin(&writer);
            }
            // Without this the writer may store the page as JPEG, blurring a receipt's text.
            painter.setRenderHint(QPainter::LosslessImageRendering);
            // The pages are opaque: the alpha channel is dropped before embedding.
            const QImage rgb = page.convertToFormat(QImage::Format_RGB888);
            // At 100 units per point, a 72 mm print width on 80 mm paper leaves 4 mm on each side,
            // so the image starts at about 1134 units and is about 20409 wide.
            const QRectF target(
                (widthPt - printWidthPt) / 2 * unitsPerPt, 0, printWidthPt * unitsPerPt, heightPt * unitsPerPt);
            // Drawn before the image, which then covers it. The scale maps image pixels to device
            // units, about 35.4 units per pixel for 576 pixels across 72 mm, and `restore()`
            // undoes it because `target` is already in device units.
            if (textLayer) {
                painter.save();
                painter.translate(target.left(), 0);
                painter.scale(target.width() / page.width(), target.height() / page.height());
                textLayer(painter, i);
                painter.restore();
            }
            painter.drawImage(target, rgb);
        }
        if (painter.isActive()) {
            // The painter must end while the writer it paints on still exists.
            painter.end();
        }
    }
    buffer.close();
    return bytes;
}

} // namespace tarlex::printing
