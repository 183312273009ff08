#pragma once

// The glyphs of the discount dialogs, from the icon font.

namespace tarlex::pos::discount_icons {

inline constexpr char32_t rule = 0xE479; // badge-percent
inline constexpr char32_t percent = 0xE132; // percent
inline constexpr char32_t amount = 0xE052; // banknote
inline constexpr char32_t coupon = 0xE5B0; // ticket-percent
inline constexpr char32_t couponRemove = 0xE1B2; // x

} // namespace tarlex::pos::discount_icons
