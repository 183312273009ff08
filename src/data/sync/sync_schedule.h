#pragma once

// The rhythm of cloud sync as pure rules: the backoff after failed cycles, whether to probe
// the network first, the waits between probes, the idle polling by the store's presence, and
// whether a head answer or a push answer calls for a pull. Nothing here keeps state, starts a
// timer or reads a clock; the sync service owns the timers and asks these rules.

#include "data/cloud/device_api_exception.h"
#include "data/sync/sync_records.h"

#include <QString>

#include <chrono>
#include <optional>
#include <variant>
#include <vector>

namespace tarlex {

using SyncDuration = std::chrono::microseconds;

enum class HeadTrigger { regular, fast };

struct RunAfter {
    SyncDuration delay {};
    bool operator==(const RunAfter&) const = default;
};
struct ProbeThenRun {
    SyncDuration delay {};
    bool operator==(const ProbeThenRun&) const = default;
};
struct Halt {
    bool operator==(const Halt&) const = default;
};
using SyncPlan = std::variant<RunAfter, ProbeThenRun, Halt>;

struct Sleep {
    bool operator==(const Sleep&) const = default;
};
struct CycleEvery {
    SyncDuration every { std::chrono::seconds(30) };
    bool operator==(const CycleEvery&) const = default;
};
struct HeadEvery {
    SyncDuration every {};
    bool operator==(const HeadEvery&) const = default;
};
using IdlePlan = std::variant<Sleep, CycleEvery, HeadEvery>;

// "Sleep()", "CycleEvery(0:00:30.000000)", "HeadEvery(0:02:00.000000)".
QString idlePlanText(const IdlePlan& plan);
// Hours, then minutes and seconds of two digits, a point and six digits of microseconds.
QString syncDurationText(SyncDuration duration);

namespace schedule {

inline constexpr SyncDuration idleCycleEvery = std::chrono::seconds(30);

SyncDuration backoffFor(int failures);
SyncPlan planAfter(const DeviceApiException& failure, int failures);
// `x` is a uniform draw in [0, 1]; NaN counts as 0.5, other values are held in range.
SyncDuration jitter(SyncDuration base, double x);
SyncDuration probeAfter(int step, bool pending);
IdlePlan planIdle(bool foreground, bool headUsable, const std::optional<Presence>& presence);
SyncDuration clampPoll(std::optional<int64_t> pollSec, SyncDuration fallback);
std::optional<SyncDuration> clampFast(std::optional<int64_t> fastSec);
bool fastPollWanted(const std::optional<Presence>& presence, bool headSupported);
bool headWantsPull(const std::optional<QString>& ref, const std::optional<QString>& refHash,
    const std::optional<QString>& lastPulledRef, SyncHead knownHead, SyncHead pulledHead, SyncHead head,
    HeadTrigger trigger);
bool pullAfterPush(const std::vector<PushHead>& pushHeads, SyncHead knownHead, SyncHead pulledHead);

} // namespace schedule

} // namespace tarlex
