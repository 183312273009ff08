/*
 * Keeps fake time for delayed print tasks: a task is stored with its due time and runs only when
 * advance or runNext moves the clock to it. Both pick the task through nextIndex and take it off
 * the list before running it, so a running task may ask for further pauses. settlePrinting
 * alternates between draining Qt's events and running the next task.
 */
#include "support/fake_print_scheduler.h"

#include "support/event_loop.h"

#include <QCoreApplication>
#include <QEvent>

namespace tarlex::test {

void FakePrintScheduler::after(std::chrono::milliseconds delay, QObject* context, std::function<void()> task)
{
    m_asked.push_back(delay.count());
    m_tasks.push_back({ m_now + delay.count(), m_order++, context, std::move(task) });
}

std::optional<std::size_t> FakePrintScheduler::nextIndex(int64_t limit) const
{
    std::optional<std::size_t> best;
    for (std::size_t i = 0; i < m_tasks.size(); ++i) {
        const Task& t = m_tasks[i];
        if (t.due > limit) {
            continue;
        }
        // The earliest due time wins, then the lower order: of tasks due at 50, 20 and 20 with
        // orders 0, 1 and 2, the one with order 1 is chosen.
        if (!best || t.due < m_tasks[*best].due || (t.due == m_tasks[*best].due && t.order < m_tasks[*best].order)) {
            best = i;
        }
    }
    return best;
}

void FakePrintScheduler::advance(std::chrono::milliseconds step)
{
    const int64_t end = m_now + step.count();
    while (const std::optional<std::size_t> next = nextIndex(end)) {
        Task task = std::move(m_tasks[*next]);
        m_tasks.erase(m_tasks.begin() + static_cast<std::ptrdiff_t>(*next));
        m_now = task.due;
        // The QPointer is null once the context is destroyed; the task is then dropped, though the
        // clock has already moved to its due time.
        if (task.context) {
            task.run();
        }
    }
    m_now = end;
}

bool FakePrintScheduler::runNext()
{
    const std::optional<std::size_t> next = nextIndex(INT64_MAX);
    if (!next) {
        return false;
    }
    Task task = std::move(m_tasks[*next]);
    m_tasks.erase(m_tasks.begin() + static_cast<std::ptrdiff_t>(*next));
    m_now = std::max(m_now, task.due);
    if (task.context) {
        task.run();
    }
    return true;
}

int FakePrintScheduler::pendingCount() const
{
    int count = 0;
    for (const Task& t : m_tasks) {
        count += t.context ? 1 : 0;
    }
    return count;
}

namespace {

// A chain of answers posted one after the other, and the objects released on the way (whose
// pauses then no longer count).
void drainPrintingEvents()
{
    for (int round = 0; round < 8; ++round) {
        drainEvents();
        // Objects given to deleteLater are destroyed here, which clears the context of their
        // waiting tasks.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

} // namespace

void settlePrinting(FakePrintScheduler& scheduler, int64_t limitMs)
{
    const int64_t end = scheduler.nowMs() + limitMs;
    while (true) {
        drainPrintingEvents();
        // The limit is checked before a task runs, so the last one may carry the clock past it.
        if (scheduler.nowMs() >= end || scheduler.pendingCount() == 0) {
            break;
        }
        scheduler.runNext();
    }
    drainPrintingEvents();
}

} // namespace tarlex::test
