#pragma once

// How far into its frame a window is. Qt paints every widget a window has to update in one
// event of the window, one widget after another: a widget that paints in parts (a grid whose
// cells may wait for the next frame) asks how long the widgets painted before it took, so that
// the whole frame, not only its own part, stays within a frame's time.

#include <chrono>

class QWidget;

namespace tarlex::ui {

// Starts timing the frames of `widget`'s window; later calls for the same window change
// nothing. A widget calls it once it is shown, before the paints it times.
void watchFrames(QWidget& widget);

// The time since `widget`'s window last began a frame, while that is within the longest a
// frame may take; zero in a window not watched. Asked by a paint of the window's frame, the time
// the widgets before it took; asked outside a frame (a widget painted at once), an
// overestimate, which a widget painting in parts takes as less time left.
std::chrono::nanoseconds timeIntoFrame(const QWidget& widget);

} // namespace tarlex::ui
