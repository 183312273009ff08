/*
 * Turns a picture into 8-bit gray, lets ZXing read it with one fixed set of hints, and copies each
 * valid result into a capture with its text and corners. A picture file is loaded and turned
 * upright first, then takes the same path.
 */
#include "platform/scanner/camera/barcode_decoder.h"

#include <QImageReader>

#include <ZXing/ReadBarcode.h>

namespace tarlex::scanner {

namespace {

// zxing-cpp 1.4 gives the text as a wide string, later versions as UTF-8.
QString decodedText(const std::wstring& text)
{
    return QString::fromStdWString(text);
}
[[maybe_unused]] QString decodedText(const std::string& text)
{
    return QString::fromStdString(text);
}

ZXing::DecodeHints cameraHints()
{
    using F = ZXing::BarcodeFormat;
    ZXing::DecodeHints hints;
    hints.setFormats(F::EAN13 | F::EAN8 | F::UPCA | F::UPCE | F::Code128 | F::Code39 | F::Code93 | F::ITF | F::QRCode
        | F::DataMatrix);
    hints.setTryHarder(true);
    hints.setTryRotate(true);
    return hints;
}

} // namespace

BarcodeCapture decodeBarcodes(const QImage& source)
{
    BarcodeCapture capture;
    capture.imageSize = source.size();
    if (source.isNull())
        return capture;
    const QImage gray = source.convertToFormat(QImage::Format_Grayscale8);
    // The view only points into `gray`, which must live until the read ends. QImage pads its rows
    // to 4 bytes, so the row length goes along: a width of 101 has rows of 104 bytes.
    const ZXing::ImageView view(
        gray.constBits(), gray.width(), gray.height(), ZXing::ImageFormat::Lum, static_cast<int>(gray.bytesPerLine()));
    static const ZXing::DecodeHints hints = cameraHints();
    for (const ZXing::Result& result : ZXing::ReadBarcodes(view, hints)) {
        if (!result.isValid())
            continue;
        DetectedBarcode barcode;
        const QString text = decodedText(result.text());
        // A symbol with empty text keeps its corners but has no value.
        if (!text.isEmpty())
            barcode.rawValue = text;
        for (const ZXing::PointI& corner : result.position())
            barcode.corners.emplace_back(corner.x, corner.y);
        capture.barcodes.push_back(std::move(barcode));
    }
    return capture;
}

std::optional<BarcodeCapture> decodeBarcodeFile(const QString& path)
{
    QImageReader reader(path);
    // Applies the orientation stored in the file, so the corners match the upright picture.
    reader.setAutoTransform(true);
    const QImage image = reader.read();
    if (image.isNull())
        return std::nullopt;
    return decodeBarcodes(image);
}

} // namespace tarlex::scanner
