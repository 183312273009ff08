/*
 * Names the till's pictures, pairing a code point with the glyph's own name. The code points lie
 * in Unicode's private use area, so they mean a picture just in the font made for them, and
 * drawIcon sets the icon font before writing one. The constants are inline, so a function such as
 * expiryTagIcon can return a reference that stays valid for the whole run. The array at the end
 * gathers copies of them so that the set can be walked.
 */
#pragma once

#include "ui/icons.h"

#include <array>

namespace tarlex::pos {

// The till's cart icons, glyphs of the icon font.
namespace pos_icons {
using ui::TarlexIcon;
inline constexpr TarlexIcon minus { 0xE11C, "minus" };
inline constexpr TarlexIcon plus { 0xE13D, "plus" };
inline constexpr TarlexIcon remove { 0xE18E, "trash-2" };
// paintPharmacyBadges draws this glyph alone as the whole fridge badge, while place stands before
// the shelf text in its badge.
inline constexpr TarlexIcon fridge { 0xE165, "snowflake" };
inline constexpr TarlexIcon place { 0xE111, "map-pin" };
inline constexpr TarlexIcon discount { 0xE132, "percent" };
inline constexpr TarlexIcon approved { 0xE241, "badge-check" };
inline constexpr TarlexIcon lineDiscount { 0xE17F, "tag" };
inline constexpr TarlexIcon walkIn { 0xE19F, "user" };
inline constexpr TarlexIcon customer { 0xE1A0, "user-check" };
inline constexpr TarlexIcon send { 0xE152, "send" };
inline constexpr TarlexIcon sendAndPay { 0xE097, "coins" };
inline constexpr TarlexIcon pay { 0xE204, "wallet" };
inline constexpr TarlexIcon debt { 0xE5B8, "hand-coins" };
inline constexpr TarlexIcon tables { 0xE2F6, "utensils" };
inline constexpr TarlexIcon pickup { 0xE15B, "shopping-bag" };
inline constexpr TarlexIcon chevronDown { 0xE06D, "chevron-down" };
inline constexpr TarlexIcon chevronUp { 0xE070, "chevron-up" };
inline constexpr TarlexIcon close { 0xE1B2, "x" };
inline constexpr TarlexIcon weigh { 0xE212, "scale" };
// This glyph name and that of rate differ just in word order: arrow-left-right at 0xE24A here,
// arrow-right-left at 0xE417 there. Check the code point as well as the name when changing either.
inline constexpr TarlexIcon switchUnit { 0xE24A, "arrow-left-right" };
inline constexpr TarlexIcon levels { 0xE211, "chevrons-up-down" };
inline constexpr TarlexIcon mark { 0xE06C, "check" };
inline constexpr TarlexIcon park { 0xE12E, "pause" };
inline constexpr TarlexIcon clear { 0xE28F, "eraser" };
inline constexpr TarlexIcon emptyCart { 0xE4EA, "shopping-basket" };
inline constexpr TarlexIcon search { 0xE151, "search" };
inline constexpr TarlexIcon notFound { 0xE533, "barcode" };
inline constexpr TarlexIcon create { 0xE268, "package-plus" };
inline constexpr TarlexIcon rate { 0xE417, "arrow-right-left" };
// expiryTagIcon maps the badge kinds to this icon and the two after it, with expiryMonth also as
// its fallback.
inline constexpr TarlexIcon expired { 0xE127, "octagon-alert" };
inline constexpr TarlexIcon expiryWeek { 0xE296, "hourglass" };
inline constexpr TarlexIcon expiryMonth { 0xE304, "calendar-clock" };
inline constexpr TarlexIcon bill { 0xE3D3, "receipt" };
// The till's header, product side and summary bar.
inline constexpr TarlexIcon shiftOpen { 0xE087, "clock" };
inline constexpr TarlexIcon shiftMissing { 0xE62A, "clock-alert" };
inline constexpr TarlexIcon soundOn { 0xE1AB, "volume-2" };
inline constexpr TarlexIcon soundOff { 0xE1AC, "volume-x" };
inline constexpr TarlexIcon autoPrintOn { 0xE5F5, "printer-check" };
inline constexpr TarlexIcon autoPrintOff { 0xE141, "printer" };
// The full-screen pair pictures the next action, so the "on" state carries minimize. The sound
// pair above pictures the current state instead.
inline constexpr TarlexIcon fullScreenOn { 0xE11A, "minimize" };
inline constexpr TarlexIcon fullScreenOff { 0xE112, "maximize" };
inline constexpr TarlexIcon design { 0xE0FF, "layout-grid" };
inline constexpr TarlexIcon lock { 0xE10B, "lock" };
inline constexpr TarlexIcon cart { 0xE15C, "shopping-cart" };
inline constexpr TarlexIcon quick { 0xE1F5, "history" };
inline constexpr TarlexIcon camera { 0xE064, "camera" };
inline constexpr TarlexIcon customAmount { 0xE1BC, "calculator" };
inline constexpr TarlexIcon itemsShown { 0xE0BA, "eye" };
inline constexpr TarlexIcon itemsHidden { 0xE0BB, "eye-off" };
inline constexpr TarlexIcon noResults { 0xE4AD, "search-x" };
inline constexpr TarlexIcon emptyCatalog { 0xE2CC, "package-open" };
inline constexpr TarlexIcon counted { 0xE129, "package" };
inline constexpr TarlexIcon substitutes { 0xE3BD, "pill" };

// Type and length are deduced from the list, so nothing ties it to the declarations above: a new
// icon still compiles when it is not named here, but is then absent from the array.
inline constexpr std::array all { minus, plus, remove, fridge, place, discount, approved, lineDiscount, walkIn,
    customer, send, sendAndPay, pay, debt, tables, pickup, chevronDown, chevronUp, close, weigh, switchUnit, levels,
    mark, park, clear, emptyCart, search, notFound, create, rate, expired, expiryWeek, expiryMonth, bill, shiftOpen,
    shiftMissing, soundOn, soundOff, autoPrintOn, autoPrintOff, fullScreenOn, fullScreenOff, design, lock, cart, quick,
    camera, customAmount, itemsShown, itemsHidden, noResults, emptyCatalog, counted, substitutes };
} // namespace pos_icons

} // namespace tarlex::pos
