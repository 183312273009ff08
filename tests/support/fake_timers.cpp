/*
 * Fires timers by time that is moved by hand. A FakeTimer writes its state into a slot shared with
 * the factory, and advance searches these slots for the next one due. The factory holds the slots
 * weakly, so a destroyed timer drops out of the search.
 */
#include "support/fake_timers.h"

#include <limits>

namespace tarlex::test {

namespace {

// Asks the factory for the time on each start, so the factory must outlive the timers still in
// use.
class FakeTimer final : public app_state::AppTimer {
public:
    FakeTimer(std::shared_ptr<FakeTimerFactory::Slot> slot, const FakeTimerFactory& clock)
        : m_slot(std::move(slot))
        , m_clock(clock)
    {
    }
    ~FakeTimer() override { m_slot->active = false; }

    void start(std::chrono::milliseconds interval, bool repeating, std::function<void()> fire) override
    {
        m_slot->active = true;
        m_slot->repeating = repeating;
        m_slot->interval = interval.count();
        m_slot->due = m_clock.nowMs() + interval.count();
        m_slot->fire = std::move(fire);
    }
    void stop() override { m_slot->active = false; }
    bool isActive() const override { return m_slot->active; }

private:
    std::shared_ptr<FakeTimerFactory::Slot> m_slot;
    const FakeTimerFactory& m_clock;
};

} // namespace

std::unique_ptr<app_state::AppTimer> FakeTimerFactory::createTimer()
{
    auto slot = std::make_shared<Slot>();
    m_slots.push_back(slot);
    return std::make_unique<FakeTimer>(std::move(slot), *this);
}

void FakeTimerFactory::advance(std::chrono::milliseconds step)
{
    const int64_t end = m_now + step.count();
    while (true) {
        std::shared_ptr<Slot> next;
        for (const std::weak_ptr<Slot>& weak : m_slots) {
            std::shared_ptr<Slot> slot = weak.lock();
            // On equal due times the timer created first wins, because only a strictly earlier one
            // replaces it.
            if (slot && slot->active && slot->due <= end && (!next || slot->due < next->due))
                next = slot;
        }
        if (!next)
            break;
        m_now = next->due;
        // The slot is moved on or switched off before the callback, which may itself stop or
        // restart the timer. A 10 ms repeating timer started at 0 fires at 10, 20 and 30 during
        // advance(35). The step of at least 1 ms lets the loop end for an interval of 0.
        if (next->repeating)
            next->due += std::max<int64_t>(next->interval, 1);
        else
            next->active = false;
        // A copy is called, since the callback may start the timer again and replace slot->fire
        // while it runs.
        const std::function<void()> fire = next->fire;
        if (fire)
            fire();
    }
    m_now = end;
}

int FakeTimerFactory::activeCount() const
{
    int count = 0;
    for (const std::weak_ptr<Slot>& weak : m_slots) {
        if (const std::shared_ptr<Slot> slot = weak.lock(); slot && slot->active)
            ++count;
    }
    return count;
}

} // namespace tarlex::test
