#pragma once

// The texts on the buttons of Qt's own file dialog, which the program opens as a window of its
// own for saving and opening files.

class QFileDialog;
class QObject;

namespace tarlex {

// Gives the dialog's buttons the program's words for them where its catalogue has them ("Save",
// "Cancel" in the language of `context`), so that a language Qt has no texts of its own for reads
// its own words there. Call it after the accept mode is set.
void useProgramButtonTexts(QFileDialog& dialog, const QObject* context);

} // namespace tarlex
