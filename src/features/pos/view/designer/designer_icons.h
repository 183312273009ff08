#pragma once

#include "ui/icons.h"

#include <array>

namespace tarlex::pos {

// The layout designer's icons, glyphs of the icon font.
namespace designer_icons {
using ui::TarlexIcon;
inline constexpr TarlexIcon styleCard { 0xE0FF, "layout-grid" };
inline constexpr TarlexIcon styleRow { 0xE1D9, "layout-list" };
inline constexpr TarlexIcon smaller { 0xE11C, "minus" };
inline constexpr TarlexIcon bigger { 0xE13D, "plus" };
inline constexpr TarlexIcon keyboard { 0xE284, "keyboard" };
inline constexpr TarlexIcon reset { 0xE148, "rotate-ccw" };

inline constexpr std::array all { styleCard, styleRow, smaller, bigger, keyboard, reset };
} // namespace designer_icons

} // namespace tarlex::pos
