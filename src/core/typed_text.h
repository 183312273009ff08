#pragma once

// Characters that typed and pasted text carries beyond what the rules compare: digits of
// the Arabic keyboards and the invisible marks that set the writing direction.

#include <QString>

namespace tarlex {

// The ASCII digit of an Arabic-Indic (U+0660..U+0669) or Persian (U+06F0..U+06F9) digit;
// any other character unchanged.
char32_t latinDigit(char32_t c);

// Every Arabic-Indic and Persian digit of a text as its ASCII digit; everything else,
// surrogate pairs included, is copied unchanged.
QString latinDigits(QString text);

// The Arabic letter mark, the left-to-right and right-to-left marks, the embeddings and
// overrides (U+202A..U+202E) and the isolates (U+2066..U+2069).
bool isDirectionMark(char32_t c);

} // namespace tarlex
