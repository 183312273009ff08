#pragma once

// Writes again, in another language's forms, a value that the program's formatters wrote in
// one language: an amount with its currency's symbol, a number with its grouping and decimal
// marks, a date (with or without its time), a day of the year and a month. Only a text that
// is such a value as a whole, and reads as one value only, is written again: an English
// "29.12" is a day and a number alike and stays, so do digits the program never writes
// (Arabic-Indic ones), codes, phone numbers and names.

#include <QString>

#include <optional>

namespace tarlex {

// The value in the forms of `to` (catalogue codes or locale tags: ar, ckb, kmr, en, de); none
// when the text is no value of `from`'s forms, reads two ways there, or reads the same in both.
std::optional<QString> rewriteValue(const QString& text, const QString& from, const QString& to);

} // namespace tarlex
