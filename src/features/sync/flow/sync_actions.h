#pragma once

// What the sync screen does to refused records and to the sync service: send one or all
// again, stop sending one, run a sync now and resume after a new sign-in. Plain objects over
// the providers, so that the screen only forwards presses.

#include "core/state/provider.h"

#include <cstdint>
#include <functional>
#include <memory>

namespace tarlex::state {
class ProviderContainer;
}

namespace tarlex::sync_screen {

// Runs a sync cycle and tells when it is over (also when it failed); `resume` the same after a
// successful re-registration. The program's service unless a test sets others.
struct SyncRunner {
    std::function<void(std::function<void()> done)> syncNow {};
    std::function<void(std::function<void()> done)> resume {};
};
extern const state::Provider<SyncRunner> syncRunnerProvider;

class SyncIssueActions final {
public:
    explicit SyncIssueActions(state::ProviderContainer& container);

    void retry(int64_t outboxId);
    // Every row a single retry would allow; gives how many were cleared.
    int64_t retryAll();
    // Removes the row from the queue with its sync markers.
    void dismiss(int64_t outboxId);

private:
    void nudge();

    state::ProviderContainer& m_container;
};

} // namespace tarlex::sync_screen
