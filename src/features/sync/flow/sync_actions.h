#pragma once

// What the sync screen does to refused records: send one or all again, or stop sending one.
// A plain object over its ports, so that the screen only forwards presses; a sync run itself
// goes through the sync runner beside the ports.

#include "features/sync/state/sync_ports.h"

#include <cstdint>

namespace tarlex::sync_screen {

class SyncIssueActions final {
public:
    explicit SyncIssueActions(SyncPorts ports);

    void retry(int64_t outboxId);
    // Every row a single retry would allow; gives how many were cleared.
    int64_t retryAll();
    // Removes the row from the queue with its sync markers.
    void dismiss(int64_t outboxId);

private:
    SyncPorts m_ports;
};

} // namespace tarlex::sync_screen
