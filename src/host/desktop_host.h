#pragma once

#include <QSize>
#include <QSizeF>

#include <functional>
#include <memory>
#include <optional>

class QRect;
class QWidget;

namespace tarlex::host {

// The main window's content size for a screen whose available area (without panels,
// menu bar or dock) is `available`: 90 % of each side, the width capped at 1280 and the
// height at 800, each cap on its own.
QSizeF contentSizeFor(QSizeF available);

// The smallest content the user can shrink the window to, screen or no screen.
inline constexpr QSize kMinimumContentSize { 360, 560 };

// Where the host learns the primary screen's available area; none when there is no
// screen. Tests put a fixed geometry here.
using ScreenGeometrySource = std::function<std::optional<QRect>()>;
ScreenGeometrySource primaryScreenGeometry();

// The window set-up, in this order: content size from the screen (skipped without one),
// minimum content size, centred on the screen. The platform's facilities need no registration
// here: the application reaches each through its provider.
void setUpMainWindow(QWidget& window, const ScreenGeometrySource& screen);

// The window's title ("Tarlex") and its minimum size of 360 x 600, which raises the height
// of the host's minimum content size. Never fails: an error of the window calls is written
// to the debug log and the window stays as the host made it.
inline constexpr QSize kMinimumWindowSize { 360, 600 };
void configureDesktopWindow(QWidget& window);

// Creates the main window with an empty root for the application to fill.
std::unique_ptr<QWidget> createMainWindow();

} // namespace tarlex::host
