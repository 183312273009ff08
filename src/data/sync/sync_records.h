#pragma once

// The value records of one sync run: the report that the engine answers, the heads of the
// push answers, the step a failure arose in, the pull policy and the server's presence hint.
// Heads are the server's change sequence numbers, up to 19 decimal digits: beyond the signed
// 64-bit range, so they are held unsigned and compared as numbers, never as text.

#include "data/cloud/device_api_exception.h"

#include <QString>

#include <nlohmann/json.hpp>

#include <cstdint>
#include <optional>
#include <vector>

namespace tarlex {

using SyncHead = uint64_t;

// A text of 1 to 19 decimal digits, or a non-negative JSON integer; anything else is none.
std::optional<SyncHead> syncHeadOf(const nlohmann::ordered_json& value);
// The same rule for a text (a stored cursor, a head answer's text).
std::optional<SyncHead> syncHeadOf(const QString& text);

enum class SyncStep { push, pull, apply, heartbeat };
enum class PullPolicy { always, ifForeign };
enum class StoreTier { unknown, solo, standby, busy };

// "SyncStep.push", "PullPolicy.ifForeign", "StoreTier.busy".
QString syncStepText(SyncStep step);
QString pullPolicyText(PullPolicy policy);
QString storeTierText(StoreTier tier);
// The value's name alone ("busy").
QString storeTierName(StoreTier tier);

struct Presence {
    StoreTier tier = StoreTier::unknown;
    int64_t peers = 0;
    std::optional<int64_t> pollSec {};
    std::optional<int64_t> fastSec {};

    // None for anything but an object whose "tier" is text.
    static std::optional<Presence> tryParse(const nlohmann::ordered_json& value);
    // "Presence(busy, peers 2, poll null, fast 4)".
    QString toString() const;
    bool operator==(const Presence&) const = default;
};

struct PushHead {
    bool adjusted = false;
    std::optional<SyncHead> after {};
    std::optional<SyncHead> before {};
    bool operator==(const PushHead&) const = default;
};

struct SyncReport {
    std::optional<DeviceApiException> failure {};
    std::optional<SyncStep> step {};
    int64_t pushed = 0;
    int64_t rejected = 0;
    int64_t pulled = 0;
    bool heartbeatOk = false;
    std::optional<Presence> presence {};
    std::optional<SyncHead> headAfter {};
    bool pullSkipped = false;
    std::vector<PushHead> pushHeads {};
    bool pullCapped = false;

    bool ok() const { return !failure.has_value(); }
};

} // namespace tarlex
