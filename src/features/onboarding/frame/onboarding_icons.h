/*
 * Names icon glyphs as compile-time constants, each pairing a code point from Unicode's private
 * use area with the icon's name. Such code points mean nothing by themselves: the icon font has to
 * assign them, so number and name must change together.
 */
#pragma once

#include "ui/icons.h"

namespace tarlex::onboarding::icons {

// The glyphs of the first-start screens and of the business types.
inline constexpr ui::TarlexIcon pill { 0xE3BD, "pill" };
inline constexpr ui::TarlexIcon shirt { 0xE1CA, "shirt" };
// The constant is the camel-case form of the quoted name, as a C++ identifier can't hold a hyphen.
inline constexpr ui::TarlexIcon utensilsCrossed { 0xE2F7, "utensils-crossed" };
inline constexpr ui::TarlexIcon coffee { 0xE096, "coffee" };
inline constexpr ui::TarlexIcon croissant { 0xE2AE, "croissant" };
inline constexpr ui::TarlexIcon smartphone { 0xE163, "smartphone" };
inline constexpr ui::TarlexIcon wrench { 0xE1B1, "wrench" };
inline constexpr ui::TarlexIcon printer { 0xE141, "printer" };
inline constexpr ui::TarlexIcon beef { 0xE3A5, "beef" };
inline constexpr ui::TarlexIcon hammer { 0xE0EC, "hammer" };
inline constexpr ui::TarlexIcon scissors { 0xE14E, "scissors" };
inline constexpr ui::TarlexIcon sprayCan { 0xE495, "spray-can" };
inline constexpr ui::TarlexIcon bookOpen { 0xE05F, "book-open" };
inline constexpr ui::TarlexIcon tabletSmartphone { 0xE50A, "tablet-smartphone" };
inline constexpr ui::TarlexIcon shoppingCart { 0xE15C, "shopping-cart" };
inline constexpr ui::TarlexIcon userPlus { 0xE1A2, "user-plus" };
inline constexpr ui::TarlexIcon logIn { 0xE10D, "log-in" };
inline constexpr ui::TarlexIcon check { 0xE06C, "check" };
inline constexpr ui::TarlexIcon chefHat { 0xE2AC, "chef-hat" };
inline constexpr ui::TarlexIcon users { 0xE1A4, "users" };
inline constexpr ui::TarlexIcon wallet { 0xE204, "wallet" };
inline constexpr ui::TarlexIcon banknote { 0xE052, "banknote" };
// Write icons::clock where the C library's clock() is declared too: with a using directive at
// global scope, plain clock would be ambiguous.
inline constexpr ui::TarlexIcon clock { 0xE087, "clock" };
inline constexpr ui::TarlexIcon calculator { 0xE1BC, "calculator" };
inline constexpr ui::TarlexIcon partyPopper { 0xE343, "party-popper" };
inline constexpr ui::TarlexIcon packagePlus { 0xE268, "package-plus" };
inline constexpr ui::TarlexIcon archiveRestore { 0xE2CD, "archive-restore" };

} // namespace tarlex::onboarding::icons
