#pragma once

// The icon glyphs of the till's header, product side and summary bar (the committed icon
// font's code points).

namespace tarlex::pos::glyphs {

inline constexpr char32_t arrowLeft = 0xE048;
inline constexpr char32_t arrowRight = 0xE049;
inline constexpr char32_t shiftOpen = 0xE087; // clock
inline constexpr char32_t shiftMissing = 0xE62A; // clock-alert
inline constexpr char32_t chevronDown = 0xE06D;
inline constexpr char32_t chevronUp = 0xE070;
inline constexpr char32_t soundOn = 0xE1AB; // volume-2
inline constexpr char32_t soundOff = 0xE1AC; // volume-x
inline constexpr char32_t printOn = 0xE5F5; // printer-check
inline constexpr char32_t printOff = 0xE141; // printer
inline constexpr char32_t fullScreenOn = 0xE11A; // minimize
inline constexpr char32_t fullScreenOff = 0xE112; // maximize
inline constexpr char32_t design = 0xE0FF; // layout-grid
inline constexpr char32_t lock = 0xE10B;
inline constexpr char32_t pay = 0xE0AA; // credit-card
inline constexpr char32_t send = 0xE152;
inline constexpr char32_t cart = 0xE15C;
inline constexpr char32_t quick = 0xE1F5; // history
inline constexpr char32_t camera = 0xE064;
inline constexpr char32_t customAmount = 0xE1BC; // calculator
inline constexpr char32_t itemsShown = 0xE0BA; // eye
inline constexpr char32_t itemsHidden = 0xE0BB; // eye-off
inline constexpr char32_t noResults = 0xE4AD; // search-x
inline constexpr char32_t emptyCatalog = 0xE2CC; // package-open
inline constexpr char32_t add = 0xE13D; // plus
inline constexpr char32_t clear = 0xE1B2; // x
inline constexpr char32_t measured = 0xE212; // scale
inline constexpr char32_t counted = 0xE129; // package
inline constexpr char32_t check = 0xE06C;
inline constexpr char32_t substitutes = 0xE3BD; // pill

} // namespace tarlex::pos::glyphs
