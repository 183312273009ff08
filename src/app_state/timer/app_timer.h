#pragma once

// Timers of the frame (auto-lock, the PIN pause, the lock screen's clock) are made through
// an injectable factory, so that tests drive time by hand instead of sleeping.

#include "core/state/provider.h"

#include <chrono>
#include <functional>
#include <memory>

namespace tarlex::app_state {

class AppTimer {
public:
    virtual ~AppTimer() = default;
    // (Re)starts the timer: `fire` runs once after `interval`, or every `interval` when
    // repeating, until stop() or destruction.
    virtual void start(std::chrono::milliseconds interval, bool repeating, std::function<void()> fire) = 0;
    virtual void stop() = 0;
    virtual bool isActive() const = 0;
};

class TimerFactory {
public:
    virtual ~TimerFactory() = default;
    virtual std::unique_ptr<AppTimer> createTimer() = 0;
};

// Timers on the Qt event loop.
std::shared_ptr<TimerFactory> qtTimerFactory();

extern const state::Provider<std::shared_ptr<TimerFactory>> timerFactoryProvider;

} // namespace tarlex::app_state
