#pragma once

// When the cloud sync service's next step runs: the main timer and what it waits for, the
// retries that failed cycles plan by the schedule's rules, the probes of the server's health
// while it is unreachable, the nudges after local writes (coalesced, but never past the
// longest wait) and the platform's word that a network came back.

#include "services/sync/cloud_sync_core.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

namespace tarlex {

class CloudSyncSchedule final {
public:
    CloudSyncSchedule(CloudSyncCore& core, CloudSyncCycles& cycles);
    CloudSyncSchedule(const CloudSyncSchedule&) = delete;
    CloudSyncSchedule& operator=(const CloudSyncSchedule&) = delete;

    SyncWait waiting() const { return m_wait; }
    int cycleFailures() const { return m_cycleFailures; }

    // The main timer: one wait at a time, a new one replaces the one before.
    void wait(SyncWait kind, SyncDuration delay, std::function<void()> action);
    void cancel();
    // Every timer of the schedule, nudges and the connectivity wait included.
    void cancelAll();
    void stopNudge();
    void plan(const SyncPlan& plan);
    // The server was not reached: offline, and a probe before the next cycle.
    void unreachable();

    // A clean cycle or a fresh start: no failures counted, the probes from their first rung.
    void clear();
    void forgiveFailures() { m_cycleFailures = 0; }
    void countFailure() { ++m_cycleFailures; }
    // The retry after a failed cycle: by the plan in the foreground; in the background only
    // while changes wait to be pushed.
    void retryAfter(const DeviceApiException& failure);

    // `due` runs once the nudges of a burst have come to rest.
    void nudge(std::function<void()> due);
    void connectivityChanged(bool connected);
    void probeNow();

private:
    void probe();
    SyncDuration probeWait();
    // `action` through the service's hold: nothing once the service is gone.
    std::function<void()> held(std::function<void()> action) const;

    CloudSyncCore& m_core;
    CloudSyncCycles& m_cycles;
    std::unique_ptr<app_state::AppTimer> m_mainTimer, m_nudgeTimer, m_connectivityTimer;
    uint64_t m_mainToken = 0;
    SyncWait m_wait = SyncWait::none;
    int m_cycleFailures = 0;
    int m_probeStep = 0;
    int64_t m_runAt = 0;
    std::optional<int64_t> m_lastProbeAt;
    // The first nudge that the nudge timer still waits on: nudges coalesce, but never past
    // the longest wait after it.
    std::optional<int64_t> m_firstNudgeAt;
};

} // namespace tarlex
