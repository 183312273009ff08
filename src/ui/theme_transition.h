#pragma once

class QWidget;

namespace tarlex::ui {

class TarlexTheme;

// Puts `theme` on `root` as applyTheme does, with the old look fading out over it in 200 ms,
// linearly (at once while reduced motion is on or the root is not shown). Returns the fading
// layer while it lasts, or none.
QWidget* applyThemeAnimated(QWidget& root, const TarlexTheme& theme);

} // namespace tarlex::ui
