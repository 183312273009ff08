#pragma once

// Return and Enter press the focused button, as Space does. Qt's buttons take Return only in
// a dialog; the program's screens are pages in one window, where a Return on "Next", a link or
// a tile was lost and the only key left was Space, which few users think of. A widget or page
// that gives Return a meaning of its own (a form that sends, a tile that goes on) keeps it: the
// press comes only when nothing on the way to the window took the key.

class QApplication;

namespace tarlex::ui {

// Installs the filter once; later calls change nothing.
void installReturnPressesButtons(QApplication& application);

} // namespace tarlex::ui
