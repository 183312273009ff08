#pragma once

// The till's quantity dialogs: a whole count for counted items and packs, a quantity with
// up to three decimals for items that allow them, and the weight or measure of a product
// sold by a measured unit, typed in the unit the scale or tape shows.

#include "features/pos/state/pos_product.h"

#include <QString>

#include <cstdint>
#include <functional>
#include <optional>

class QWidget;

namespace tarlex::pos {

// The typed value of the weigh dialog in the input unit: with decimals for metres, a whole
// number otherwise (0 for an empty or unreadable text).
double weighInputOf(const QString& unitKey, const QString& text);
// What the weigh dialog starts with for a quantity already on the line.
QString weighInitialText(const QString& unitKey, std::optional<int64_t> currentMilli);
// A step button pressed on the typed text.
QString weighStepped(const QString& unitKey, const QString& text, double step);

// A whole count (0 allowed, at most `max` when given); none when dismissed. With a currency
// the running price follows the count.
void showQuantityDialog(QWidget* context, std::optional<QString> currency, int64_t currentCount, QString title,
    int64_t unitPriceMinor, std::optional<QString> unitLabel, std::optional<int64_t> max,
    std::function<void(std::optional<int64_t>)> done);

// A quantity above 0 in thousandths; none when dismissed. Without `currentMilli` the entry
// starts empty (a new line).
void showDecimalQuantityDialog(QWidget* context, std::optional<QString> currency, QString title, int64_t unitPriceMinor,
    QString unitLabel, std::optional<int64_t> currentMilli, std::function<void(std::optional<int64_t>)> done);

// The quantity in thousandths of the product's own unit (above 0); none when dismissed.
// Only for measured units; of the product its names, unit and unit price are used.
void showWeighDialog(QWidget* context, QString currency, std::optional<int64_t> currentMilli, PosProduct product,
    std::function<void(std::optional<int64_t>)> done);

} // namespace tarlex::pos
