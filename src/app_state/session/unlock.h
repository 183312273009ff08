#pragma once

// Signing a member in from the row whose PIN (or without-PIN tap) was just verified. The
// session guard compares later member rows against this row, so a PIN changed or removed
// between the check and the unlock still locks the session.

#include "app_state/session/app_session.h"
#include "core/state/notifier_provider.h"
#include "data/db/generated/store_tables.g.h"

#include <QString>

#include <optional>

namespace tarlex::state {
class ProviderContainer;
}

namespace tarlex::app_state {

// What the sign-in was verified against.
struct MemberBaseline {
    QString userId;
    std::optional<QString> pinHash;
    bool withoutPin = false;
    bool operator==(const MemberBaseline&) const = default;
};

MemberBaseline baselineOf(const MemberRow& member);
SessionUser sessionUserOf(const MemberRow& member);

// The baseline of the member signed in last; written by unlockMember.
extern const state::StateProvider<std::optional<MemberBaseline>> unlockBaselineProvider;

// Records the baseline, sets the last user and unlocks the session as that member.
void unlockMember(state::ProviderContainer& container, const MemberRow& member);

} // namespace tarlex::app_state
