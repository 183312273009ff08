#pragma once

#include "platform/customer_display/display_scheduler.h"

#include <QPointer>

#include <cstdint>
#include <vector>

namespace tarlex::test {

// The customer display's waits, run only when the test moves time on.
class FakeDisplayScheduler final : public platform::DisplayScheduler {
public:
    void after(std::chrono::milliseconds delay, QObject* context, std::function<void()> task) override;

    // Runs every task due within `step`, in order of due time (ties in the order asked).
    void advance(std::chrono::milliseconds step);
    int64_t nowMs() const { return m_now; }
    // Tasks still waiting whose context is alive.
    int pendingCount() const;
    const std::vector<int64_t>& delaysAsked() const { return m_asked; }

private:
    struct Task {
        int64_t due;
        uint64_t order;
        QPointer<QObject> context;
        std::function<void()> run;
    };

    int64_t m_now = 0;
    uint64_t m_order = 0;
    std::vector<Task> m_tasks;
    std::vector<int64_t> m_asked;
};

} // namespace tarlex::test
