#pragma once

// The entry text of the till's money keypads: an amount written the way a cashier types it,
// and the rule for one more key. Every keypad of the till (payment, rate, custom amount,
// discount) goes through these two, so that they all accept and refuse the same keys.

#include <QString>

#include <cstdint>
#include <optional>

namespace tarlex::pos {

// The amount as entry text: whole units for a currency without minor digits ("75250"),
// otherwise the major amount without trailing zeros ("12.5", "12", "0.05"). A code that is
// neither built in nor registered counts as a currency without minor digits.
QString minorToInput(int64_t amountMinor, const QString& currencyCode);

// `text` with `key` appended, or none when the key is refused: a second point, a point in a
// currency without minor digits, more fraction digits than the currency has, or a tenth digit
// before the point. Leading zeros are dropped as digits follow them ("007" reads "7").
std::optional<QString> appendAmountKey(const QString& text, const QString& key, const QString& currencyCode);

} // namespace tarlex::pos
