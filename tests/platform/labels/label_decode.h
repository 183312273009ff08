#pragma once

// Reading label bitmaps back as a scanner would: zxing-cpp in process, and zbarimg (zbar-tools)
// on a PNG, two decoders that share no code with the encoders under test. Also a reader of the
// TSPL bytes a label printer receives.

#define ZX_USE_UTF8
#include <ZXing/ReadBarcode.h>

#include "platform/printing/escpos.h"
#include "support/test_paths.h"

#include <QByteArray>
#include <QDir>
#include <QImage>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <optional>
#include <vector>

namespace tarlex::labels::testing {

// White around the label, so that a symbol at the edge still has its quiet zone.
inline constexpr int kDecodePad = 24;

inline QImage imageOfBitmap(const printing::MonoBitmap& bitmap, int pad = kDecodePad)
{
    QImage image(bitmap.width + 2 * pad, bitmap.height + 2 * pad, QImage::Format_Grayscale8);
    image.fill(255);
    for (int y = 0; y < bitmap.height; ++y) {
        uchar* line = image.scanLine(y + pad);
        for (int x = 0; x < bitmap.width; ++x) {
            if (bitmap.pixel(x, y)) {
                line[x + pad] = 0;
            }
        }
    }
    return image;
}

struct Decoded {
    QString format; // "Code128", "EAN-13", "QRCode"
    QString text;
    QString ecLevel;
};

inline std::optional<Decoded> zxingDecode(const printing::MonoBitmap& bitmap)
{
    const QImage image = imageOfBitmap(bitmap);
    const ZXing::ImageView view(image.constBits(), image.width(), image.height(), ZXing::ImageFormat::Lum,
        static_cast<int>(image.bytesPerLine()));
    ZXing::DecodeHints hints;
    hints.setFormats(ZXing::BarcodeFormat::Code128 | ZXing::BarcodeFormat::EAN13 | ZXing::BarcodeFormat::QRCode);
    hints.setTryHarder(true);
    const ZXing::Result result = ZXing::ReadBarcode(view, hints);
    if (!result.isValid()) {
        return std::nullopt;
    }
    return Decoded { QString::fromLatin1(ZXing::ToString(result.format())), QString::fromStdString(result.text()),
        QString::fromStdString(result.ecLevel()) };
}

// zbarimg's "<SYMBOLOGY>:<text>" lines for the bitmap; empty when it found nothing.
inline QStringList zbarDecode(const printing::MonoBitmap& bitmap)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("label.png"));
    imageOfBitmap(bitmap).save(file);
    QProcess zbar;
    zbar.start(QStringLiteral("zbarimg"), { QStringLiteral("--quiet"), file });
    zbar.waitForFinished(20000);
    QStringList lines;
    for (const QString& line : QString::fromUtf8(zbar.readAllStandardOutput()).split(u'\n')) {
        if (!line.trimmed().isEmpty()) {
            lines.append(line.trimmed());
        }
    }
    return lines;
}

// One job as a label printer reads it.
struct TsplRead {
    QStringList header; // the lines before the first CLS
    struct Row {
        printing::MonoBitmap bitmap; // black as a set bit again
        int copies = 0;
        QString printLine;
    };
    std::vector<Row> rows;
    bool wellFormed = true;
};

inline QByteArray takeLine(const QByteArray& bytes, qsizetype& at, bool& ok)
{
    const qsizetype end = bytes.indexOf("\r\n", at);
    if (end < 0) {
        ok = false;
        return {};
    }
    QByteArray line = bytes.mid(at, end - at);
    at = end + 2;
    return line;
}

inline TsplRead readTspl(const QByteArray& bytes)
{
    TsplRead read;
    qsizetype at = 0;
    bool ok = true;
    while (ok && at < bytes.size()) {
        const QByteArray line = takeLine(bytes, at, ok);
        if (!ok) {
            break;
        }
        if (line != "CLS") {
            if (!read.rows.empty()) {
                ok = false; // only rows may follow the first row
                break;
            }
            read.header.append(QString::fromLatin1(line));
            continue;
        }
        const QByteArray prefix = "BITMAP 0,0,";
        if (!bytes.mid(at).startsWith(prefix)) {
            ok = false;
            break;
        }
        const qsizetype fieldsEnd = bytes.indexOf(",0,", at + prefix.size());
        const QList<QByteArray> fields = bytes.mid(at + prefix.size(), fieldsEnd - at - prefix.size()).split(',');
        const int stride = fields.value(0).toInt();
        const int height = fields.value(1).toInt();
        at = fieldsEnd + 3;
        TsplRead::Row row;
        row.bitmap = printing::MonoBitmap::blank(stride * 8, height);
        const QByteArray data = bytes.mid(at, static_cast<qsizetype>(stride) * height);
        for (qsizetype i = 0; i < data.size(); ++i) {
            row.bitmap.bytes[i] = static_cast<char>(~data[i]);
        }
        at += data.size();
        takeLine(bytes, at, ok); // the line end after the data
        row.printLine = QString::fromLatin1(takeLine(bytes, at, ok));
        row.copies = row.printLine.section(u' ', 1).section(u',', 0, 0).toInt();
        read.rows.push_back(std::move(row));
    }
    read.wellFormed = ok;
    return read;
}

} // namespace tarlex::labels::testing
