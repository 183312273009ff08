/*
 * Lets a PIN check start only while neither the device nor the approver is paused, and turns its
 * answer into an outcome. attempt() looks up the pause and hands the check a callback; answered()
 * then books the result in the approver throttle, the device's PIN attempts and the approvals
 * before it reports. The throttle keeps no counts in memory: to count or forget, it loads the
 * whole list from the key-value store, changes one entry and writes the list back.
 */
#include "features/orders/state/step_up_guard.h"

#include "data/providers/order_repository_provider.h"
#include "data/repositories/step_up_approvals.h"

#include "app_state/lock/pin_attempts.h"
#include "core/json_text.h"
#include "core/money/checked_math.h"
#include "core/time/clock.h"
#include "data/providers/kv_repository_provider.h"

#include <QPointer>
#include <QtGlobal>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <iterator>
#include <limits>
#include <utility>
#include <vector>

namespace tarlex::orders {

namespace {

using Json = nlohmann::ordered_json;
using std::chrono::milliseconds;

// No approver pauses longer than the ladder's last step: an end time further ahead (the
// device clock was set back after a pause, or the stored text was altered) is cut to it, so
// that nobody is locked out for longer than the longest pause.
constexpr milliseconds kLongestApproverPause
    = std::chrono::duration_cast<milliseconds>(kApproverPauseLadder[std::size(kApproverPauseLadder) - 1]);
// More pauses than anyone earns; keeps "l" + 1 from overflowing on an altered text.
constexpr int64_t kMaxApproverLockouts = 1'000'000;

// The zeros describe an approver without history. `failures` stays below
// kApproverFailuresBeforePause, because the wrong PIN that would reach it starts a pause and sets
// it back to 0.
struct ThrottleEntry {
    int64_t failures = 0;
    int64_t lockouts = 0;
    int64_t until = 0;
};

using ThrottleState = std::vector<std::pair<std::string, ThrottleEntry>>;

// An integer member, clamped to [low, high]; anything else (absent, text, fraction) is 0.
int64_t throttleMember(const Json& object, const char* key, int64_t low, int64_t high)
{
    const auto found = object.find(key);
    if (found == object.end() || !found->is_number_integer())
        return 0;
    // The JSON library keeps parsed non-negative integers as unsigned. The comparison comes before
    // the cast, since a value beyond the signed range would turn negative and be clamped to `low`
    // instead of `high`.
    if (found->is_number_unsigned()) {
        const auto value = found->get<uint64_t>();
        return value > static_cast<uint64_t>(high) ? high : std::clamp(static_cast<int64_t>(value), low, high);
    }
    return std::clamp(found->get<int64_t>(), low, high);
}

ThrottleState readThrottle(KvRepository& kv)
{
    ThrottleState state;
    try {
        const std::optional<QString> text = kv.read(QString::fromLatin1(kStepUpThrottleKey));
        if (!text)
            return state;
        const std::optional<Json> json = readJsonText(*text);
        if (!json || !json->is_object()) {
            qWarning("Step-up throttle: the stored counts are unreadable and count as none");
            return state;
        }
        for (const auto& [userId, entry] : json->items()) {
            if (!entry.is_object())
                continue;
            // The failures are cut to one below the limit, so a stored 9 becomes 4 and the next
            // wrong PIN starts a pause.
            state.emplace_back(userId,
                ThrottleEntry { throttleMember(entry, "f", 0, kApproverFailuresBeforePause - 1),
                    throttleMember(entry, "l", 0, kMaxApproverLockouts),
                    throttleMember(entry, "u", 0, std::numeric_limits<int64_t>::max()) });
        }
    } catch (const std::exception& error) {
        qWarning("Step-up throttle: the stored counts could not be read and count as none: %s", error.what());
        // Drops what was gathered before the throw, so that half a list is never taken for the
        // whole.
        state.clear();
    }
    return state;
}

void writeThrottle(KvRepository& kv, const ThrottleState& state)
{
    // Stays without a value for an empty list, so forgetting the last approver stores no empty
    // object.
    std::optional<QString> value;
    if (!state.empty()) {
        Json json = Json::object();
        for (const auto& [userId, entry] : state)
            json[userId] = Json { { "f", entry.failures }, { "l", entry.lockouts }, { "u", entry.until } };
        // Indent -1 gives one compact line. The replace handler swaps invalid UTF-8 in a user id
        // for a substitute character, where the default handler would throw and the count would
        // not be written.
        value = QString::fromStdString(json.dump(-1, ' ', false, Json::error_handler_t::replace));
    }
    kv.write(QString::fromLatin1(kStepUpThrottleKey), value);
}

// The iterator points into the caller's list and is good only until that list gains or loses an
// entry.
ThrottleState::iterator throttleEntryOf(ThrottleState& state, const QString& approverId)
{
    const std::string key = approverId.toStdString();
    return std::find_if(state.begin(), state.end(), [&key](const auto& entry) { return entry.first == key; });
}

} // namespace

ApproverThrottle::ApproverThrottle(std::shared_ptr<KvRepository> kv, StepUpClock now)
    : m_kv(std::move(kv))
    , m_now(std::move(now))
{
}

std::optional<milliseconds> ApproverThrottle::failed(const QString& approverId)
{
    ThrottleState state = readThrottle(*m_kv);
    auto found = throttleEntryOf(state, approverId);
    if (found == state.end()) {
        state.emplace_back(approverId.toStdString(), ThrottleEntry {});
        // Appending may move the list's storage, so the iterator found before it can no longer be
        // used.
        found = std::prev(state.end());
    }
    ThrottleEntry& entry = found->second;
    std::optional<milliseconds> pause;
    // Wrong PINs one to four only raise the count; the fifth takes the other branch and starts a
    // pause.
    if (entry.failures + 1 < kApproverFailuresBeforePause) {
        ++entry.failures;
    } else {
        // The pauses so far pick the step, capped at the last index: 0 gives 30 seconds, 1 gives
        // 120, and 4 or 40 both give 3600.
        const auto rung = static_cast<std::size_t>(
            std::min<int64_t>(entry.lockouts, static_cast<int64_t>(std::size(kApproverPauseLadder)) - 1));
        pause = std::chrono::duration_cast<milliseconds>(kApproverPauseLadder[rung]);
        entry.failures = 0;
        // This count outlasts the pause, so the next five wrong PINs earn a longer one;
        // succeeded() is what clears it.
        entry.lockouts = std::min(entry.lockouts + 1, kMaxApproverLockouts);
        entry.until = m_now() + pause->count();
    }
    // Written before the pause is returned, so a failed write throws and no unsaved pause is
    // reported.
    writeThrottle(*m_kv, state);
    return pause;
}

void ApproverThrottle::succeeded(const QString& approverId)
{
    ThrottleState state = readThrottle(*m_kv);
    const auto found = throttleEntryOf(state, approverId);
    // Nothing to forget, so the store is not written.
    if (found == state.end())
        return;
    state.erase(found);
    writeThrottle(*m_kv, state);
}

milliseconds ApproverThrottle::pauseFor(const QString& approverId)
{
    ThrottleState state = readThrottle(*m_kv);
    const auto found = throttleEntryOf(state, approverId);
    if (found == state.end())
        return milliseconds(0);
    // Read once, so that the comparison and the subtraction below use the same instant.
    const int64_t now = m_now();
    const int64_t until = found->second.until;
    if (until <= now)
        return milliseconds(0);
    // A stored end near the 64-bit maximum minus a negative clock value (before 1970) would
    // overflow 64 bits; the wide type holds it until the cut below.
    const Int128 left = static_cast<Int128>(until) - now;
    if (left >= kLongestApproverPause.count())
        return kLongestApproverPause;
    return milliseconds(static_cast<int64_t>(left));
}

DeviceStepUpGuard::DeviceStepUpGuard(std::unique_ptr<ApproverThrottle> throttle,
    std::function<app_state::PinAttempts*()> attempts, std::shared_ptr<StepUpApprovals> approvals)
    : m_throttle(std::move(throttle))
    , m_attempts(std::move(attempts))
    , m_approvals(std::move(approvals))
{
}

milliseconds DeviceStepUpGuard::devicePause()
{
    app_state::PinAttempts* attempts = m_attempts();
    // Without PIN attempts the device adds no pause, and the approver's own still applies.
    if (!attempts)
        return milliseconds(0);
    int seconds = 0;
    attempts->whenLoaded([attempts, &seconds] { seconds = attempts->state().pauseLeft; });
    return seconds < 1 ? milliseconds(0) : std::chrono::duration_cast<milliseconds>(std::chrono::seconds(seconds));
}

milliseconds DeviceStepUpGuard::pauseFor(const QString& approverId)
{
    const milliseconds device = devicePause();
    return std::max(device, m_throttle->pauseFor(approverId));
}

void DeviceStepUpGuard::approvedByTap(const QString& approverId)
{
    if (m_approvals)
        m_approvals->grant(approverId, StepUpApprovals::Proof::tap);
}

void DeviceStepUpGuard::attempt(const QString& approverId, StepUpCheck check, Done done, Failed failed)
{
    // Catches errors of the pause lookup and of a check that throws while starting. An answer that
    // comes later runs outside this block, which is why answered() has a catch of its own.
    try {
        const milliseconds pause = pauseFor(approverId);
        if (pause > milliseconds(0)) {
            if (done)
                done(StepUpPaused { pause });
            return;
        }
        app_state::PinAttempts* attempts = m_attempts();
        // The answer is counted by the guard itself, which the callback keeps alive, so that
        // closing the sheet while the hash runs counts the PIN all the same; only a container
        // that has gone meanwhile (its PIN attempts with it) drops it.
        QPointer<QObject> alive(attempts ? &attempts->context() : nullptr);
        // Needs a guard owned by a shared pointer, as the provider makes it; otherwise this throws
        // and the attempt ends in `failed`.
        std::shared_ptr<DeviceStepUpGuard> self = shared_from_this();
        check([self, alive, approverId, done, failed](std::optional<bool> right) {
            // Neither `done` nor `failed` is called in this case.
            if (!alive)
                return;
            // A check that answers with no value counts as a wrong PIN.
            self->answered(approverId, right.value_or(false), done, failed);
        });
    } catch (...) {
        if (failed)
            failed(std::current_exception());
    }
}

void DeviceStepUpGuard::answered(const QString& approverId, bool right, const Done& done, const Failed& failed)
{
    StepUpOutcome outcome = StepUpWrong {};
    try {
        app_state::PinAttempts* attempts = m_attempts();
        if (right) {
            // The throttle's write comes first and the grant last: if the write throws, no
            // approval is left behind for an attempt that ends in `failed`.
            m_throttle->succeeded(approverId);
            if (attempts)
                attempts->succeeded(approverId);
            if (m_approvals)
                m_approvals->grant(approverId);
            outcome = StepUpOk {};
        } else {
            if (attempts) {
                attempts->failed(approverId);
                // The lock screen's own hint is not raised by a wrong approval.
                attempts->clearHint();
            }
            const milliseconds approver = m_throttle->failed(approverId).value_or(milliseconds(0));
            // Asked only after the failure was counted, so a pause that this very PIN started on
            // the device is included.
            const milliseconds device = devicePause();
            const milliseconds longer = std::max(device, approver);
            // The fifth wrong PIN on an otherwise unpaused device is thus reported as StepUpPaused
            // with 30 seconds, not as StepUpWrong.
            if (longer > milliseconds(0))
                outcome = StepUpPaused { longer };
        }
    } catch (...) {
        if (failed)
            failed(std::current_exception());
        return;
    }
    // Reached only when all the counting went through, since the catch above returns.
    if (done)
        done(outcome);
}

// Provides a function rather than a time, so each call reads the clock anew.
const state::Provider<StepUpClock> stepUpClockProvider(
    [](state::Ref&) -> StepUpClock { return [] { return systemClock().nowMillis(); }; },
    { .name = "stepUpClockProvider" });

const state::Provider<std::shared_ptr<StepUpGuard>> stepUpGuardProvider(
    [](state::Ref& ref) -> std::shared_ptr<StepUpGuard> {
        // Only the store is watched; the clock and the approvals are read once, when the guard is
        // made.
        std::shared_ptr<KvRepository> kv = ref.watch(kvRepositoryProvider);
        // A plain pointer that does not keep the container alive, hence the `alive` test in
        // attempt() before a late answer uses it.
        state::ProviderContainer* container = &ref.container();
        return std::make_shared<DeviceStepUpGuard>(
            std::make_unique<ApproverThrottle>(std::move(kv), ref.read(stepUpClockProvider)),
            [container]() -> app_state::PinAttempts* { return &container->notifier(app_state::pinAttemptsProvider); },
            ref.read(stepUpApprovalsProvider));
    },
    { .name = "stepUpGuardProvider" });

} // namespace tarlex::orders
