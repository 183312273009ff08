#pragma once

#include <QString>

#include <optional>

namespace tarlex {

// Text rules that must give the same results as the cloud service, which follows the
// ECMAScript definitions. QString::trimmed() and QString::toUpper() differ from them.

// ECMAScript white space (String.prototype.trim and the regular expression class \s):
// U+0009..U+000D, U+0020, U+00A0, U+1680, U+2000..U+200A, U+2028, U+2029, U+202F,
// U+205F, U+3000, U+FEFF. Not U+0085, not U+180E.
bool isJsWhiteSpace(char32_t c);

// The text without leading and trailing ECMAScript white space; a text with nothing to
// trim comes back as the same (shared) string.
QString jsTrim(const QString& text);
// The trimmed text, or none when there is none or nothing is left of it.
std::optional<QString> jsTrimmedOrNone(const std::optional<QString>& text);

// Trimming for settings and phone texts: the ECMAScript set plus U+0085 (NEXT LINE).
bool isTrimSpace(char32_t c);
QString trimSpace(const QString& text);

// The text with every run of ECMAScript white space removed.
QString removeJsWhiteSpace(const QString& text);

// The text with every run of ECMAScript white space replaced by one space (not trimmed):
// the first step of cleaning a name typed by a user.
QString collapseJsWhiteSpace(const QString& text);

// A double as ECMAScript writes it: whole numbers below 10^15 as plain integers ("3",
// "-12", "0" for -0), everything else in the shortest round-trip form ("2.5", "1e-7",
// "1e+21", "NaN", "Infinity", "-Infinity").
QString jsNumberText(double x);

// Locale-independent upper case: simple Unicode upper-case mapping per code point, with
// the unconditional expansions ECMAScript applies ("ß" -> "SS", "ﬁ" -> "FI", ...).
QString upperCaseLikeJs(const QString& text);

} // namespace tarlex
