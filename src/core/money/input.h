#pragma once

#include <QString>

#include <cstdint>

namespace tarlex {

// Arabic-Indic (U+0660..U+0669) and Persian (U+06F0..U+06F9) digits to ASCII, the Arabic
// decimal separator U+066B to "." and the Arabic thousands separator U+066C to ",".
// Everything else, surrogate pairs included, is copied unchanged.
QString normalizeDigits(const QString& text);

// A text read as ECMAScript's Number() conversion reads it: trimmed with jsTrim; empty
// gives 0; "Infinity", "+Infinity", "-Infinity"; signed decimal literals with optional
// exponent ("5.", ".5", "1e3"); unsigned 0x/0o/0b integer literals. Anything else is NaN.
// No digit mapping is applied. Literals beyond the double range give ±Infinity or ±0 as
// in ECMAScript; base-2/8/16 literals of any length give the correctly rounded double.
double parseJsNumber(const QString& text);

enum class MoneyReadKind { empty, invalid, ok };

// "MoneyReadKind.ok"
QString toString(MoneyReadKind kind);

// The result of the strict money reader: the kind, and the amount (0 unless ok).
struct MoneyRead {
    MoneyReadKind kind = MoneyReadKind::empty;
    int64_t minor = 0;

    static const MoneyRead& emptyRead();
    static const MoneyRead& invalidRead();
    static MoneyRead ok(int64_t minor) { return { MoneyReadKind::ok, minor }; }

    friend bool operator==(const MoneyRead&, const MoneyRead&) = default;
    // "ok(1250)", "empty", "invalid"
    QString toString() const;
};

// Largest amount, in minor units, that money input accepts (2^31 − 1).
inline constexpr int64_t kMaxMoneyInputMinor = 2'147'483'647;

// Strict reader for prices typed in forms: tells empty, invalid and valid apart, accepts
// local digits, removes white space and understands "." and "," as decimal or grouping
// marks by the currency's minor digits. Never raises.
MoneyRead readMoneyInput(const QString& text, const QString& currencyCode);

// Lenient reader for keypads and amount fields: the first "," counts as decimal point,
// anything unreadable, zero or non-finite gives 0, and so does an amount whose magnitude
// is above kMaxMoneyInputMinor. An unknown currency raises the getCurrency error, but
// only for text that reads as a non-zero number.
int64_t moneyInputToMinor(const QString& text, const QString& currencyCode);

} // namespace tarlex
