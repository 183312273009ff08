#pragma once

#include <QList>

class QWidget;

namespace tarlex::ui {

// The text inputs around `focus` in reading order: rows from top to bottom, within a row in
// the reading direction. Only inputs that can take the focus now count, inside the same
// sheet (or else window) as `focus`; empty when `focus` is not one of them.
QList<QWidget*> textFieldsAround(QWidget* focus);
// The input after `focus`, or none when it is the last or not in the list.
QWidget* nextTextField(QWidget* focus);

} // namespace tarlex::ui
