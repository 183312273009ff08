/*
 * Decides which staff actions one member may take on another, and how the staff list is ordered.
 * Most rules combine two tests: the actor holds "staff.manage", and the actor's rank is strictly
 * above the target's. Acting on oneself is settled separately, before rank is looked at, because
 * nobody outranks themself.
 */
#include "core/rbac/staff_rules.h"

#include "core/customers/customer_status.h"
#include "core/rbac/permissions.h"

#include <algorithm>

namespace tarlex {

namespace {

const QString kOwnerRole = QStringLiteral("OWNER");
const QString kManagerRole = QStringLiteral("MANAGER");
const QString kCashierRole = QStringLiteral("CASHIER");
const QString kStaffPermission = QStringLiteral("staff.manage");

} // namespace

int roleRank(const QString& roleKey)
{
    if (roleKey == kOwnerRole)
        return 3;
    if (roleKey == kManagerRole)
        return 2;
    if (roleKey == kCashierRole)
        return 1;
    // Unknown roles rank below "CASHIER", so a manager may manage such a member.
    return 0;
}

bool outranks(const QString& actorRole, const QString& targetRole)
{
    return roleRank(actorRole) > roleRank(targetRole);
}

bool canAddMembers(const QString& actorRole)
{
    return can(actorRole, kStaffPermission);
}

bool canManageMember(const QString& actorId, const QString& actorRole, const QString& appMode, const QString& targetId,
    bool targetPinOnly, const QString& targetRole)
{
    // Comes first, so in cloud mode even an owner cannot switch a member who was not created as a
    // PIN user.
    if (appMode == QLatin1String("cloud") && !targetPinOnly)
        return false;
    if (actorId == targetId)
        return false;
    if (!can(actorRole, kStaffPermission))
        return false;
    // A manager may switch a cashier (2 > 1), but an owner may not switch another owner (3 > 3
    // fails).
    return outranks(actorRole, targetRole);
}

bool canSetPinFor(const QString& actorId, const QString& actorRole, bool targetActive, const QString& targetId,
    const QString& targetRole)
{
    if (!targetActive)
        return false;
    // Must stand before the permission test, or cashiers could not set their own PIN; the activity
    // test above still stops an inactive member.
    if (actorId == targetId)
        return true;
    if (!can(actorRole, kStaffPermission))
        return false;
    return outranks(actorRole, targetRole);
}

bool canEditDiscountPolicy(const QString& actorRole, bool targetActive)
{
    return actorRole == kOwnerRole && targetActive;
}

std::vector<QString> assignableRoles(const QString& actorRole)
{
    std::vector<QString> roles;
    for (const QString& role : { kCashierRole, kManagerRole }) {
        // "OWNER" gets both roles, "MANAGER" only "CASHIER", and "CASHIER" none.
        if (roleRank(role) < roleRank(actorRole))
            roles.push_back(role);
    }
    return roles;
}

bool canCreateMember(const QString& actorRole, const QString& newRole)
{
    if (!canAddMembers(actorRole))
        return false;
    const std::vector<QString> roles = assignableRoles(actorRole);
    return std::find(roles.begin(), roles.end(), newRole) != roles.end();
}

bool canEditMember(const QString& actorId, const QString& actorRole, const QString& targetId, const QString& targetRole,
    const QString& newRole)
{
    // Needs no permission: a cashier may edit their own row, but nobody can promote or demote
    // themself.
    if (actorId == targetId)
        return newRole == targetRole;
    return canAddMembers(actorRole) && outranks(actorRole, targetRole) && canCreateMember(actorRole, newRole);
}

bool isNameTaken(const QString& candidate, const std::vector<std::pair<bool, QString>>& members)
{
    const QString key = statusNameKey(candidate);
    if (key.isEmpty())
        return false;
    // Inactive members do not reserve their names. The edited member's own row counts if it is in
    // the list, so a caller that allows an unchanged name has to leave it out.
    return std::any_of(members.begin(), members.end(),
        [&key](const std::pair<bool, QString>& member) { return member.first && statusNameKey(member.second) == key; });
}

std::optional<WithoutPinBlock> withoutPinBlock(
    int otherActiveWithPin, int outdatedDevices, bool targetHasPin, const QString& targetRole)
{
    // Without outdated devices, or for a target who has no PIN anyway, the switch takes nothing
    // away.
    if (outdatedDevices <= 0 || !targetHasPin)
        return std::nullopt;
    // Checked before the count, so an owner is refused even when others still have a PIN.
    if (targetRole == kOwnerRole)
        return WithoutPinBlock::owner;
    if (otherActiveWithPin < 1)
        return WithoutPinBlock::nobody;
    return std::nullopt;
}

int staffListGroup(const QString& roleKey)
{
    if (roleKey == kOwnerRole)
        return 0;
    if (roleKey == kManagerRole)
        return 1;
    return 2;
}

bool staffListBefore(const QString& roleA, const QString& nameA, const QString& roleB, const QString& nameB)
{
    const int groupA = staffListGroup(roleA);
    const int groupB = staffListGroup(roleB);
    if (groupA != groupB)
        return groupA < groupB;
    // Plain code unit order, not the locale's: "Zoe" sorts before "adam".
    return QString::compare(nameA, nameB) < 0;
}

} // namespace tarlex
