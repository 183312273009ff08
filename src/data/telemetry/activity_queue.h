#pragma once

// Activity items (a catalog import, a backup export, with the numbers of records they touched)
// wait under "telemetry.activityQueue" until a heartbeat answer acknowledges them; at most
// the newest 50 are kept. Every operation reads and writes the key-value store at once on
// the one event loop, so operations over the same store never interleave.

#include "core/state/provider.h"
#include "core/time/clock.h"
#include "data/cloud/heartbeat_records.h"
#include "data/repositories/kv_repository.h"

#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace tarlex {

inline constexpr const char* kActivityQueueKey = "telemetry.activityQueue";

class ActivityQueue {
public:
    // The store and the clock must outlive the queue; `newId` defaults to a fresh UUID v7.
    ActivityQueue(KvRepository& kv, const Clock& clock, std::function<QString()> makeId = {});

    static constexpr int maxItems = 50;
    static constexpr int pendingItems = 20;

    HeartbeatActivity add(const QString& kind, const std::optional<QString>& actorUserId,
        const std::vector<std::pair<QString, int64_t>>& counts);
    void ack(const std::vector<QString>& ids);
    std::vector<HeartbeatActivity> all();
    std::vector<HeartbeatActivity> pending();

private:
    void write(const std::vector<HeartbeatActivity>& items);

    KvRepository& m_kv;
    const Clock& m_clock;
    std::function<QString()> m_newId;
};

// Records an activity for the next heartbeat; never fails its caller.
using ActivityRecorder = std::function<void(
    const QString& kind, const std::optional<QString>& actorUserId, const std::vector<std::pair<QString, int64_t>>&)>;

extern const state::Provider<std::shared_ptr<ActivityQueue>> activityQueueProvider;
extern const state::Provider<ActivityRecorder> activityRecorderProvider;

} // namespace tarlex
