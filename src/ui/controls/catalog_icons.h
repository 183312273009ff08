#pragma once

// The glyphs of the catalog's pictures, headers and action rows.

#include "ui/icons.h"
#include "ui/kit_icons.h"

#include <array>

namespace tarlex::ui::catalog_icons {

inline constexpr TarlexIcon picture { 0xE0F6, "image" };
inline constexpr TarlexIcon remove = icons::trash;
inline constexpr TarlexIcon backLtr = icons::arrowLeft;
inline constexpr TarlexIcon backRtl = icons::arrowRight;

inline constexpr std::array all { picture, remove, backLtr, backRtl, icons::chevronUp, icons::chevronDown };

} // namespace tarlex::ui::catalog_icons
