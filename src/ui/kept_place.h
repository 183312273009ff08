#pragma once

// A part that comes and goes with what is being typed (a read-back under a field, an amount in
// its currency, a warning) has its place from the start, so that nothing below it moves under
// the pointer that is about to click there.

class QLabel;
class QWidget;

namespace tarlex::ui {

// The label's line is there while it is empty: it stays shown and takes an empty text instead
// of going, one line of its own font high.
void keepLinePlace(QLabel& label);

// The widget keeps its room while hidden, so that hiding and showing it moves nothing.
void keepPlaceWhileHidden(QWidget& widget);

} // namespace tarlex::ui
