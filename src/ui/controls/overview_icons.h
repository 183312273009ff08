/*
 * Defines icon glyphs as compile-time constants, each pairing a code point with an icon name, and
 * gathers them in one array for code that needs to go through the whole set.
 */
#pragma once

// The glyphs of the product overview, its offers section, alternatives and information rows.

#include "ui/icons.h"

#include <array>

namespace tarlex::catalog::overview_icons {

inline constexpr ui::TarlexIcon offers { 0xE132, "percent" };
inline constexpr ui::TarlexIcon add { 0xE13D, "plus" };
inline constexpr ui::TarlexIcon edit { 0xE1F9, "pencil" };
inline constexpr ui::TarlexIcon stop { 0xE083, "circle-stop" };
inline constexpr ui::TarlexIcon label { 0xE141, "printer" };
inline constexpr ui::TarlexIcon more { 0xE0B7, "ellipsis-vertical" };
inline constexpr ui::TarlexIcon hidden { 0xE0BB, "eye-off" };
inline constexpr ui::TarlexIcon chevronRight { 0xE06F, "chevron-right" };
inline constexpr ui::TarlexIcon chevronLeft { 0xE06E, "chevron-left" };
inline constexpr ui::TarlexIcon picture { 0xE0F6, "image" };
inline constexpr ui::TarlexIcon notFound { 0xE4AD, "search-x" };

// Type and length are deduced from this list. A glyph added above has to be added here too, as
// nothing else links them.
inline constexpr std::array all { offers, add, edit, stop, label, more, hidden, chevronRight, chevronLeft, picture,
    notFound };

} // namespace tarlex::catalog::overview_icons
