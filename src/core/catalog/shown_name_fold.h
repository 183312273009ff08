#pragma once

// The folding of a product's shown name for sorting: Arabic-Indic and extended Arabic-Indic
// digits to ASCII digits; tanwin, short vowels, shadda, sukun, superscript alef, tatweel and
// the joiners and direction marks removed; alef, heh, yeh, waw and kaf variants to their base
// letter. The 46 foldings of the sort key, applied in one pass: no folding yields a character
// that another one folds, so one pass gives what the 46 in turn give.

#include <QString>

#include <array>
#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

namespace tarlex {

// The foldings in their fixed order: the character and what it becomes (none: removed).
const std::vector<std::pair<char16_t, std::optional<char16_t>>>& shownNameFoldTable();

// The table by the low byte of the code point, for the two blocks it touches (U+0600 …
// U+06FF and U+2000 … U+20FF): -2 keeps the character, -1 removes it, anything else is the
// character it becomes.
struct ShownNameFoldMap {
    std::array<int32_t, 0x100> arabic {};
    std::array<int32_t, 0x100> marks {};
};
const ShownNameFoldMap& shownNameFoldMap();

QString foldShownName(const QString& text);

} // namespace tarlex
