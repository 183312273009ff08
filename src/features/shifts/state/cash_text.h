#pragma once

// The typed cash of the open and close sheets: per currency a plain text of ASCII digits and
// at most one "." (empty: nothing typed yet; "0" is a typed zero), kept as typed and read
// into minor units only when needed.

#include <QString>

#include <optional>

namespace tarlex::shifts {

// The text after `key` ("0".."9", "00", "." or ","), or none when the key is refused: a
// second point, a point in a currency without decimals, more decimals than the currency
// has, or more than 9 digits counting the currency's decimals. Leading zeros of the whole
// part go as keys arrive; "," is stored as ".".
std::optional<QString> appendCashKey(const QString& text, const QString& key, int decimals);

// The text without its last character.
QString backspaceCash(const QString& text);

// Minor units of the currency: 0 for the empty text; money of a known currency; for a code
// no table knows the whole number before the point (0 when it is none).
int64_t cashTextToMinor(const QString& text, const QString& currencyCode);

} // namespace tarlex::shifts
