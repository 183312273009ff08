#pragma once

#include "core/labels/barcode_symbols.h"

#include <QString>

namespace tarlex::labels {

// The QR symbol of a text as UTF-8 bytes, error correction level M, the smallest version
// that holds it and the encoder's mask; N rows of N modules, no quiet zone. A RangeError
// "leerer QR-Text" for an empty text; a text too long for any version fails in the encoder.
ModuleMatrix qrMatrix(const QString& text);

} // namespace tarlex::labels
