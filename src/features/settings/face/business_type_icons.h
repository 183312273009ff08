#pragma once

#include "ui/icons.h"

namespace tarlex::ui::store_icons {

// The glyphs of the business types' profiles, and the supermarket's cart for a type without one.
inline constexpr TarlexIcon pill { 0xE3BD, "pill" };
inline constexpr TarlexIcon shirt { 0xE1CA, "shirt" };
inline constexpr TarlexIcon utensilsCrossed { 0xE2F7, "utensils-crossed" };
inline constexpr TarlexIcon coffee { 0xE096, "coffee" };
inline constexpr TarlexIcon croissant { 0xE2AE, "croissant" };
inline constexpr TarlexIcon smartphone { 0xE163, "smartphone" };
inline constexpr TarlexIcon wrench { 0xE1B1, "wrench" };
inline constexpr TarlexIcon printer { 0xE141, "printer" };
inline constexpr TarlexIcon beef { 0xE3A5, "beef" };
inline constexpr TarlexIcon hammer { 0xE0EC, "hammer" };
inline constexpr TarlexIcon scissors { 0xE14E, "scissors" };
inline constexpr TarlexIcon sprayCan { 0xE495, "spray-can" };
inline constexpr TarlexIcon bookOpen { 0xE05F, "book-open" };
inline constexpr TarlexIcon tabletSmartphone { 0xE50A, "tablet-smartphone" };
inline constexpr TarlexIcon shoppingCart { 0xE15C, "shopping-cart" };

} // namespace tarlex::ui::store_icons
