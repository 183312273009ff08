#pragma once

#include "core/time/monotonic_clock.h"

#include <chrono>

namespace tarlex {

// A stopwatch that stands still until a test advances it.
class FakeMonotonicClock final : public MonotonicClock {
public:
    int64_t elapsedMicros() const override { return m_micros; }
    void advance(std::chrono::microseconds step) { m_micros += step.count(); }

private:
    int64_t m_micros = 0;
};

} // namespace tarlex
