#pragma once

// A keyboard-wedge scanner types only characters, not the kind of symbol it read. The
// scanner test shows a best guess of that kind from the characters alone.

#include <QString>

#include <optional>

namespace tarlex {

enum class Symbology { ean13, ean8, upcA, upcE, itf14, gs1, code39, code128, qr, dataMatrix, weightLabel };

// The kind's usual name ("EAN-13", "Code 128" …); none for `qr` and `weightLabel`, whose
// labels are the catalogue's.
std::optional<QString> symbologyFixedName(Symbology symbology);

// EAN-13, EAN-8, UPC-A, UPC-E and scale labels.
bool isRetailSymbology(Symbology symbology);

// The probable kind of the trimmed text: an AIM identifier ("]E0", "]C1" …) first, then web
// addresses, GS1 element strings with a GTIN, the character set and, for digits, the length
// and check digit. Anything undecided is Code 128.
Symbology guessSymbology(const QString& text);

} // namespace tarlex
