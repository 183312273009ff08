#pragma once

#include <QString>

#include <optional>

namespace tarlex {

// An in-store scale barcode: "2", five item-code digits, five value digits, two more.
struct WeightBarcode {
    QString itemCode; // exactly five digits, leading zeros kept
    int value = 0; // 0..99999

    bool operator==(const WeightBarcode&) const = default;
};

// "WeightBarcode(itemCode, value)".
QString toString(const WeightBarcode& code);

// The parts of a 13-digit code starting with "2"; anything else gives none. The check
// digit is not verified: what the value means is the caller's decision.
std::optional<WeightBarcode> parseWeightBarcode(const QString& code);

} // namespace tarlex
