#pragma once

// Qt's own file dialog as the program opens it for saving and opening files: a window of its
// own above the program's, in the user's folder, with the program's words on its buttons.

#include <QFileDialog>

class QWidget;

namespace tarlex {

// The folder a file dialog starts in: the user's documents folder where there is one, else
// the home folder. Never the folder the program happened to be started from.
QString fileDialogStartFolder();

// A non-modal dialog above the window of `context`, deleted when it closes, in the start
// folder, speaking the language of `context`, its side panel as wide as the names in it.
QFileDialog* makeFileDialog(QWidget* context, QFileDialog::AcceptMode mode);
// Shows the dialog above the program's window with the keys in it.
void showFileDialog(QFileDialog& dialog);

} // namespace tarlex
