/*
 * Lays printable blocks out as a stack of atoms, breaks the stack into pages and paints those into
 * images. PrintLayout::of does the measuring once, and painting afterwards only walks the stored
 * atoms downwards by their heights. Pages and theme live until dispose(), so rendering has to come
 * before it. The helpers at the end convert between colour images and 1-bit pictures, for the logo
 * before layout and for finished pages after it.
 */
#include "platform/printing/print_layout.h"

#include <QPainter>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace tarlex::printing {

namespace {

// Rows are copied one by one so that the result is tightly packed, width × 4 bytes a row, whatever
// the image's own line stride is.
QByteArray rgbaBytes(const QImage& source)
{
    const QImage image = source.convertToFormat(QImage::Format_RGBA8888);
    const qsizetype rowBytes = static_cast<qsizetype>(image.width()) * 4;
    QByteArray bytes(rowBytes * image.height(), '\0');
    for (int y = 0; y < image.height(); ++y)
        std::memcpy(bytes.data() + rowBytes * y, image.constScanLine(y), static_cast<size_t>(rowBytes));
    return bytes;
}

} // namespace

std::vector<std::vector<PrintAtom>> paginate(const std::vector<PrintAtom>& atoms, double pageContentHeight)
{
    std::vector<std::vector<PrintAtom>> pages(1);
    double used = 0;
    for (size_t i = 0; i < atoms.size(); ++i) {
        const PrintAtom& atom = atoms[i];
        // A `keep` atom also needs room for the one after it. On a page of 100 with 60 used, a
        // kept 30 followed by a 20 needs 110 and moves to the next page, where both fit.
        const double need = atom.height + (atom.keep && i + 1 < atoms.size() ? atoms[i + 1].height : 0);
        // The check for an empty page prevents a blank page before an atom taller than the page.
        // No atoms at all still give one empty page.
        if (used + need > pageContentHeight && !pages.back().empty()) {
            pages.emplace_back();
            used = 0;
            if (atom.repeat) {
                pages.back().push_back(*atom.repeat);
                used += atom.repeat->height;
            }
        }
        pages.back().push_back(atom);
        used += atom.height;
    }
    return pages;
}

PrintLayout::PrintLayout(PageSpec spec, std::unique_ptr<PrintTheme> theme)
    : m_spec(spec)
    , m_theme(std::move(theme))
{
}

PrintLayout PrintLayout::of(const PrintBlocks& blocks, const PageSpec& spec, bool rtl)
{
    PrintLayout layout(spec, std::make_unique<PrintTheme>(spec, rtl));
    std::vector<PrintAtom> atoms = layoutBlocks(blocks, *layout.m_theme, spec.contentWidthPx());
    const double margins = 2 * spec.mm(spec.insets.verticalMm);
    if (spec.isRoll()) {
        // A roll has no page breaks: its single page is as long as the content. Rounding up keeps
        // the last fraction of a pixel, so 500.2 plus margins of 16 gives 517.
        double sum = 0;
        for (const PrintAtom& atom : atoms)
            sum += atom.height;
        layout.m_heightPx = static_cast<int>(std::ceil(sum + margins));
        layout.m_pages.push_back(std::move(atoms));
    } else {
        // A spec that is not a roll must have a height, as it is read here without a check.
        layout.m_heightPx = *spec.heightPx();
        layout.m_pages = paginate(atoms, layout.m_heightPx - margins);
    }
    return layout;
}

void PrintLayout::paintPage(QPainter& painter, int pageIndex) const
{
    painter.fillRect(QRectF(0, 0, widthPx(), m_heightPx), Qt::white);
    QPointF at(m_spec.mm(m_spec.insets.horizontalMm), m_spec.mm(m_spec.insets.verticalMm));
    // at() throws for an index out of range, which after dispose() is every index; a negative one
    // becomes huge in the cast and throws as well.
    for (const PrintAtom& atom : m_pages.at(static_cast<size_t>(pageIndex))) {
        atom.paint(painter, at);
        at.ry() += atom.height;
    }
}

QImage PrintLayout::renderPage(int pageIndex) const
{
    QImage image = blankPrintImage(widthPx(), m_heightPx);
    QPainter painter(&image);
    paintPage(painter, pageIndex);
    // The painter has to let go of the image before it is returned.
    painter.end();
    return image;
}

std::vector<QImage> PrintLayout::renderAll() const
{
    std::vector<QImage> images;
    for (size_t i = 0; i < m_pages.size(); ++i)
        images.push_back(renderPage(static_cast<int>(i)));
    return images;
}

void PrintLayout::dispose()
{
    m_pages.clear();
    m_theme->dispose();
}

std::optional<PrintLogo> preparePrintLogo(const QImage& image, const PageSpec& spec, bool dither)
{
    if (image.isNull() || image.width() <= 0 || image.height() <= 0)
        return std::nullopt;
    const bool narrow = spec.paper == PaperSize::roll58;
    const double boxWidth = spec.mm(narrow ? 36 : 48);
    const double boxHeight = spec.mm(narrow ? 16 : 20);
    // The smaller factor keeps the proportions inside the box: 1000 × 200 in a box of 300 × 150
    // takes 0.3 and gives 300 × 60. Small images are enlarged the same way. The minimum of 1 below
    // keeps a very thin image from rounding to nothing.
    const double scale = std::min(boxWidth / image.width(), boxHeight / image.height());
    const int w = std::max(static_cast<int>(std::lround(image.width() * scale)), 1);
    const int h = std::max(static_cast<int>(std::lround(image.height() * scale)), 1);

    QImage picture(w, h, QImage::Format_RGBA8888);
    picture.fill(Qt::white);
    {
        // The block ends the painter before the picture is read or replaced.
        QPainter painter(&picture);
        painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
        painter.setRenderHint(QPainter::Antialiasing, true);
        painter.drawImage(QRectF(0, 0, w, h), image);
    }
    if (dither) {
        const QByteArray rgba = rgbaBytes(picture);
        picture = monoToImage(ditherToMono(luminanceFromRgba(rgba, w, h), w, h));
    }
    return PrintLogo { picture, w * 25.4 / spec.dpi, h * 25.4 / spec.dpi };
}

QImage monoToImage(const MonoBitmap& bitmap)
{
    QImage image(bitmap.width, bitmap.height, QImage::Format_RGBA8888);
    for (int y = 0; y < bitmap.height; ++y) {
        auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < bitmap.width; ++x) {
            const bool black = bitmap.pixel(x, y);
            auto* px = reinterpret_cast<unsigned char*>(row + x);
            // Written byte by byte because this format fixes the order in memory as red, green,
            // blue, alpha on any processor.
            px[0] = px[1] = px[2] = black ? 0 : 255;
            px[3] = 255;
        }
    }
    return image;
}

MonoBitmap pageBitmap(const QImage& page)
{
    const QByteArray rgba = rgbaBytes(page);
    return thresholdToMono(luminanceFromRgba(rgba, page.width(), page.height()), page.width(), page.height());
}

} // namespace tarlex::printing
