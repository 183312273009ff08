#pragma once

// Glyphs of the store settings screens, from the program's icon font.

#include "ui/icons.h"

namespace tarlex::store_settings::icons {

// The font has no crossed-out printer: "ban" says "does not print".
inline constexpr ui::TarlexIcon noPrint { 0xE051, "ban" };
inline constexpr ui::TarlexIcon station { 0xE141, "printer" };
inline constexpr ui::TarlexIcon chevronDown { 0xE06D, "chevron-down" };
inline constexpr ui::TarlexIcon chevronUp { 0xE070, "chevron-up" };
inline constexpr ui::TarlexIcon arrowUp { 0xE04A, "arrow-up" };
inline constexpr ui::TarlexIcon arrowDown { 0xE042, "arrow-down" };
inline constexpr ui::TarlexIcon trash { 0xE18E, "trash-2" };
inline constexpr ui::TarlexIcon plus { 0xE13D, "plus" };
inline constexpr ui::TarlexIcon pencil { 0xE1F9, "pencil" };
inline constexpr ui::TarlexIcon check { 0xE06C, "check" };
inline constexpr ui::TarlexIcon chefHat { 0xE2AC, "chef-hat" };
inline constexpr ui::TarlexIcon coins { 0xE097, "coins" };
inline constexpr ui::TarlexIcon history { 0xE1F5, "history" };
inline constexpr ui::TarlexIcon exchange { 0xE24A, "arrow-left-right" };

} // namespace tarlex::store_settings::icons
