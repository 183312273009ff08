#pragma once

// The same executable started again by the till as the customer display: that process
// takes a different road at the very first step of start-up and runs nothing of the till
// (no database, no key-value store, no sign-in, no sync): one window that shows what the
// till sends over the link.

#include <QRect>
#include <QString>

#include <functional>
#include <optional>

class QWidget;

namespace tarlex::platform {
struct CustomerDisplayLaunch;
struct ScreenListing;
} // namespace tarlex::platform

namespace tarlex::host {

// True when the environment variable TARLEX_CUSTOMER_DISPLAY is present and not empty.
// `environment` reads a variable (the process environment when not given).
bool isCustomerDisplayProcess(const std::function<std::optional<QString>(const char*)>& environment = {});

// The whole life of the display process; its exit code (0 in every case the till causes).
int runCustomerDisplayProcess(int argc, char** argv);

// Where the display's window goes: the visible frame of the named screen (the last one of
// that id), else of the first screen that is not the primary one; none when there is no such
// screen, and the window then stays a centred 1024 × 640 window.
std::optional<QRect> displayWindowBounds(const platform::ScreenListing& listing, const std::optional<QString>& screen);

// Sizes and places the window; true when it was put on a target screen (and is to go full
// screen). Failures are written as debug lines and leave the window as it is.
bool prepareWindow(QWidget& window, const platform::CustomerDisplayLaunch& launch);

// The folder the till's logo files lie in (the application's data folder).
QString customerDisplaySupportFolder();

} // namespace tarlex::host
