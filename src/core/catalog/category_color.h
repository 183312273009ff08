#pragma once

// The colour codes of categories: "#" and six hexadecimal digits, compared without regard to
// letter case, and the palette a new category takes its colour from.

#include <QString>
#include <QStringList>

#include <array>
#include <cstdint>
#include <optional>

namespace tarlex {

// The twelve palette codes in the order they are offered and handed out.
extern const std::array<QString, 12> kCategoryPalette;
// The colour of a category that was never given one (the column's default).
extern const QString kDefaultCategoryColor;

// The 0xRRGGBB value of a code: its first "#" removed, the rest must be six hexadecimal
// digits; none otherwise.
std::optional<uint32_t> readHexColor(const QString& code);

// The first palette code that none of `used` names (in any letter case); the default colour
// when all twelve are taken.
QString freeCategoryColor(const QStringList& used);

// The picker's choices: a selected code outside the palette first, then the palette.
QStringList categoryColorChoices(const QString& selected);

} // namespace tarlex
