#pragma once

// Scrolls a widget into view inside the scroll area that holds it: after the next frame (so
// that a form that has just shown its errors is laid out), when the target is still shown,
// its top comes to rest at a tenth of the viewport's height from the top, easing out over
// 250 ms (at once with reduced motion).

class QWidget;

namespace tarlex::ui {

void revealInScroll(QWidget* target);

} // namespace tarlex::ui
