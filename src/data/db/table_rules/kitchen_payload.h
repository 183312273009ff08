#pragma once

// The kitchen lines of a table round, as stored in `payload` of `table_rounds`:
// {"zeilen": [{"nameI18n": {...}, "quantity": "1.500"}, ...]}, one entry per line of the
// round in its order. The quantity is thousandths written with exactly three decimals.

#include "data/db/column_values.h"

#include <QString>

#include <optional>
#include <vector>

namespace tarlex {

struct KitchenPayloadLine {
    I18nMap nameI18n;
    int64_t quantityMilli = 0;
    bool operator==(const KitchenPayloadLine&) const = default;
};

// 1500 -> "1.500", 250 -> "0.250", -250 -> "-0.250", 0 -> "0.000".
QString kitchenQuantityText(int64_t quantityMilli);
// The inverse of kitchenQuantityText: an optional "-", digits, "." and exactly three
// digits; none for any other text or a value outside int64.
std::optional<int64_t> parseKitchenQuantity(const QString& text);

JsonMap kitchenPayload(const std::vector<KitchenPayloadLine>& lines);
// The lines of a stored payload. A payload that has no "zeilen" list gives no lines; an
// entry that is not an object or whose quantity is not in the written form is left out.
std::vector<KitchenPayloadLine> readKitchenPayload(const JsonMap& payload);

} // namespace tarlex
