#pragma once

// The customer display's waits (the till's wait for the display's hello, the display's
// connection tries) go through one injectable scheduler, so that tests move time on by hand.

#include <chrono>
#include <functional>
#include <memory>

class QObject;

namespace tarlex::platform {

class DisplayScheduler {
public:
    virtual ~DisplayScheduler() = default;
    // Runs `task` once on the event loop after `delay`, unless `context` is destroyed first.
    virtual void after(std::chrono::milliseconds delay, QObject* context, std::function<void()> task) = 0;
};

// Single-shot timers of the Qt event loop.
std::shared_ptr<DisplayScheduler> qtDisplayScheduler();

} // namespace tarlex::platform
