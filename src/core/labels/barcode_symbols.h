#pragma once

// The dark and light modules of the linear symbols a label carries (Code 128 and EAN-13),
// the choice of symbol for a code, and the stamping of modules into a one-bit bitmap: rows
// of `bytesPerRow` bytes, the leftmost dot in the most significant bit, a set bit black.

#include "core/labels/label_options.h"

#include <QByteArray>
#include <QString>

#include <optional>
#include <vector>

namespace tarlex::labels {

// Left to right, true for a dark module, from the first bar to the last: no quiet zones.
using Modules = std::vector<bool>;
// Rows top to bottom, each left to right, true for a dark module; no quiet zone.
using ModuleMatrix = std::vector<std::vector<bool>>;

enum class ResolvedKind { ean13, code128, qr };

struct KindResolution {
    std::optional<ResolvedKind> kind; // none: the label carries no barcode
    // EAN-13 was asked for and the code is no valid EAN-13.
    bool barcodeFallback = false;

    friend bool operator==(const KindResolution&, const KindResolution&) = default;
};

// Not empty, and every character from the space (32) to the tilde (126).
bool isCode128Text(const QString& text);

// Start character, an optional change to code set C and the data values; no check character,
// no stop. Code set A and the function characters are never used. A RangeError "Code128
// kennt nur ASCII 32…126" for a text that isCode128Text refuses.
std::vector<int> code128Values(const QString& text);

// Values, check character and stop: 11 modules a value and 13 for the stop.
Modules code128Modules(const QString& text);

// The 95 modules of the EAN-13 symbol of a valid 13-digit code; a RangeError "kein gültiger
// EAN-13" for any other text.
Modules ean13Modules(const QString& code);

// Which symbol a code gets under a symbology setting.
KindResolution resolveKind(const QString& code, LabelSymbology symbology);

// Sets the dots of every dark module, each `moduleWidth` dots wide and `barHeight` rows high,
// from (x, y); returns the width drawn. Dots beyond the bitmap are left out.
int drawModules(
    QByteArray& bits, int bytesPerRow, const Modules& modules, int x, int y, int moduleWidth, int barHeight);

// Sets a square of `moduleSize` dots for every dark module of the matrix, from (x, y).
void drawMatrix(QByteArray& bits, int bytesPerRow, const ModuleMatrix& matrix, int x, int y, int moduleSize);

// Sets the dots of the rectangle [x, x + width) × [y, y + height), clipped to the bitmap.
void fillDots(QByteArray& bits, int bytesPerRow, int x, int y, int width, int height);

} // namespace tarlex::labels
