#pragma once

#include <array>

namespace tarlex::ui {

// A glyph of the icon font: its code point and its name in the font's code point map.
struct TarlexIcon {
    char32_t codePoint;
    const char* glyphName;
};

namespace icons {
inline constexpr TarlexIcon arrowLeft { 0xE048, "arrow-left" };
inline constexpr TarlexIcon arrowRight { 0xE049, "arrow-right" };
inline constexpr TarlexIcon chevronLeft { 0xE06E, "chevron-left" };
inline constexpr TarlexIcon chevronRight { 0xE06F, "chevron-right" };
inline constexpr TarlexIcon circleAlert { 0xE077, "circle-alert" };
inline constexpr TarlexIcon ellipsis { 0xE0B6, "ellipsis" };
inline constexpr TarlexIcon refresh { 0xE145, "refresh-cw" };
inline constexpr TarlexIcon wifiOff { 0xE1AF, "wifi-off" };
inline constexpr TarlexIcon close { 0xE1B2, "x" };
inline constexpr TarlexIcon circleCheck { 0xE226, "circle-check" };
inline constexpr TarlexIcon info { 0xE0F9, "info" };
inline constexpr TarlexIcon triangleAlert { 0xE193, "triangle-alert" };
inline constexpr TarlexIcon inbox { 0xE0F7, "inbox" };
inline constexpr TarlexIcon clock { 0xE087, "clock" };

// Every icon above, for the check against the committed font.
inline constexpr std::array all { arrowLeft, arrowRight, chevronLeft, chevronRight, circleAlert, ellipsis, refresh,
    wifiOff, close, circleCheck, info, triangleAlert, inbox, clock };
} // namespace icons

} // namespace tarlex::ui
