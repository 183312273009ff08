#pragma once

// The forgot-PIN workflow apart from its sheet: the check of the member's cloud account and
// the member it names, as this store has them (a member this device does not have yet asks the
// sync for them, so that a retry can succeed), and the member as stored once the new PIN or
// the choice to go without one is saved.

#include "data/db/generated/store_tables.g.h"
#include "features/lock/state/forgot_pin_state.h"

#include <QString>

#include <functional>
#include <optional>

namespace tarlex::lock {

enum class ForgotFailure {
    wrong, // the identifier or the password is wrong
    rateLimited,
    offline, // no network, or no answer in time
    failed,
    notHere, // the account's member is not an active member of this store
};

// The failure a refused check shows.
ForgotFailure forgotFailureOf(const PasswordCheckFailure& failure);

// Either the member to give a new PIN or the failure.
struct ForgotCheck {
    std::optional<MemberRow> member;
    std::optional<ForgotFailure> failure;
};

class ForgotPinFlow {
public:
    explicit ForgotPinFlow(ForgotPinPorts ports);

    // `done` runs once with the answer, also after the sheet is gone.
    void check(const QString& identifier, const QString& password, std::function<void(const ForgotCheck&)> done) const;
    // The member as stored now (the new PIN or the without-PIN right included); `member` when
    // it cannot be read.
    MemberRow stored(const MemberRow& member) const;

private:
    ForgotPinPorts m_ports;
};

} // namespace tarlex::lock
