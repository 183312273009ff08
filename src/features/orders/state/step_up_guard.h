#pragma once

// The guard in front of an owner's approval on this device (a void by a manager, a till
// discount beyond the cashier's rule). It runs the PIN check it is handed only while no pause
// runs, and counts wrong PINs twice: in the device's PIN attempts, which the lock screen shares,
// so that guesses here and there add up; and per approver in the key-value store, with pauses
// that grow each time and survive a restart. An attempt is refused while either pauses, and
// the pause reported is the longer of the two.

#include "core/state/provider.h"

#include <QString>

#include <chrono>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <variant>

namespace tarlex {
class KvRepository;
class StepUpApprovals;
} // namespace tarlex

namespace tarlex::app_state {
class PinAttempts;
}

namespace tarlex::orders {

// The check succeeded; both throttles were reset for the approver.
struct StepUpOk {
    bool operator==(const StepUpOk&) const = default;
};
// The check failed and no pause runs.
struct StepUpWrong {
    bool operator==(const StepUpWrong&) const = default;
};
// No attempt is possible for `left` (always more than zero).
struct StepUpPaused {
    std::chrono::milliseconds left { 0 };
    bool operator==(const StepUpPaused&) const = default;
};
using StepUpOutcome = std::variant<StepUpOk, StepUpWrong, StepUpPaused>;

// A PIN check: hands true to its answer when the typed PIN is right, false or none otherwise,
// exactly once; it may answer later (the hash runs on a worker). Throwing ends the attempt
// with that error and counts nothing.
using StepUpCheck = std::function<void(std::function<void(std::optional<bool>)> answer)>;

// The device clock in UTC epoch milliseconds. A pause is an end time by this clock; the
// server offset of the application's clock plays no part.
using StepUpClock = std::function<int64_t()>;

// The escalating pause per approver, indexed by the pauses the approver had so far, the last
// step repeating.
inline constexpr std::chrono::seconds kApproverPauseLadder[] { std::chrono::seconds(30), std::chrono::seconds(120),
    std::chrono::seconds(600), std::chrono::seconds(1800), std::chrono::seconds(3600) };
inline constexpr int kApproverFailuresBeforePause = 5;
inline constexpr auto kStepUpThrottleKey = "orders.stepUpThrottle";

// The per-approver count, kept under kStepUpThrottleKey as a compact JSON object from user id
// to {"f": wrong PINs since the last pause, "l": pauses so far, "u": end of the last pause}.
// Each operation reads the stored state afresh and writes it back in one uninterrupted step on
// the UI thread, so two attempts never interleave their read-modify-write. A stored text that
// cannot be read counts as no entries, and the next write replaces it.
class ApproverThrottle final {
public:
    ApproverThrottle(std::shared_ptr<KvRepository> kv, StepUpClock now);

    // Counts one wrong PIN; the pause it started, or none. A failed write throws.
    std::optional<std::chrono::milliseconds> failed(const QString& approverId);
    // Forgets the approver's entry. A failed write throws.
    void succeeded(const QString& approverId);
    // The approver's remaining pause; zero when none runs.
    std::chrono::milliseconds pauseFor(const QString& approverId);

private:
    std::shared_ptr<KvRepository> m_kv;
    StepUpClock m_now;
};

class StepUpGuard {
public:
    virtual ~StepUpGuard() = default;

    using Done = std::function<void(const StepUpOutcome&)>;
    using Failed = std::function<void(std::exception_ptr)>;

    // Refused at once while a pause runs (the check does not run and nothing is counted);
    // otherwise runs the check and counts its answer. An error of the check or of the store
    // goes to `failed` instead of `done`. The answer is counted even when the caller has gone
    // meanwhile.
    virtual void attempt(const QString& approverId, StepUpCheck check, Done done, Failed failed) = 0;
    // The longer of the device's pause and the approver's own; zero when neither runs.
    virtual std::chrono::milliseconds pauseFor(const QString& approverId) = 0;
    // An owner who signs in without a PIN approved with one tap just now: granted as such for
    // the write that needs it. No PIN is involved, so nothing is counted.
    virtual void approvedByTap(const QString& approverId) = 0;
};

// The guard over the device's PIN attempts, read at each use, and an approver throttle.
class DeviceStepUpGuard final : public StepUpGuard, public std::enable_shared_from_this<DeviceStepUpGuard> {
public:
    // A right PIN, and a tap, is also granted in `approvals` (when given), which the void redeems.
    DeviceStepUpGuard(std::unique_ptr<ApproverThrottle> throttle, std::function<app_state::PinAttempts*()> attempts,
        std::shared_ptr<StepUpApprovals> approvals = nullptr);

    void attempt(const QString& approverId, StepUpCheck check, Done done, Failed failed) override;
    std::chrono::milliseconds pauseFor(const QString& approverId) override;
    void approvedByTap(const QString& approverId) override;

private:
    std::chrono::milliseconds devicePause();
    void answered(const QString& approverId, bool right, const Done& done, const Failed& failed);

    std::unique_ptr<ApproverThrottle> m_throttle;
    std::function<app_state::PinAttempts*()> m_attempts;
    std::shared_ptr<StepUpApprovals> m_approvals;
};

// The device clock; tests set a clock of their own.
extern const state::Provider<StepUpClock> stepUpClockProvider;
// Made anew with a fresh throttle whenever the key-value store's provider is; callers read
// it once when they open their sheet.
extern const state::Provider<std::shared_ptr<StepUpGuard>> stepUpGuardProvider;

} // namespace tarlex::orders
