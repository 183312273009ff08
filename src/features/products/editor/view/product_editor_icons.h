#pragma once

// The glyphs of the product form's pharmacy card and more details panel.

#include "ui/icons.h"
#include "ui/kit_icons.h"

#include <array>

namespace tarlex::product_editor::product_editor_icons {

inline constexpr ui::TarlexIcon medicine { 0xE3BD, "pill" };

inline constexpr std::array all { medicine, ui::icons::chevronDown, ui::icons::chevronUp };

} // namespace tarlex::product_editor::product_editor_icons
