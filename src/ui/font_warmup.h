#pragma once

// The fonts the screens draw their texts in, set up ahead of the screens that show them. The
// first text laid out in a family, size and weight has Qt match that font through the system's
// font configuration and set up its faces, one to three milliseconds a font on a loaded
// machine; the first screen of a run (the lock screen) lays out a score of them in its first
// build, and each screen opened for the first time pays for the fonts no screen used before.

#include <chrono>

namespace tarlex::ui {

class TarlexTheme;
struct TarlexTextTheme;

enum class FontWarmUp {
    // The styles of the text theme at their own weights and the icon font at the sizes the
    // lock screen draws: what the splash and the lock screen lay out.
    firstScreens,
    // Those, then every style at each weight the screens give it and the icon font at its
    // other usual sizes.
    all,
};

// Sets up the next of the fonts of `text` in `which` until `budget` has passed, at least one
// font a call; whether any are left. Each font is laid out in Latin and Arabic letters and
// digits, so that the faces of both scripts are set up. The fonts stay set up for the rest of
// the process, on the thread that set them up (the application's).
bool warmUpFonts(const TarlexTextTheme& text, std::chrono::microseconds budget, FontWarmUp which = FontWarmUp::all);

// The same for the fonts the till paints in (`till`, the till's theme): its body family, its
// figures and its codes at the pixel sizes and weights of its tiles, cart and keys (a tile's
// stock line fitted down to 7 pixels) and its icons at the weights of the texts beside them, a
// step at a time. Each is also drawn,
// letters, digits and the marks of amounts of both scripts, the Arabic letters in each of their
// joined forms, from each quarter of a pixel, so that the glyphs most names and amounts use are
// rasterized too: the till's first frame after the lock otherwise matches a
// dozen fonts or more and draws every glyph for the first time, nearly two frames long.
bool warmUpTillFonts(const TarlexTheme& till, std::chrono::microseconds budget);

} // namespace tarlex::ui
