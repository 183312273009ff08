#pragma once

// Lengths on labels: millimetres with one decimal in the settings, printer dots at 8 per
// millimetre everywhere after that.

#include <QString>

namespace tarlex::labels {

inline constexpr int kDotsPerMm = 8;

// The nearest integer, halves away from zero (2.5 gives 3, −2.5 gives −3): the rounding of
// lengths, dots and font sizes on labels.
long long roundHalfAway(double value);

// A length in mm as printer dots: mm × 8 rounded, halves away from zero.
int mmToDots(double mm);

// round(value × 10) / 10, halves away from zero.
double roundToTenth(double value);

// roundToTenth of the value, then clamped into [lowest, highest].
double clampLabelMm(double value, double lowest, double highest);

// A length as the label screens and the printer commands write it: rounded to one decimal,
// then a whole number without a decimal point ("40"), any other value as its shortest
// decimal text ("40.5"). No unit.
QString mmText(double mm);

} // namespace tarlex::labels
