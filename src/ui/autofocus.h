#pragma once

// A control that asks for the focus as it appears takes it on the next turn of the event
// loop, after the screen around it is built, unless the focus moved meanwhile: a field the
// user has begun to type into (or that a screen put the focus back into after rebuilding
// itself) keeps its keys.

class QWidget;

namespace tarlex::ui {

void autofocusSoon(QWidget& target);

} // namespace tarlex::ui
