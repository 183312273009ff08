/*
 * Gathers the glyph constants of the onboarding screens in one namespace, so that callers can pass
 * an icon by name.
 */
#pragma once

#include "features/settings/face/business_type_icons.h"
#include "ui/icons.h"

namespace tarlex::onboarding::icons {

// The glyphs of the first-start screens, two of them shared with the business types.
using ui::store_icons::printer;
using ui::store_icons::shoppingCart;

// The number selects the glyph and must match the icon font; nothing here checks it against the
// name beside it. Being inline constexpr, the constants can be included in many sources without
// duplicate definitions.
inline constexpr ui::TarlexIcon userPlus { 0xE1A2, "user-plus" };
inline constexpr ui::TarlexIcon logIn { 0xE10D, "log-in" };
inline constexpr ui::TarlexIcon check { 0xE06C, "check" };
inline constexpr ui::TarlexIcon chefHat { 0xE2AC, "chef-hat" };
inline constexpr ui::TarlexIcon users { 0xE1A4, "users" };
inline constexpr ui::TarlexIcon wallet { 0xE204, "wallet" };
inline constexpr ui::TarlexIcon banknote { 0xE052, "banknote" };
inline constexpr ui::TarlexIcon clock { 0xE087, "clock" };
inline constexpr ui::TarlexIcon calculator { 0xE1BC, "calculator" };
inline constexpr ui::TarlexIcon partyPopper { 0xE343, "party-popper" };
inline constexpr ui::TarlexIcon packagePlus { 0xE268, "package-plus" };
inline constexpr ui::TarlexIcon archiveRestore { 0xE2CD, "archive-restore" };

} // namespace tarlex::onboarding::icons
