#pragma once

#include "app_state/timer/app_timer.h"

#include <chrono>
#include <cstdint>
#include <memory>
#include <vector>

namespace tarlex::test {

// Timers that run only when the test moves time on: advance() fires every timer that falls
// due in that stretch, in order of their due times.
class FakeTimerFactory final : public app_state::TimerFactory {
public:
    std::unique_ptr<app_state::AppTimer> createTimer() override;

    void advance(std::chrono::milliseconds step);
    int64_t nowMs() const { return m_now; }
    // Active timers just now.
    int activeCount() const;

    struct Slot {
        bool active = false;
        bool repeating = false;
        int64_t interval = 0;
        int64_t due = 0;
        std::function<void()> fire;
    };

private:
    int64_t m_now = 0;
    std::vector<std::weak_ptr<Slot>> m_slots;
};

} // namespace tarlex::test
