#pragma once

// The small exchanges between data transfers: the server's head (with its entity tag, so an
// unchanged head costs a 304) and the heartbeat's telemetry records.

#include "data/sync/sync_records.h"

#include <QDateTime>
#include <QString>

#include <nlohmann/json.hpp>

#include <optional>
#include <utility>
#include <vector>

namespace tarlex {

struct HeadAnswer {
    bool notModified = false;
    // 1 to 19 decimal digits, as sent (leading zeros kept); none when not modified.
    std::optional<QString> head {};
    // Lower-case hexadecimal, 1 to 64 digits; none when absent or malformed.
    std::optional<QString> ref {};
    std::optional<Presence> presence {};
    std::optional<QString> etag {};
};

struct HeartbeatStats {
    QString storeId {};
    int64_t products = 0;
    int64_t categories = 0;
    int64_t customers = 0;
    int64_t ordersTotal = 0;
    int64_t orders30d = 0;
    std::optional<QDateTime> lastOrderAt {};

    // The seven keys in order, counts held in 0..10,000,000.
    nlohmann::ordered_json toJson() const;
};

// The count sorts an activity may send, in no particular order.
bool heartbeatCountAllowed(const QString& name);

struct HeartbeatActivity {
    QString id {};
    QString kind {};
    QDateTime at {}; // UTC
    std::optional<QString> actorUserId {};
    // In insertion order.
    std::vector<std::pair<QString, int64_t>> counts {};

    nlohmann::ordered_json toJson() const;
    // None unless "id", "kind" and "at" are text and "at" reads as an instant.
    static std::optional<HeartbeatActivity> tryParse(const nlohmann::ordered_json& value);
};

// The text entries of the answer's "activityAck" list.
std::vector<QString> activityAckOf(const nlohmann::ordered_json& body);

} // namespace tarlex
