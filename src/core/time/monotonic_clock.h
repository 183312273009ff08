#pragma once

#include <QElapsedTimer>

#include <cstdint>

namespace tarlex {

// Time elapsed since a fixed start, unaffected by changes of the system time: what the
// corrected clock measures wall-clock jumps against.
class MonotonicClock {
public:
    virtual ~MonotonicClock() = default;
    virtual int64_t elapsedMicros() const = 0;
};

// A stopwatch started when it is made.
class Stopwatch final : public MonotonicClock {
public:
    Stopwatch() { m_timer.start(); }
    int64_t elapsedMicros() const override { return m_timer.nsecsElapsed() / 1000; }

private:
    QElapsedTimer m_timer;
};

} // namespace tarlex
