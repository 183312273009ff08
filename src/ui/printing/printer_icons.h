/*
 * Pairs each printer role and page control with a code point in Unicode's private use area and a
 * glyph name. Such a code point has a meaning only in the icon font, so text drawn in another font
 * would not show the symbol. The constant is named for its role and the string for the picture,
 * which is why serial carries "cable".
 */
#pragma once

#include "ui/icons.h"

#include <array>

namespace tarlex::printing::icons {

// One glyph per printer role, the same on every printer screen.
inline constexpr ui::TarlexIcon printer { 0xE141, "printer" };
inline constexpr ui::TarlexIcon network { 0xE125, "network" };
inline constexpr ui::TarlexIcon usb { 0xE356, "usb" };
inline constexpr ui::TarlexIcon bluetooth { 0xE05C, "bluetooth" };
inline constexpr ui::TarlexIcon bluetoothLe { 0xE1BA, "bluetooth-searching" };
inline constexpr ui::TarlexIcon serial { 0xE4E3, "cable" };
inline constexpr ui::TarlexIcon systemPrinter { 0xE5F5, "printer-check" };
inline constexpr ui::TarlexIcon share { 0xE156, "share-2" };
inline constexpr ui::TarlexIcon a4 { 0xE0CC, "file-text" };
// The controls of the printer pages.
inline constexpr ui::TarlexIcon more { 0xE0B7, "ellipsis-vertical" };
inline constexpr ui::TarlexIcon off { 0xE401, "circle-off" };
inline constexpr ui::TarlexIcon minus { 0xE11C, "minus" };
inline constexpr ui::TarlexIcon plus { 0xE13D, "plus" };
inline constexpr ui::TarlexIcon busy { 0xE10A, "loader-circle" };

// The array's size follows from this list, but its contents do not follow from the constants
// above: a new icon must be added here by hand.
inline constexpr std::array all { printer, network, usb, bluetooth, bluetoothLe, serial, systemPrinter, share, a4, more,
    off, minus, plus, busy };

} // namespace tarlex::printing::icons
