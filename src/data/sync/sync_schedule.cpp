/*
 * Computes waits and decisions for sync from plain arguments. After a failed cycle, planAfter
 * combines the kind of error with the backoff for the number of failures. Between cycles, planIdle
 * and fastPollWanted turn the presence hint into a polling plan, with the server's seconds held
 * within fixed limits. headWantsPull and pullAfterPush compare change numbers to tell whether
 * there is something to fetch.
 */
#include "data/sync/sync_schedule.h"

#include <algorithm>
#include <cmath>

namespace tarlex {

using namespace std::chrono_literals;

// The sign is taken off first, so the remainders below are never negative: -1.5 seconds gives
// "-0:00:01.500000". Hours aren't wrapped at 24.
QString syncDurationText(SyncDuration duration)
{
    const bool negative = duration.count() < 0;
    const int64_t total = negative ? -duration.count() : duration.count();
    const int64_t micros = total % 1000000;
    const int64_t seconds = (total / 1000000) % 60;
    const int64_t minutes = (total / 60000000) % 60;
    const int64_t hours = total / 3600000000LL;
    return (negative ? QStringLiteral("-") : QString()) + QString::number(hours) + QLatin1Char(':')
        + QStringLiteral("%1").arg(minutes, 2, 10, QLatin1Char('0')) + QLatin1Char(':')
        + QStringLiteral("%1").arg(seconds, 2, 10, QLatin1Char('0')) + QLatin1Char('.')
        + QStringLiteral("%1").arg(micros, 6, 10, QLatin1Char('0'));
}

QString idlePlanText(const IdlePlan& plan)
{
    if (std::holds_alternative<Sleep>(plan))
        return QStringLiteral("Sleep()");
    if (const auto* every = std::get_if<CycleEvery>(&plan))
        return QStringLiteral("CycleEvery(") + syncDurationText(every->every) + QLatin1Char(')');
    // The last alternative is taken without a test; std::get would throw here if the variant
    // gained a fourth one that isn't handled above.
    return QStringLiteral("HeadEvery(") + syncDurationText(std::get<HeadEvery>(plan).every) + QLatin1Char(')');
}

namespace schedule {

// Doubles from 5 seconds: failures 1 to 6 give 5, 10, 20, 40, 80 and 160 seconds, and from the 7th
// on the computed 320 is cut to 300.
SyncDuration backoffFor(int failures)
{
    if (failures < 1)
        return 0us;
    // Holding the exponent at 16 keeps the shift defined and free of overflow however many
    // failures there are.
    const int exponent = std::clamp(failures - 1, 0, 16);
    const int64_t ms = 5000LL << exponent;
    if (ms >= 300000)
        return 300s;
    return std::chrono::milliseconds(ms);
}

// A device that is revoked or not registered stops, since waiting won't change the answer. Network
// errors and timeouts probe first, and the rest simply run again after the backoff.
SyncPlan planAfter(const DeviceApiException& failure, int failures)
{
    switch (failure.kind()) {
    case DeviceApiErrorKind::revoked:
    case DeviceApiErrorKind::notRegistered:
        return Halt {};
    case DeviceApiErrorKind::network:
    case DeviceApiErrorKind::timeout:
        return ProbeThenRun { backoffFor(failures) };
    case DeviceApiErrorKind::rateLimited: {
        const SyncDuration wait = failure.retryAfter() ? SyncDuration(*failure.retryAfter()) : 0us;
        // The longer wait wins. At the third failure the backoff is 20 seconds, so a server wait
        // of 12 gives 20 and one of 60 gives 60.
        return RunAfter { std::max(wait, backoffFor(failures)) };
    }
    default:
        return RunAfter { backoffFor(failures) };
    }
}

SyncDuration jitter(SyncDuration base, double x)
{
    // NaN passes through clamp unchanged and would make the integer cast undefined, so it is
    // replaced first.
    if (std::isnan(x))
        x = 0.5;
    x = std::clamp(x, 0.0, 1.0);
    // Spreads the wait by up to a tenth either way: 10 seconds become 9 at x = 0, 10 at 0.5 and 11
    // at 1.
    const double scaled = static_cast<double>(base.count()) * (0.9 + 0.2 * x);
    return SyncDuration(static_cast<int64_t>(std::round(scaled)));
}

SyncDuration probeAfter(int step, bool pending)
{
    static constexpr SyncDuration ladder[] = { 15s, 30s, 60s, 120s, 240s, 300s };
    const SyncDuration entry = ladder[std::clamp(step, 0, 5)];
    // Pending work caps the wait at a minute: step 4 gives 240 seconds when idle but 60 with work
    // waiting. Steps beyond the ladder stay on its last rung.
    if (pending && entry > 60s)
        return 60s;
    return entry;
}

SyncDuration clampPoll(std::optional<int64_t> pollSec, SyncDuration fallback)
{
    if (!pollSec)
        return fallback;
    // The server's 5 becomes 10 and 7200 becomes 3600. The fallback above is returned as it is,
    // without these limits.
    return std::chrono::seconds(std::clamp<int64_t>(*pollSec, 10, 3600));
}

// None stays none, which fastPollWanted reads as no wish for fast polling. Given values are held
// in range: 1 becomes 3 and 90 becomes 60.
std::optional<SyncDuration> clampFast(std::optional<int64_t> fastSec)
{
    if (!fastSec)
        return std::nullopt;
    return SyncDuration(std::chrono::seconds(std::clamp<int64_t>(*fastSec, 3, 60)));
}

IdlePlan planIdle(bool foreground, bool headUsable, const std::optional<Presence>& presence)
{
    if (!foreground)
        return Sleep {};
    // Polling the head alone needs both a usable head and a known tier; otherwise full cycles run
    // at the fixed interval. The tier only sets the fallback, so a busy store with a pollSec of 45
    // polls every 45 seconds, not 30.
    if (headUsable && presence && presence->tier != StoreTier::unknown) {
        const SyncDuration fallback = presence->tier == StoreTier::solo ? SyncDuration(300s)
            : presence->tier == StoreTier::standby                      ? SyncDuration(120s)
                                                                        : SyncDuration(30s);
        return HeadEvery { clampPoll(presence->pollSec, fallback) };
    }
    return CycleEvery { idleCycleEvery };
}

bool fastPollWanted(const std::optional<Presence>& presence, bool headSupported)
{
    if (!headSupported)
        return false;
    // Without a known tier, fast polling is on. Once the tier is known, a solo store never polls
    // fast and the others do only if the server named a fastSec.
    if (!presence || presence->tier == StoreTier::unknown)
        return true;
    if (presence->tier == StoreTier::solo)
        return false;
    return clampFast(presence->fastSec).has_value();
}

bool headWantsPull(const std::optional<QString>& ref, const std::optional<QString>& refHash,
    const std::optional<QString>& lastPulledRef, SyncHead knownHead, SyncHead pulledHead, SyncHead head,
    HeadTrigger trigger)
{
    // A fast trigger also counts the known head as seen. With 40 pulled and 45 known, a head of 45
    // pulls on a regular trigger but not on a fast one.
    const SyncHead base = trigger == HeadTrigger::fast ? std::max(pulledHead, knownHead) : pulledHead;
    if (head > base)
        return true;
    // The ref is compared as a prefix of the stored hash, so "ab12" matches "ab12ff". The check
    // against the last pulled ref keeps a ref that still doesn't match from causing a pull every
    // time.
    if (ref && (!refHash || !refHash->startsWith(*ref)) && ref != lastPulledRef)
        return true;
    return false;
}

bool pullAfterPush(const std::vector<PushHead>& pushHeads, SyncHead knownHead, SyncHead pulledHead)
{
    if (pushHeads.empty())
        return false;
    SyncHead base = std::max(knownHead, pulledHead);
    for (const PushHead& head : pushHeads) {
        // A head before the push that lies above the base means changes arrived which aren't
        // accounted for here. From base 10, pushes 10 to 12 and 12 to 13 need no pull, but 10 to
        // 12 and then 14 to 15 do. A missing number proves nothing, so it pulls as well, and it
        // must be tested before being dereferenced.
        if (!head.before || !head.after || head.adjusted || *head.before > base)
            return true;
        base = std::max(base, *head.after);
    }
    return false;
}

} // namespace schedule

} // namespace tarlex
