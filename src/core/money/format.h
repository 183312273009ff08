#pragma once

#include "core/format/number.h"

#include <QString>

#include <cstdint>

namespace tarlex {

// Conversions between minor units and major-unit numbers, cash rounding and exchange-rate
// conversion. Every operation that needs a currency's digits raises the unknown-currency
// ArgumentError of getCurrency for a code it does not know.

// jsRound(value × 10^minorUnits), the product taken on doubles.
int64_t toMinor(const QString& currencyCode, double value);

// amountMinor ÷ 10^minorUnits as a double.
double toMajor(int64_t amountMinor, const QString& currencyCode);

// The nearest multiple of step (halves upwards) when step > 1, else the amount unchanged.
int64_t roundCashStep(int64_t amountMinor, int64_t step);

// roundCashStep with the currency's cash step.
int64_t roundCash(int64_t amountMinor, const QString& currencyCode);

// Exchange-rate conversion in exact integer arithmetic; one base unit is
// rateMicros / 1,000,000 other units. The result is the nearest whole minor unit, halves
// upwards for either sign (-2.5 units give -2), so a negative amount converts to the
// negated conversion of its positive amount except at exact halves. A result outside int64
// raises a RangeError.
// convertFromBase: base minor units -> other minor units.
int64_t convertFromBase(int64_t amountMinor, const QString& baseCode, const QString& otherCode, int64_t rateMicros);
// convertToBase: other minor units -> base minor units. A rate of 0 raises an ArgumentError.
int64_t convertToBase(int64_t amountMinor, const QString& baseCode, const QString& otherCode, int64_t rateMicros);

// The amount with the currency's minor digits and narrow symbol in the locale's profile.
QString formatMoney(int64_t amountMinor, const QString& currencyCode, const QString& localeTag,
    SignDisplay signDisplay = SignDisplay::auto_);

// The same number without symbol.
QString formatMoneyPlain(int64_t amountMinor, const QString& currencyCode, const QString& localeTag);

} // namespace tarlex
