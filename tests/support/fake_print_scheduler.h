#pragma once

#include "platform/printing/print_scheduler.h"

#include <QPointer>

#include <chrono>
#include <cstdint>
#include <optional>
#include <vector>

namespace tarlex::test {

// Pauses of the printer transports that run only when the test moves time on.
class FakePrintScheduler final : public printing::PrintScheduler {
public:
    void after(std::chrono::milliseconds delay, QObject* context, std::function<void()> task) override;

    // Runs every task due within `step`, in order of due time (ties in the order asked).
    void advance(std::chrono::milliseconds step);
    // Runs the next task that is due (moving time to it); false when none is waiting.
    bool runNext();
    int64_t nowMs() const { return m_now; }
    // Every delay asked for, in order, also those whose context went.
    const std::vector<int64_t>& delaysAsked() const { return m_asked; }
    int pendingCount() const;

private:
    struct Task {
        int64_t due;
        uint64_t order;
        QPointer<QObject> context;
        std::function<void()> run;
    };
    std::optional<std::size_t> nextIndex(int64_t limit) const;

    int64_t m_now = 0;
    uint64_t m_order = 0;
    std::vector<Task> m_tasks;
    std::vector<int64_t> m_asked;
};

// Runs queued events and due pauses until nothing is left (or `limitMs` of fake time has
// passed), as the event loop would while a transport works.
void settlePrinting(FakePrintScheduler& scheduler, int64_t limitMs = 600000);

} // namespace tarlex::test
