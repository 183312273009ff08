#pragma once

// A one-shot completion: waiters added before it completes run when it does, waiters added
// afterwards run at once. One event loop, no lock.

#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace tarlex {

class SyncCompletion final {
public:
    void then(std::function<void()> waiter)
    {
        if (m_done) {
            if (waiter)
                waiter();
            return;
        }
        m_waiters.push_back(std::move(waiter));
    }
    void complete()
    {
        if (m_done)
            return;
        m_done = true;
        std::vector<std::function<void()>> waiters = std::move(m_waiters);
        for (auto& waiter : waiters) {
            if (waiter)
                waiter();
        }
    }
    bool done() const { return m_done; }

    static std::shared_ptr<SyncCompletion> completed()
    {
        auto completion = std::make_shared<SyncCompletion>();
        completion->complete();
        return completion;
    }

private:
    bool m_done = false;
    std::vector<std::function<void()>> m_waiters;
};

using SyncCompletionPtr = std::shared_ptr<SyncCompletion>;

} // namespace tarlex
