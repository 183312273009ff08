#pragma once

// Small rules on scanned codes that the till, its camera and the scanner settings share:
// digits typed in Arabic scripts, the EAN-13 completion of a scale label and the check
// digit of retail codes.

#include <QString>
#include <QStringView>

namespace tarlex {

// The text with Arabic-Indic (U+0660–U+0669) and Extended Arabic-Indic (U+06F0–U+06F9)
// digits replaced by "0"–"9"; every other character stays.
QString latinizeBarcodeDigits(const QString& text);

// The EAN-13 check digit of the first twelve characters (weights 1, 3, 1, 3 … from the left,
// character code − 48), 0 … 9 whatever the characters are: the one digit sum of every EAN-13
// rule (scale labels, coupon codes, internal product codes).
int ean13CheckOf(QStringView text);

// The text followed by the EAN-13 check digit of its first twelve characters (weights 1, 3,
// 1, 3 … from the left, character code − 48). Only twelve characters are weighed, whatever
// the text's length.
QString withCheckDigit(const QString& text);

// The text without its leading zeros; the empty text when it has none (so an unchanged
// text gives "").
QString stripZeros(const QString& text);

// At least two ASCII digits whose last is the GS1 check digit of the others (weights 3, 1,
// 3 … from the digit left of the last): GTIN-8, GTIN-12, GTIN-13 and GTIN-14 alike.
bool gtinCheckValid(const QString& text);

// Eight ASCII digits of number system 0 or 1 whose check digit (the eighth) is that of the
// UPC-A code the six middle digits expand to.
bool upcECheckValid(const QString& text);

// 8, 12 or 13 ASCII digits whose last digit is the GTIN check digit of the others: what a
// retail scanner reads from EAN-8, UPC-A and EAN-13 symbols.
bool isRetailCode(const QString& text);

// A 13-digit code whose last digit is the EAN-13 check digit of the first twelve.
bool hasValidEan13CheckDigit(const QString& code);

} // namespace tarlex
