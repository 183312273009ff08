#pragma once

// The one service through which the staff screens change members: add a member, set a PIN,
// switch a member to sign-in without PIN, deactivate or reactivate, store a discount rule.
//
// Every call is judged again here against the member signed in at that moment (read fresh
// from the members table, so a role changed since the unlock counts), not only by the
// screens that offer the control: a refused call writes nothing and answers `refused`, and
// the screen shows a notice. "OWNER" is never given to anyone. PINs are hashed (Argon2id) on
// a worker thread and only the hash is stored; the PIN itself is neither kept nor logged.

#include "core/sale/discount_policy.h"
#include "core/state/provider.h"
#include "data/db/generated/store_tables.g.h"
#include "features/staff/state/staff_ports.h"

#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace tarlex::staff {

// Why a call was refused; nothing was written.
enum class StaffRefusal {
    none,
    // Nobody (or no active member) is signed in.
    notSignedIn,
    // The staff rules do not let the signed-in member do this to that member.
    notAllowed,
    // The role cannot be given: "OWNER" never, other roles only below the actor's own.
    roleNotAssignable,
    // A PIN of the built-in demo members outside demo mode: it could never unlock there.
    demoPin,
};

struct StaffResult {
    enum class Kind { done, refused, failed };
    Kind kind = Kind::done;
    StaffRefusal refusal = StaffRefusal::none;
    // addMember: the new member's id.
    QString userId {};
    // failed: the error's text (never a PIN).
    QString error {};

    bool ok() const { return kind == Kind::done; }
    bool operator==(const StaffResult&) const = default;
};
// Runs on the UI thread, at once for the calls that do not hash.
using StaffDone = std::function<void(const StaffResult&)>;

struct NewMemberRequest {
    // None: the default rule (not allowed, 10 %, 3 a day).
    std::optional<DiscountPolicy> discountPolicy {};
    QString locale {};
    QString name {};
    // The owner set the rule: it travels with the new member in cloud mode.
    bool ownerSetsDiscount = false;
    // 4 to 6 digits; none only together with withoutPin.
    std::optional<QString> pin {};
    QString roleKey {};
    bool withoutPin = false;
};

// The default rule of a member added without one.
DiscountPolicy defaultNewMemberPolicy();

class StaffActions {
public:
    explicit StaffActions(StaffCollaborators collaborators);

    // Adds a member of a role the signed-in member may give; a rule from anyone but an owner
    // is refused. ArgumentError text for neither PIN nor without PIN, StateError text
    // "Kein Laden eingerichtet." without a store.
    void addMember(const NewMemberRequest& request, StaffDone done);
    // Sets the PIN of a member the signed-in member may set it for (their own included).
    void setPin(const QString& userId, const QString& pin, StaffDone done);
    // Lets the member sign in by tapping the name; same right as setPin.
    void setWithoutPin(const QString& userId, StaffDone done);
    // Deactivates or reactivates a member the signed-in member may manage.
    void setActive(const MemberRow& member, bool active, StaffDone done);
    // Owners only, for active members.
    void setDiscountPolicy(const MemberRow& member, const DiscountPolicy& policy, StaffDone done);

    // The forgot-PIN sheet: nobody is signed in, and the member has just proved who they are
    // with the password of their cloud account. Only their own PIN is written, on their
    // behalf; an unknown or deactivated member is refused.
    void setPinAfterPasswordCheck(const QString& userId, const QString& pin, StaffDone done);
    void setWithoutPinAfterPasswordCheck(const QString& userId, StaffDone done);

    // Cloud mode, read at every call.
    bool cloudMode() const;

private:
    StaffCollaborators m_with;
};

// One StaffActions over the family's ports; a change of any of them makes a new one.
extern const state::Provider<std::shared_ptr<StaffActions>> staffActionsProvider;

} // namespace tarlex::staff
