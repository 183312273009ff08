#pragma once

// Reads barcodes out of a picture with zxing-cpp: the camera's formats (EAN-13, EAN-8,
// UPC-A, UPC-E, Code 128, Code 39, Code 93, ITF, QR Code, Data Matrix), every symbol of the
// picture with its corners. Pure and thread-safe: the camera runs it on a worker thread.

#include "platform/scanner/camera/camera_scanner.h"

#include <QImage>

namespace tarlex::scanner {

BarcodeCapture decodeBarcodes(const QImage& image);

// The barcodes of a picture file; none when it cannot be read as a picture.
std::optional<BarcodeCapture> decodeBarcodeFile(const QString& path);

} // namespace tarlex::scanner
