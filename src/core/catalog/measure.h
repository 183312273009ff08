#pragma once

#include "core/catalog/units.h"

#include <QString>

#include <cstdint>
#include <vector>

namespace tarlex {

// Input rules of the five measured units (kg, g, liter, ml, meter). A kilogram product is
// typed in grams, stepped by 50 g; a metre product is typed in metres with decimals.
// Every operation taking a measured unit key raises ArgumentError("unit", key,
// "Keine gemessene Einheit") for any other key: callers test isMeasured first.

bool isMeasured(const QString& unitKey);
QString inputUnit(const QString& unitKey);
bool inputAllowsDecimal(const QString& unitKey);
double stepSize(const QString& unitKey);
std::vector<double> stepButtons(const QString& unitKey);

// The number to show in the input field for a quantity in the unit (1.25 kg -> 1250).
double inputFromQuantity(const QString& unitKey, double quantity);
// The quantity in the unit for a typed number, to three decimals; 0 for nothing sensible.
double quantityFromInput(const QString& unitKey, double typed);
// The quantity for the integer of a weight label (grams, millilitres, centimetres).
double quantityFromLabel(const QString& unitKey, int64_t labelValue);
// jsRound(quantity × 1000).
int64_t quantityToMilli(double quantity);

// Exactly three decimals for a measured unit, none for any other.
QString formatQuantity(const QString& unitKey, const QString& localeTag, double quantity);
// Up to three decimals for a unit that takes decimals, none otherwise.
QString formatQuantityFor(const UnitDef& def, const QString& localeTag, double quantity);

} // namespace tarlex
