#pragma once

#include "core/time/clock.h"

#include <chrono>

namespace tarlex {

// A clock that stands still until a test sets or advances it.
class FakeClock final : public Clock {
public:
    explicit FakeClock(int64_t unixMillis = 0);
    explicit FakeClock(const QDateTime& time);

    int64_t nowMillis() const override;

    void set(int64_t unixMillis);
    void set(const QDateTime& time);
    void advance(std::chrono::milliseconds step);

private:
    int64_t m_millis;
};

} // namespace tarlex
