/*
 * Names the settings glyphs once, as compile-time pairs of a code point and the glyph's name, so
 * that screens refer to an icon by its purpose and not by its number. The code points lie in
 * Unicode's private use area and show the intended picture only in the icon font, so number and
 * name have to be changed together.
 */
#pragma once

// Glyphs of the settings index and the screens it leads to, from the program's icon font.

#include "ui/icons.h"

namespace tarlex::settings_hub::icons {

inline constexpr ui::TarlexIcon features { 0xE18C, "toggle-right" };
inline constexpr ui::TarlexIcon setupHelp { 0xE412, "sparkles" };
inline constexpr ui::TarlexIcon store { 0xE3E4, "store" };
inline constexpr ui::TarlexIcon units { 0xE212, "scale" };
inline constexpr ui::TarlexIcon tax { 0xE132, "percent" };
inline constexpr ui::TarlexIcon payments { 0xE0AA, "credit-card" };
inline constexpr ui::TarlexIcon kitchen { 0xE2AC, "chef-hat" };
inline constexpr ui::TarlexIcon currencies { 0xE097, "coins" };
inline constexpr ui::TarlexIcon printer { 0xE141, "printer" };
inline constexpr ui::TarlexIcon scanner { 0xE535, "scan-barcode" };
inline constexpr ui::TarlexIcon backup { 0xE0AD, "database" };
inline constexpr ui::TarlexIcon branch { 0xE0E2, "git-branch" };
inline constexpr ui::TarlexIcon account { 0xE461, "circle-user" };
inline constexpr ui::TarlexIcon language { 0xE0FE, "languages" };
inline constexpr ui::TarlexIcon appearance { 0xE2B2, "sun-moon" };
// One glyph for each of the three theme modes that themeLabel() puts into words.
inline constexpr ui::TarlexIcon themeSystem { 0xE11D, "monitor" };
inline constexpr ui::TarlexIcon themeLight { 0xE178, "sun" };
inline constexpr ui::TarlexIcon themeDark { 0xE11E, "moon" };
inline constexpr ui::TarlexIcon customerDisplay { 0xE195, "tv" };
inline constexpr ui::TarlexIcon labels { 0xE17F, "tag" };
inline constexpr ui::TarlexIcon autoLock { 0xE1E0, "timer" };
inline constexpr ui::TarlexIcon ownPin { 0xE4A3, "key-round" };
// Not interchangeable with retry below, which has an arrow glyph of its own. The short name also
// matches the POSIX function sync(), so qualify it instead of importing the whole namespace.
inline constexpr ui::TarlexIcon sync { 0xE145, "refresh-cw" };
inline constexpr ui::TarlexIcon about { 0xE0F9, "info" };
inline constexpr ui::TarlexIcon update { 0xE0B2, "download" };
inline constexpr ui::TarlexIcon check { 0xE06C, "check" };
// Warning is the triangle and error the circle; the two names are easily swapped.
inline constexpr ui::TarlexIcon warning { 0xE193, "triangle-alert" };
inline constexpr ui::TarlexIcon error { 0xE077, "circle-alert" };
inline constexpr ui::TarlexIcon retry { 0xE148, "rotate-ccw" };
inline constexpr ui::TarlexIcon licences { 0xE45F, "scroll-text" };
inline constexpr ui::TarlexIcon offline { 0xE1AF, "wifi-off" };
inline constexpr ui::TarlexIcon sound { 0xE1AB, "volume-2" };
inline constexpr ui::TarlexIcon reset { 0xE18E, "trash-2" };

} // namespace tarlex::settings_hub::icons
