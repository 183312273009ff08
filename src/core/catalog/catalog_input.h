#pragma once

// Numbers typed into the catalog's forms (product form, stock sheets, overview, offers):
// quantities in thousandths, percentages in basis points, whole counts and prices in minor
// units, in Latin or Arabic-script digits with a point or a comma as decimal mark, all with
// one closed set of error codes; and the stored integers written back as field texts.

#include <QString>

#include <cstdint>
#include <optional>

namespace tarlex {

// Why a typed number was refused; each code has one message (inputErrorText).
enum class InputError {
    required,
    invalidNumber,
    invalidAmount,
    notPositive,
    notWhole,
    negative,
    percentRange,
    duplicate
};

// "InputError." followed by the value's name.
QString toString(InputError error);

// The outcome of a parse: a value, or an error, or neither when the field was empty and not
// required ("nothing entered", which callers tell apart from a value of 0).
template <class T = int64_t> struct Parsed {
    std::optional<T> value;
    std::optional<InputError> error;

    static Parsed of(T v) { return { v, std::nullopt }; }
    static Parsed failed(InputError e) { return { std::nullopt, e }; }
    static Parsed nothing() { return {}; }
    bool isNothing() const { return !value && !error; }
    friend bool operator==(const Parsed&, const Parsed&) = default;
};

// Trimmed, Arabic-script digits and separators made ASCII, then the first "," (only the
// first) turned into ".": "١٢٫٥" and "12,5" give "12.5", "1,234.5" gives "1.234.5".
QString normalizeNumberInput(const QString& text);

// A quantity in thousandths: any number of fraction digits rounded to thousandths (halves
// towards positive infinity). `wholeOnly` refuses fractions of a unit.
Parsed<int64_t> parseQuantityMilli(const QString& text, bool wholeOnly, bool allowZero = true, bool required = false);
// A whole count (zero allowed, not required).
Parsed<int64_t> parseWholeNumber(const QString& text);
// A rate from 0 to 100 percent in basis points; always required.
Parsed<int64_t> parsePercentBp(const QString& text);
// A price in minor units of the currency, read by the strict money reader (grouping marks
// and both decimal marks understood); 0 is a value.
Parsed<int64_t> parseMoneyMinor(const QString& text, const QString& currencyCode, bool required = false);

// 2500 → "2.5", 3000 → "3", 1 → "0.001", -1500 → "-1.5".
QString milliToInput(int64_t milli);
// 1500 → "15", 1250 → "12.5", 5 → "0.05".
QString bpToPercentInput(int64_t bp);
// 2599 with 2 digits → "25.99", 100 → "1.00", 7000 with 0 digits → "7000"; trailing zeros stay.
QString minorToInput(int64_t minor, int minorDigits);

} // namespace tarlex
