#include "platform/printing/labels/qr_matrix.h"

#include "core/errors.h"

#include <ZXing/BitMatrix.h>
#include <ZXing/MultiFormatWriter.h>

namespace tarlex::labels {

namespace {

// The writer's error-correction scale runs from 0 to 8; 4 is level M.
constexpr int kEccLevelM = 4;

} // namespace

ModuleMatrix qrMatrix(const QString& text)
{
    if (text.isEmpty()) {
        throw RangeError(QStringLiteral("text"), text, QStringLiteral("leerer QR-Text"));
    }
    ZXing::MultiFormatWriter writer(ZXing::BarcodeFormat::QRCode);
    writer.setEncoding(ZXing::CharacterSet::UTF8).setEccLevel(kEccLevelM).setMargin(0);
    // Width and height 0: the symbol at one pixel a module.
    const ZXing::BitMatrix bits = writer.encode(text.toStdWString(), 0, 0);
    ModuleMatrix matrix(static_cast<size_t>(bits.height()), std::vector<bool>(static_cast<size_t>(bits.width())));
    for (int y = 0; y < bits.height(); ++y) {
        for (int x = 0; x < bits.width(); ++x) {
            matrix[static_cast<size_t>(y)][static_cast<size_t>(x)] = bits.get(x, y);
        }
    }
    return matrix;
}

} // namespace tarlex::labels
