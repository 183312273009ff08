#pragma once

// The usage figures and activity items a heartbeat carries: figures at most every 6 hours
// (remembered under "telemetry.statsSentAt" as epoch milliseconds once delivered), the queued
// activity items until the server acknowledges them.

#include "core/time/clock.h"
#include "data/cloud/heartbeat_records.h"
#include "data/db/app_database.h"
#include "data/repositories/kv_repository.h"
#include "data/telemetry/activity_queue.h"

#include <optional>
#include <vector>

namespace tarlex {

inline constexpr const char* kStatsSentAtKey = "telemetry.statsSentAt";

// The store's figures: the first store row, else the stored "storeId"; none without either.
std::optional<HeartbeatStats> collectUsageStats(AppDatabase& database, const QDateTime& now);

class DeviceTelemetry {
public:
    // All three must outlive the telemetry.
    DeviceTelemetry(AppDatabase& database, KvRepository& kv, const Clock& clock);

    // Whether the figures are owed (never sent, or sent six hours ago or more): one key read.
    bool statsAreDue();
    // The figures when owed; counting them reads whole tables, so callers on the screens' thread
    // use statsAreDue() and count through collectUsageStats() on a worker connection instead.
    std::optional<HeartbeatStats> statsDue();
    std::vector<HeartbeatActivity> pendingActivity();
    void delivered(const std::vector<QString>& ackedIds, bool statsSent);

    ActivityQueue& queue() { return m_queue; }

private:
    AppDatabase& m_database;
    KvRepository& m_kv;
    const Clock& m_clock;
    ActivityQueue m_queue;
};

} // namespace tarlex
