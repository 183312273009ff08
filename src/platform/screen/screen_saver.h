#pragma once

// Keeping the display awake on a Linux desktop: the session's screen saver is asked over the
// session bus to hold off (org.freedesktop.ScreenSaver Inhibit) and to let go again
// (UnInhibit). The hold belongs to the bus connection, so it also ends when the program does.

#include <QString>

#include <functional>
#include <memory>

namespace tarlex::platform {

class ScreenSaverInhibitor {
public:
    using Failed = std::function<void(const QString& error)>;

    virtual ~ScreenSaverInhibitor() = default;
    // Holds the screen saver off (true) or lets it go (false); asking twice for the same changes
    // nothing. `failed` hears, on the UI thread, when the bus or the screen saver refused.
    virtual void setInhibited(bool on, Failed failed) = 0;
};

// Over the bus at `busAddress`, the session bus when it is empty.
std::shared_ptr<ScreenSaverInhibitor> desktopScreenSaver(const QString& busAddress = {});

} // namespace tarlex::platform
