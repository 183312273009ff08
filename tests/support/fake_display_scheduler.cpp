/*
 * Runs delayed tasks on a simulated time that only advance moves, ordered by due time and then by
 * request.
 */
#include "support/fake_display_scheduler.h"

#include <algorithm>

namespace tarlex::test {

void FakeDisplayScheduler::after(std::chrono::milliseconds delay, QObject* context, std::function<void()> task)
{
    m_asked.push_back(delay.count());
    m_tasks.push_back({ m_now + delay.count(), m_order++, context, std::move(task) });
}

void FakeDisplayScheduler::advance(std::chrono::milliseconds step)
{
    const int64_t end = m_now + step.count();
    while (true) {
        auto next = std::min_element(m_tasks.begin(), m_tasks.end(),
            [](const Task& a, const Task& b) { return a.due != b.due ? a.due < b.due : a.order < b.order; });
        if (next == m_tasks.end() || next->due > end)
            break;
        // Removed before it runs, because the task may call after and change the list.
        Task task = std::move(*next);
        m_tasks.erase(next);
        // Follow-ups count from here: in a step of 100, a task due at 30 asking for 50 more runs
        // again at 80.
        m_now = task.due;
        if (task.context)
            task.run();
    }
    m_now = end;
}

int FakeDisplayScheduler::pendingCount() const
{
    return static_cast<int>(
        std::count_if(m_tasks.begin(), m_tasks.end(), [](const Task& t) { return !t.context.isNull(); }));
}

} // namespace tarlex::test
