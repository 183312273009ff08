#pragma once

#include <QString>

#include <concepts>
#include <cstdint>

namespace tarlex {

// The three fixed number profiles. Every profile writes ASCII digits; none consults the
// device's locale data (QLocale and ICU write Arabic-Indic digits for Arabic).
//   arIQ (ar, ckb, kmr): "," groups, "." decimals, U+200E before "-" and "+"
//   en (every other language): "," groups, "." decimals
//   deDE (de): "." groups, "," decimals
enum class NumberProfile { arIQ, en, deDE };

// When a sign is written, as the sign display modes of ECMAScript's Intl.NumberFormat.
// (`auto_` because `auto` is a C++ keyword.)
enum class SignDisplay { auto_, always, exceptZero, negative, never };

NumberProfile numberProfileFor(const QString& localeTag);

struct DecimalFormat {
    bool grouping = true;
    int maxFractionDigits = 3;
    int minFractionDigits = 0;
    SignDisplay signDisplay = SignDisplay::auto_;
};

// A number in the locale's profile. Doubles are rounded on their shortest decimal text
// (half away from zero at the first cut-off digit), never on the binary value.
// NaN gives "NaN", an infinity its sign and "∞".
QString formatDecimal(double value, const QString& localeTag, const DecimalFormat& options = {});
QString formatDecimal(int64_t value, const QString& localeTag, const DecimalFormat& options = {});

template <std::integral T>
requires(!std::same_as<T, int64_t> && !std::same_as<T, bool>) QString
    formatDecimal(T value, const QString& localeTag, const DecimalFormat& options = {})
{
    return formatDecimal(static_cast<int64_t>(value), localeTag, options);
}

// value / 10^scale, exactly: the number of an integer count of tenths, hundredths, ... with
// the options' grouping, fraction digits and sign display.
QString formatScaled(int64_t value, int scale, const QString& localeTag, const DecimalFormat& options = {});

// An amount of minor units with exactly minorDigits fraction digits and the currency's
// narrow symbol, placed by profile: deDE "-9.876,50 €", arIQ RLM + sign + number + NBSP +
// symbol, en sign + symbol (+ NBSP unless the symbol ends in a symbol or separator) +
// number.
QString formatCurrencyMinor(int64_t amountMinor, const QString& currencyCode, const QString& localeTag, int minorDigits,
    SignDisplay signDisplay = SignDisplay::auto_);

// The same number without symbol and marks, sign display auto.
QString formatMinorPlain(int64_t amountMinor, const QString& localeTag, int minorDigits);

// The short symbol of a currency for the locale's profile, or the code itself.
QString narrowCurrencySymbol(const QString& currencyCode, const QString& localeTag);

} // namespace tarlex
