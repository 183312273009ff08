/*
 * Exercises the rules for managing staff: who may change, create or edit whom, which names are
 * taken, who may go without a PIN, and how the staff list is sorted. Most answers rest on a
 * ranking of OWNER over MANAGER over the rest, where acting on somebody else takes a strictly
 * higher rank. The functions get plain values and share no state, so the tests can run in any
 * order.
 */
#include "core/rbac/staff_rules.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace tarlex {
namespace staff_rules_test {
namespace {

const QString kOwner = QStringLiteral("OWNER");
const QString kManager = QStringLiteral("MANAGER");
const QString kCashier = QStringLiteral("CASHIER");
// Stands for a role the rules don't know. It ranks with the cashier as a target and gives no
// rights as an actor.
const QString kWaiter = QStringLiteral("WAITER");
const QString kLocal = QStringLiteral("local");
const QString kCloud = QStringLiteral("cloud");

TEST(StaffRules, WhoMayActOnWhom)
{
    struct Case {
        const char* name;
        QString actorId;
        QString actorRole;
        QString mode;
        QString targetId;
        bool targetActive;
        bool targetPinOnly;
        QString targetRole;
        bool manage;
        bool setPin;
    };
    const QString a = QStringLiteral("a");
    const QString b = QStringLiteral("b");
    // The two answers are independent. Oneself can't be managed but may be given a new PIN, while
    // a deactivated cashier can be managed by a manager but gets no PIN. Equal rank is not enough,
    // so one owner can't touch another.
    const Case cases[] = {
        { "owner on another owner", a, kOwner, kLocal, b, true, true, kOwner, false, false },
        { "manager on another manager", a, kManager, kLocal, b, true, true, kManager, false, false },
        { "manager on a cashier", a, kManager, kLocal, b, true, true, kCashier, true, true },
        { "owner on a manager", a, kOwner, kLocal, b, true, false, kManager, true, true },
        { "cashier on a cashier", a, kCashier, kLocal, b, true, true, kCashier, false, false },
        { "cashier on themself", a, kCashier, kLocal, a, true, true, kCashier, false, true },
        { "owner on themself", a, kOwner, kLocal, a, true, true, kOwner, false, true },
        { "deactivated target, even oneself", a, kCashier, kLocal, a, false, true, kCashier, false, false },
        { "deactivated cashier by a manager", a, kManager, kLocal, b, false, true, kCashier, true, false },
        { "cloud mode, target not a PIN user", a, kOwner, kCloud, b, true, false, kManager, false, true },
        { "cloud mode, PIN user", a, kOwner, kCloud, b, true, true, kManager, true, true },
        { "unknown role ranks lowest", a, kManager, kLocal, b, true, true, kWaiter, true, true },
        { "unknown actor role holds nothing", a, kWaiter, kLocal, b, true, true, kWaiter, false, false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Takes the mode but not the active flag. In cloud mode the target must be a PIN-only
        // user, otherwise managing is refused even to an owner.
        EXPECT_EQ(canManageMember(c.actorId, c.actorRole, c.mode, c.targetId, c.targetPinOnly, c.targetRole), c.manage);
        // Takes the active flag but not the mode, which is why an owner in cloud mode may set a
        // PIN for a manager whom they can't manage there.
        EXPECT_EQ(canSetPinFor(c.actorId, c.actorRole, c.targetActive, c.targetId, c.targetRole), c.setPin);
    }
}

TEST(StaffRules, RolesAndDiscountRules)
{
    // Lists the roles strictly below the actor's own, lowest first. OWNER is never among them, so
    // an owner can't create another one.
    EXPECT_EQ(assignableRoles(kOwner), (std::vector<QString> { kCashier, kManager }));
    EXPECT_EQ(assignableRoles(kManager), (std::vector<QString> { kCashier }));
    EXPECT_TRUE(assignableRoles(kCashier).empty());
    EXPECT_TRUE(assignableRoles(kWaiter).empty());

    EXPECT_TRUE(canAddMembers(kManager));
    EXPECT_FALSE(canAddMembers(kCashier));
    EXPECT_TRUE(canCreateMember(kOwner, kManager));
    EXPECT_FALSE(canCreateMember(kOwner, kOwner));
    EXPECT_FALSE(canCreateMember(kManager, kManager));
    EXPECT_FALSE(canCreateMember(kCashier, kCashier));

    // Both conditions are needed: the owner role and a true second argument.
    EXPECT_TRUE(canEditDiscountPolicy(kOwner, true));
    EXPECT_FALSE(canEditDiscountPolicy(kOwner, false));
    EXPECT_FALSE(canEditDiscountPolicy(kManager, true));
}

TEST(StaffRules, EditingAMember)
{
    struct Case {
        const char* name;
        QString actorId;
        QString actorRole;
        QString targetId;
        QString targetRole;
        QString newRole;
        bool allowed;
    };
    const QString a = QStringLiteral("a");
    const QString b = QStringLiteral("b");
    // For another member, both the present and the new role must lie below the actor's. A manager
    // may keep a cashier a cashier, but may neither promote one to manager nor demote an owner.
    // One's own row can be edited as long as the role stays the same, which holds even for a
    // cashier.
    const Case cases[] = {
        { "own row, same role", a, kCashier, a, kCashier, kCashier, true },
        { "own row promoted", a, kManager, a, kManager, kOwner, false },
        { "owner promotes a cashier", a, kOwner, b, kCashier, kManager, true },
        { "owner makes another owner", a, kOwner, b, kManager, kOwner, false },
        { "manager promotes a cashier", a, kManager, b, kCashier, kManager, false },
        { "manager edits a cashier", a, kManager, b, kCashier, kCashier, true },
        { "manager demotes an owner", a, kManager, b, kOwner, kCashier, false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(canEditMember(c.actorId, c.actorRole, c.targetId, c.targetRole, c.newRole), c.allowed);
    }
}

TEST(StaffRules, NamesInUse)
{
    // Names are compared without regard to case, after trimming and after reducing runs of spaces
    // or tabs to one. Sara Ali is stored with two spaces and still matches. An entry whose flag is
    // false doesn't reserve its name, so Omar is free.
    const std::vector<std::pair<bool, QString>> members
        = { { true, QStringLiteral("Sara  Ali") }, { false, QStringLiteral("Omar") } };
    EXPECT_TRUE(isNameTaken(QStringLiteral("  sara ali "), members));
    EXPECT_TRUE(isNameTaken(QStringLiteral("SARA\t\tALI"), members));
    EXPECT_FALSE(isNameTaken(QStringLiteral("Omar"), members));
    // A blank name counts as not taken, so rejecting blanks is up to the caller.
    EXPECT_FALSE(isNameTaken(QStringLiteral("   "), members));
    EXPECT_FALSE(isNameTaken(QStringLiteral("Sara Alia"), members));
}

TEST(StaffRules, WithoutPinBlocks)
{
    // With a false third argument nothing is blocked, not even an owner. With true an owner is
    // blocked whatever the counts, here 5 and 1. A cashier is blocked with 0 and 1, but not with 0
    // and 0 or with 1 and 1.
    EXPECT_EQ(withoutPinBlock(0, 0, true, kCashier), std::nullopt);
    EXPECT_EQ(withoutPinBlock(0, 3, false, kOwner), std::nullopt);
    EXPECT_EQ(withoutPinBlock(0, 1, true, kCashier), WithoutPinBlock::nobody);
    EXPECT_EQ(withoutPinBlock(1, 1, true, kCashier), std::nullopt);
    EXPECT_EQ(withoutPinBlock(5, 1, true, kOwner), WithoutPinBlock::owner);
}

TEST(StaffRules, StaffListPutsOwnersFirstThenManagers)
{
    struct Member {
        QString role;
        QString name;
    };
    std::vector<Member> members = {
        { kCashier, QStringLiteral("Bahar") },
        { kManager, QStringLiteral("Zana") },
        { kWaiter, QStringLiteral("Aso") },
        { kOwner, QStringLiteral("Rawa") },
        { kManager, QStringLiteral("Dilan") },
    };
    // std::sort needs a strict ordering: staffListBefore must return false for two equal members,
    // or the sort is undefined.
    std::sort(members.begin(), members.end(),
        [](const Member& x, const Member& y) { return staffListBefore(x.role, x.name, y.role, y.name); });
    std::vector<QString> names;
    for (const Member& m : members)
        names.push_back(m.name);
    // Within a rank the name decides. The unknown role shares the cashier's rank, so Aso comes
    // before Bahar although the roles differ.
    EXPECT_EQ(names,
        (std::vector<QString> { QStringLiteral("Rawa"), QStringLiteral("Dilan"), QStringLiteral("Zana"),
            QStringLiteral("Aso"), QStringLiteral("Bahar") }));
}

} // namespace
} // namespace staff_rules_test
} // namespace tarlex
