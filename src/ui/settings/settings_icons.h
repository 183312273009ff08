#pragma once

#include "ui/icons.h"

#include <array>

namespace tarlex::ui::icons {

// The glyphs of the settings page kit.
inline constexpr TarlexIcon copy { 0xE09E, "copy" };
inline constexpr TarlexIcon checkMark { 0xE06C, "check" };

inline constexpr std::array settingsAll { copy, checkMark };

} // namespace tarlex::ui::icons
