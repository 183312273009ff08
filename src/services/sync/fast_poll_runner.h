#pragma once

// Runs the fast table poll: while at least one table screen holds a claim, the program is in
// the foreground and the sync service allows it, the server's head is asked at the service's
// fast interval (3 to 60 s), each tick measured from the end of the previous check so that a
// slow check never overlaps the next. One "unsupported" answer ends fast polling for good.

#include "app_state/timer/app_timer.h"
#include "data/sync/sync_schedule.h"
#include "services/sync/cloud_sync_service.h"

#include <functional>
#include <memory>

namespace tarlex {

class FastPollRunner final : public std::enable_shared_from_this<FastPollRunner> {
public:
    struct Inputs {
        std::function<bool()> allowed {};
        std::function<void(std::function<void(HeadCheck)>)> check {};
        std::function<SyncDuration()> interval {};
    };

    FastPollRunner(Inputs inputs, std::shared_ptr<app_state::TimerFactory> timers);
    // Over the service: its head side's fastPollAllowed, check(fast) and fastPollInterval, and its
    // status publications.
    static std::shared_ptr<FastPollRunner> over(
        const std::shared_ptr<CloudSyncService>& service, std::shared_ptr<app_state::TimerFactory> timers);
    ~FastPollRunner();
    FastPollRunner(const FastPollRunner&) = delete;
    FastPollRunner& operator=(const FastPollRunner&) = delete;

    void setHolders(int holders);
    void setForeground(bool foreground);
    // The service published its status again.
    void update();
    void dispose();

    bool ticking() const { return m_ticking; }
    bool armed() const;
    bool unsupported() const { return m_unsupported; }

private:
    bool wanted() const;
    SyncDuration every() const;
    void tick();

    Inputs m_inputs;
    std::shared_ptr<app_state::TimerFactory> m_timers;
    std::unique_ptr<app_state::AppTimer> m_timer;
    int m_holders = 0;
    bool m_foreground = true;
    bool m_unsupported = false;
    bool m_ticking = false;
    bool m_disposed = false;
    std::function<void()> m_unwatch;
};

} // namespace tarlex
