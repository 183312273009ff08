#pragma once

// How the wheel and the page keys move the program's pages, as on any desktop: a drop-down,
// spin box or slider that the pointer passes over while a page scrolls leaves the wheel to the
// page unless it has the focus, and Page Up and Page Down move the page even when the focus
// is not inside it; the keys moved to a control out of sight scroll its area to it. One filter
// on the application, for every screen.

class QApplication;

namespace tarlex::ui {

// Installs the filter once; later calls change nothing.
void installScrollInput(QApplication& application);

// The distance one line of the wheel moves a page: three of them make a notch (the desktop's
// usual wheelScrollLines).
inline constexpr int kScrollLineStep = 20;

} // namespace tarlex::ui
