#pragma once

// The licence heartbeat as the cloud sync service keeps it: a cycle sends it when the engine
// says it is due; in the background the service only checks every 15 minutes whether it is.

#include "services/sync/cloud_sync_core.h"

#include <memory>

namespace tarlex {

class CloudSyncHeartbeat final {
public:
    CloudSyncHeartbeat(CloudSyncCore& core, CloudSyncCycles& cycles);
    CloudSyncHeartbeat(const CloudSyncHeartbeat&) = delete;
    CloudSyncHeartbeat& operator=(const CloudSyncHeartbeat&) = delete;

    // False too when the engine cannot tell.
    bool due();
    // In the background: the next check in 15 minutes.
    void planCheck();
    void stop();

private:
    void check();

    CloudSyncCore& m_core;
    CloudSyncCycles& m_cycles;
    std::unique_ptr<app_state::AppTimer> m_checkTimer;
};

} // namespace tarlex
