#pragma once

// The owners' approvals given on this device a moment ago. When an owner's PIN has just been
// verified for an approval, the guard that checked it records a grant here, and so does the
// sheet in which an owner who signs in without a PIN approved with one tap; a guarded write
// that needs that approval redeems it inside its transaction. A grant is good for one write
// and for a short time only, so a bare user id handed to a repository approves nothing.

#include "data/db/generated/store_tables.g.h"

#include <QString>

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>

namespace tarlex {

// A member with a stored PIN hash approves only with that PIN; one without a hash approves
// with a tap when marked to sign in without a PIN, and otherwise not at all (a PIN it does not
// have). The sheets and the repository's check share this rule.
bool approverNeedsPin(const MemberRow& member);

class StepUpApprovals final {
public:
    // How the approver confirmed: the PIN verified, or the tap of an owner without one.
    enum class Proof { pin, tap };

    // How long after the PIN check a grant can still be redeemed.
    static constexpr std::chrono::milliseconds kGrantLifetime { std::chrono::seconds(120) };
    // A discount is approved while the cart is still being rung up and is redeemed by the sale
    // when it is paid, so its grant lasts as long as a cart may take; locking the device or a
    // change of member clears it all the same.
    static constexpr std::chrono::milliseconds kDiscountGrantLifetime { std::chrono::minutes(30) };

    // `monotonicMs` reads a clock that never jumps (the default is the process's steady clock).
    explicit StepUpApprovals(std::function<int64_t()> monotonicMs = {});

    // The approver confirmed just now; an earlier grant of the same approver is replaced.
    void grant(const QString& approverId, Proof proof = Proof::pin);
    // Once, the proof of a grant made within the lifetime; the grant is gone afterwards
    // either way. None without a grant, or for one too old.
    std::optional<Proof> redeem(const QString& approverId, std::chrono::milliseconds lifetime = kGrantLifetime);
    // Forgets every grant (the device was locked, the session changed).
    void clear();

private:
    std::function<int64_t()> m_now;
    struct Grant {
        int64_t atMs = 0;
        Proof proof = Proof::pin;
    };
    std::map<QString, Grant> m_granted;
};

} // namespace tarlex
