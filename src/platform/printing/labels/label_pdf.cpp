#include "platform/printing/labels/label_pdf.h"

#include "core/errors.h"

#include <QBuffer>
#include <QHash>
#include <QImage>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>

namespace tarlex::labels {

using printing::kPointsPerMm;
using printing::MonoBitmap;

namespace {

constexpr int kResolution = 1200; // device units per inch of the writer
constexpr double kA4WidthMm = 210;
constexpr double kA4HeightMm = 297;

double units(double mm)
{
    return mm * kResolution / 25.4;
}

// White for a clear bit, black for a set one.
QImage imageOf(const MonoBitmap& bitmap)
{
    QImage image(std::max(1, bitmap.width), std::max(1, bitmap.height), QImage::Format_RGB888);
    image.fill(Qt::white);
    for (int y = 0; y < bitmap.height; ++y) {
        uchar* line = image.scanLine(y);
        for (int x = 0; x < bitmap.width; ++x) {
            if (bitmap.pixel(x, y)) {
                line[3 * x] = line[3 * x + 1] = line[3 * x + 2] = 0;
            }
        }
    }
    return image;
}

QPageLayout layoutOf(double widthMm, double heightMm)
{
    const QPageSize size(QSizeF(widthMm, heightMm), QPageSize::Millimeter, QString(), QPageSize::ExactMatch);
    return QPageLayout(size, QPageLayout::Portrait, QMarginsF(0, 0, 0, 0));
}

// One image per distinct bitmap, made when it is first drawn; the PDF engine embeds an image
// once and refers to it again for each later drawing of the same image. An image is let go
// after the last copy of its bitmap is drawn, so that a long print holds only the images still
// to come again, not one for every label.
class ImageCache {
public:
    explicit ImageCache(const std::vector<LabelBitmap>& bitmaps)
    {
        for (size_t i = 0; i < bitmaps.size(); ++i) {
            m_lastUse[bitmaps[i].get()] = i;
        }
    }

    // The image of a bitmap; `release` after each drawing lets it go after its last one.
    const QImage& at(const LabelBitmap& bitmap)
    {
        auto found = m_images.find(bitmap.get());
        if (found == m_images.end()) {
            found = m_images.insert(bitmap.get(), imageOf(*bitmap));
        }
        return *found;
    }

    void release(const LabelBitmap& bitmap, size_t index)
    {
        if (m_lastUse.value(bitmap.get()) == index) {
            m_images.remove(bitmap.get());
        }
    }

private:
    QHash<const MonoBitmap*, size_t> m_lastUse;
    QHash<const MonoBitmap*, QImage> m_images;
};

} // namespace

printing::PdfPageFormat labelPageFormat(const LabelSettings& settings)
{
    if (settings.sheet) {
        return { kA4WidthMm * kPointsPerMm, kA4HeightMm * kPointsPerMm };
    }
    const LabelCellMm cell = settings.cellMm();
    return { cell.width * kPointsPerMm, cell.height * kPointsPerMm };
}

QByteArray labelsToPdf(const LabelSettings& settings, const std::vector<LabelBitmap>& bitmaps)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    const std::optional<LabelSheetGeometry> sheet
        = settings.sheet ? std::optional(sheetGeometry(*settings.sheet)) : std::nullopt;
    const LabelCellMm cell = settings.cellMm();
    const QPageLayout page = sheet ? layoutOf(kA4WidthMm, kA4HeightMm) : layoutOf(cell.width, cell.height);
    const int perPage = sheet ? sheet->columns * sheet->rows : 1;
    ImageCache images(bitmaps);
    {
        QPdfWriter writer(&buffer);
        writer.setTitle(QStringLiteral("TARLEX"));
        writer.setCreator(QStringLiteral("TARLEX"));
        writer.setResolution(kResolution);
        writer.setPageLayout(page);
        QPainter painter(&writer);
        if (!painter.isActive()) {
            throw StateError(QStringLiteral("PDF konnte nicht geschrieben werden"));
        }
        for (size_t i = 0; i < bitmaps.size(); ++i) {
            const int place = static_cast<int>(i % static_cast<size_t>(perPage));
            if (i > 0 && place == 0) {
                writer.newPage();
            }
            // Without this the writer may store the labels as JPEG, blurring bars and text.
            painter.setRenderHint(QPainter::LosslessImageRendering);
            QRectF target;
            if (sheet) {
                const int column = place % sheet->columns;
                const int row = place / sheet->columns;
                target = QRectF(units(sheet->marginLeftMm + column * sheet->pitchXMm),
                    units(sheet->marginTopMm + row * sheet->pitchYMm), units(sheet->cellWidthMm),
                    units(sheet->cellHeightMm));
            } else {
                target = QRectF(page.fullRectPixels(kResolution));
            }
            painter.drawImage(target, images.at(bitmaps[i]));
            images.release(bitmaps[i], i);
        }
        painter.end();
    }
    buffer.close();
    return bytes;
}

} // namespace tarlex::labels
