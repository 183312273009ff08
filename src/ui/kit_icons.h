/*
 * Adds further glyph constants to the icons namespace that icons.h opens, so a name used there
 * cannot be used again here. Code takes a glyph by its constant, while the string beside the code
 * point is the glyph's name in the font and may differ from it. Both halves of a pair must be
 * changed together, and a new constant has to be entered in kitAll by hand.
 */
#pragma once

#include "ui/icons.h"

#include <array>

namespace tarlex::ui::icons {

// The glyphs of the buttons, fields, pads, chips and the style guide.
inline constexpr TarlexIcon search { 0xE151, "search" };
inline constexpr TarlexIcon check { 0xE06C, "check" };
inline constexpr TarlexIcon plus { 0xE13D, "plus" };
// The font calls this glyph "delete"; the constant for removing a record is trash.
inline constexpr TarlexIcon backspace { 0xE0AE, "delete" };
inline constexpr TarlexIcon calendar { 0xE063, "calendar" };
inline constexpr TarlexIcon chevronDown { 0xE06D, "chevron-down" };
inline constexpr TarlexIcon chevronUp { 0xE070, "chevron-up" };
inline constexpr TarlexIcon phone { 0xE133, "phone" };
inline constexpr TarlexIcon printer { 0xE141, "printer" };
// Named "trash-2" in the font. kindGlyph returns it too, so a change here also alters how kinds
// are drawn.
inline constexpr TarlexIcon trash { 0xE18E, "trash-2" };
inline constexpr TarlexIcon package { 0xE129, "package" };
inline constexpr TarlexIcon users { 0xE1A4, "users" };
inline constexpr TarlexIcon banknote { 0xE052, "banknote" };
// Also the glyph kindGlyph falls back to for an icon it has no case for.
inline constexpr TarlexIcon wallet { 0xE204, "wallet" };
inline constexpr TarlexIcon bookOpen { 0xE05F, "book-open" };
// Drawn for KindIcon::shoppingCart, under a shorter name than the font's.
inline constexpr TarlexIcon cart { 0xE15C, "shopping-cart" };
inline constexpr TarlexIcon receipt { 0xE3D3, "receipt" };
inline constexpr TarlexIcon chartColumn { 0xE2A3, "chart-column" };
inline constexpr TarlexIcon settings { 0xE154, "settings" };
inline constexpr TarlexIcon dashboard { 0xE1C1, "layout-dashboard" };
inline constexpr TarlexIcon sun { 0xE178, "sun" };
inline constexpr TarlexIcon moon { 0xE11E, "moon" };
inline constexpr TarlexIcon monitor { 0xE11D, "monitor" };
inline constexpr TarlexIcon cloudCheck { 0xE66E, "cloud-check" };
inline constexpr TarlexIcon cloudUpload { 0xE091, "cloud-upload" };
inline constexpr TarlexIcon cloudOff { 0xE08D, "cloud-off" };
inline constexpr TarlexIcon cloudAlert { 0xE633, "cloud-alert" };
inline constexpr TarlexIcon handCoins { 0xE5B8, "hand-coins" };
inline constexpr TarlexIcon menu { 0xE115, "menu" };
inline constexpr TarlexIcon store { 0xE3E4, "store" };
inline constexpr TarlexIcon creditCard { 0xE0AA, "credit-card" };
inline constexpr TarlexIcon smartphone { 0xE163, "smartphone" };
inline constexpr TarlexIcon scanBarcode { 0xE535, "scan-barcode" };
inline constexpr TarlexIcon sparkles { 0xE412, "sparkles" };
// A glyph of its own, not another name for sparkles: the code points are 0xE47E and 0xE412.
inline constexpr TarlexIcon sparkle { 0xE47E, "sparkle" };
// The same code point that makePasswordField writes out as its prefix icon.
inline constexpr TarlexIcon lock { 0xE10B, "lock" };
inline constexpr TarlexIcon ellipsisVertical { 0xE0B7, "ellipsis-vertical" };
inline constexpr TarlexIcon dot { 0xE44F, "dot" };

// The array's length is deduced from the list, so a constant left out causes no error; it is just
// missing for whoever walks the array. The glyphs of icons.h are not repeated here, they stand in
// all.
inline constexpr std::array kitAll { search, check, plus, backspace, calendar, chevronDown, chevronUp, phone, printer,
    trash, package, users, banknote, wallet, bookOpen, cart, receipt, chartColumn, settings, dashboard, sun, moon,
    monitor, cloudCheck, cloudUpload, cloudOff, cloudAlert, handCoins, menu, store, creditCard, smartphone, scanBarcode,
    sparkles, sparkle, lock, ellipsisVertical, dot };

} // namespace tarlex::ui::icons
