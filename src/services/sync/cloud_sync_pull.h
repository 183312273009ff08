#pragma once

// How far this device has pulled: the server head it knows, the head (and reference data)
// that a head check asked a cycle to pull through and whether the cycle got there, and when
// the last cycle pulled. A cycle is one run of the sync engine: it pushes the outbox and pulls
// what other devices wrote from the cursor's floor on.

#include "services/sync/cloud_sync_core.h"

#include <functional>
#include <optional>
#include <utility>

namespace tarlex {

// What a head check asked the next cycle to pull through.
struct PullTarget {
    SyncHead head = 0;
    std::optional<QString> ref;
};

class CloudSyncPull final {
public:
    using Reported = std::function<void(const SyncReport&)>;

    explicit CloudSyncPull(CloudSyncCore& core);
    CloudSyncPull(const CloudSyncPull&) = delete;
    CloudSyncPull& operator=(const CloudSyncPull&) = delete;

    // One run of the engine; a local failure is reported as a failed cycle.
    void run(PullPolicy policy, Reported reported);
    // The stored pull cursor, or the head a triggered cycle already pulled through.
    SyncHead cursorFloor();
    SyncHead knownHead() const { return m_knownHead; }
    const std::optional<QString>& lastPulledRef() const { return m_lastPulledRef; }
    std::optional<int64_t> lastCycleAt() const { return m_lastCycleAt; }

    void aim(PullTarget target) { m_target = std::move(target); }
    std::optional<PullTarget> takeTarget() { return std::exchange(m_target, std::nullopt); }
    void dropTarget() { m_target.reset(); }
    // What a finished cycle tells: the server's head, and how far it pulled.
    void heard(const SyncReport& report);
    void pulled(const SyncReport& report, const std::optional<PullTarget>& target);
    // A fresh pull follows: nothing pulled is known any more.
    void forget();
    void forgetLastCycle() { m_lastCycleAt.reset(); }

private:
    CloudSyncCore& m_core;
    SyncHead m_knownHead = 0, m_pulledThrough = 0;
    std::optional<QString> m_lastPulledRef;
    std::optional<PullTarget> m_target;
    std::optional<int64_t> m_lastCycleAt;
};

} // namespace tarlex
