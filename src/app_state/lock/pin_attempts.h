#pragma once

// The count of wrong PINs with the pause that follows repeated failures, kept across
// restarts. Every wrong PIN on this device counts towards the device's count, and towards
// the count of the member it was tried for: a correct PIN clears the device's count and only
// that member's own, so one member's unlock never resets the pauses earned by guesses at
// another member's PIN. The lock screen, the own-PIN sheet and the approval step of voids
// and discounts all report here, and a running pause blocks them all.

#include "app_state/timer/app_timer.h"
#include "core/state/notifier_provider.h"

#include <QObject>
#include <QString>

#include <array>
#include <map>
#include <memory>
#include <optional>

namespace tarlex::app_state {

struct PinAttemptState {
    // Wrong PINs since the last success or the end of the last pause (0 to 4).
    int failures = 0;
    // Seconds left in the running pause; 0: no pause.
    int pauseLeft = 0;
    // The wrong-PIN hint is to be shown.
    bool hint = false;

    bool paused() const { return pauseLeft > 0; }
    bool operator==(const PinAttemptState&) const = default;
};

// The count kept for one member.
struct MemberPinCount {
    int failures = 0;
    int lockouts = 0;
    bool operator==(const MemberPinCount&) const = default;
};

inline constexpr std::array<int, 3> kPinPauseSeconds { 30, 300, 1800 };
inline constexpr int kPinFailuresBeforePause = 5;

class PinAttempts final : public state::Notifier<PinAttemptState> {
public:
    PinAttempts();
    ~PinAttempts() override;

    PinAttemptState build(state::Ref& ref) override;

    // A wrong PIN tried for the member (none when no member is known). Ignored during a pause.
    void failed(const std::optional<QString>& userId);
    // A correct PIN of the member: clears the device's count, the pause ladder and the
    // member's own count; other members' counts stay.
    void succeeded(const std::optional<QString>& userId);
    // Hides the hint, keeping the count (not during a pause).
    void clearHint();

    int lockouts() const { return m_lockouts; }
    MemberPinCount memberCount(const QString& userId) const;
    // Runs `then` once the stored state has been applied (at once: the store is read while
    // the provider is made).
    void whenLoaded(const std::function<void()>& then) const;

    // The context of PIN checks: results of a check still arrive here after the screen that
    // started it has gone.
    QObject& context() { return *m_context; }

private:
    void load();
    void startPause(int seconds);
    void tick();
    void save();
    void saveMembers();

    std::unique_ptr<QObject> m_context;
    std::unique_ptr<AppTimer> m_timer;
    std::map<QString, MemberPinCount> m_members;
    int m_lockouts = 0;
    bool m_stored = false;
    bool m_membersStored = false;
};

extern const state::NotifierProvider<PinAttempts> pinAttemptsProvider;

// The key-value keys of the counts.
inline constexpr auto kPinAttemptsKey = "lock.pinAttempts";
inline constexpr auto kMemberPinAttemptsKey = "lock.memberPinAttempts";

} // namespace tarlex::app_state
