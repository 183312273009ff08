#pragma once

// Pauses and time limits of the printer transports (the gaps between Bluetooth LE chunks, a
// scan's length, a connect's limit) go through one injectable scheduler, so that tests move
// time on by hand instead of sleeping.

#include <chrono>
#include <functional>
#include <memory>

class QObject;

namespace tarlex::printing {

class PrintScheduler {
public:
    virtual ~PrintScheduler() = default;
    // Runs `task` once on the event loop after `delay`, unless `context` is destroyed first.
    virtual void after(std::chrono::milliseconds delay, QObject* context, std::function<void()> task) = 0;
};

// Single-shot timers of the Qt event loop.
std::shared_ptr<PrintScheduler> qtPrintScheduler();

} // namespace tarlex::printing
