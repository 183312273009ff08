#pragma once

// Who may do what to whom on the staff list. Pure functions of their arguments: the staff
// screens show or hide their controls by them, and the member writes of the store
// repository check them again, so that a hidden control is not the only guard.

#include <QString>

#include <optional>
#include <utility>
#include <vector>

namespace tarlex {

// "OWNER" 3, "MANAGER" 2, "CASHIER" 1, any other role key 0.
int roleRank(const QString& roleKey);
// Strictly greater rank; equal ranks never outrank each other.
bool outranks(const QString& actorRole, const QString& targetRole);

// The role holds "staff.manage".
bool canAddMembers(const QString& actorRole);
// May deactivate or reactivate the target. In cloud mode only members created as PIN users
// are switched on a device; nobody switches themself.
bool canManageMember(const QString& actorId, const QString& actorRole, const QString& appMode, const QString& targetId,
    bool targetPinOnly, const QString& targetRole);
// May set or change the target's PIN or switch the target to sign-in without PIN. Every
// active member may set their own.
bool canSetPinFor(const QString& actorId, const QString& actorRole, bool targetActive, const QString& targetId,
    const QString& targetRole);
// Only owners edit discount rules, of active members (their own included).
bool canEditDiscountPolicy(const QString& actorRole, bool targetActive);
// The roles the actor may give a new member, lowest first; never "OWNER": owners are made
// by the store's setup alone.
std::vector<QString> assignableRoles(const QString& actorRole);
// May create a member of `newRole`.
bool canCreateMember(const QString& actorRole, const QString& newRole);
// May change the stored member `targetId` of `targetRole` into one of `newRole`: the own row
// while the role stays, or a member the actor outranks into a role the actor may give.
bool canEditMember(const QString& actorId, const QString& actorRole, const QString& targetId, const QString& targetRole,
    const QString& newRole);

// An active member already carries the name (compared trimmed, with inner white space folded
// and lower-cased); a blank candidate is never taken.
bool isNameTaken(const QString& candidate, const std::vector<std::pair<bool, QString>>& members);

// Why switching a member to sign-in without PIN must be refused while outdated installations
// still run: the owner could no longer sign in there, or nobody with a PIN would remain.
enum class WithoutPinBlock { owner, nobody };
std::optional<WithoutPinBlock> withoutPinBlock(
    int otherActiveWithPin, int outdatedDevices, bool targetHasPin, const QString& targetRole);

// The staff list: owners first, then managers, then everyone else; by name within each.
int staffListGroup(const QString& roleKey);
bool staffListBefore(const QString& roleA, const QString& nameA, const QString& roleB, const QString& nameB);

} // namespace tarlex
