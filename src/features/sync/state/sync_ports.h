#pragma once

// What the sync screen's actions on refused records need from the program: the outbox's own
// retry and dismissal of a row, the retry of every row that may go again, and the sync nudge.
// Made from the provider container, each read when an action runs; tests hand in their own.
// Beside them, the runner of a sync cycle that the screen and its sheets start.

#include "core/state/provider.h"

#include <cstdint>
#include <functional>

namespace tarlex::state {
class ProviderContainer;
}

namespace tarlex::sync_screen {

struct SyncPorts {
    std::function<void(int64_t outboxId)> retryRejected;
    // Every refused row a single retry would allow, in one write; how many were cleared.
    std::function<int64_t()> retryAllRetryable;
    // Removes the row from the queue with its sync markers.
    std::function<void(int64_t outboxId)> dismissRejected;
    // Starts a sync cycle soon when a sync service runs.
    std::function<void()> nudgeSync;
};

SyncPorts syncPorts(state::ProviderContainer& container);

// Runs a sync cycle and tells when it is over (also when it failed); `resume` the same after a
// successful re-registration. The program's service unless a test sets others.
struct SyncRunner {
    std::function<void(std::function<void()> done)> syncNow {};
    std::function<void(std::function<void()> done)> resume {};
};
extern const state::Provider<SyncRunner> syncRunnerProvider;

} // namespace tarlex::sync_screen
