#pragma once

#include <QString>

class QWidget;

namespace tarlex::testing {

// Saves a grab of `widget` as <test output>/screens/<name>.png so that anyone can look at
// the screen a test drove; returns the file's path, or an empty text when saving failed.
QString saveScreenGrab(QWidget& widget, const QString& name);

} // namespace tarlex::testing
