/*
 * Calls the staff actions directly on a seeded store, without any widgets, and checks the answer
 * together with its traces: the member row, the key-value markers, the outbox count and the sync
 * nudges. An action takes its rights from the signed-in member, asks the hasher if a PIN is
 * involved, writes, and then answers through a callback. The fixture overrides the hasher and the
 * nudge so that both can be observed, and the hash can be held back. The table tests share one
 * store across their cases, so each case signs its actor in anew and compares counters with values
 * taken just before the action.
 */
#include "features/staff/flow/staff_actions.h"

#include "app_state/session/app_session.h"
#include "app_state/session/unlock.h"
#include "core/security/pin_hash.h"
#include "core/state/provider_container.h"
#include "data/db/table_access.h"
#include "data/providers/data_providers.h"
#include "data/providers/kv_repository_provider.h"
#include "data/providers/store_repository_provider.h"
#include "data/sync/kv_keys.h"

#include "support/event_loop.h"
#include "support/seeded_store.h"

#include <gtest/gtest.h>

namespace staff_actions_test {

namespace {

using namespace tarlex;
using staff::StaffRefusal;
using staff::StaffResult;

// The overridden hasher gives this same text for every PIN, so rows can be compared by equality.
// The seeded members carry it too, which means that a test proving a write has to clear the
// target's hash first.
const QString kFakeHash = QStringLiteral("$argon2id$v=19$m=19456,t=2,p=1$c2FsdHNhbHQ$aGFzaGhhc2hoYXNoaGFzaA");

// The seeded store with a staff of its own (owners, managers and cashiers with PINs, and a
// deactivated cashier), nobody signed in, and a PIN hasher that answers only when the test
// lets it, so that a test can change the session while a hash runs.
class StaffActionsTest : public ::testing::Test {
protected:
    StaffActionsTest()
    {
        seed(QStringLiteral("owner"), QStringLiteral("OWNER"));
        seed(QStringLiteral("owner2"), QStringLiteral("OWNER"));
        seed(QStringLiteral("manager"), QStringLiteral("MANAGER"));
        seed(QStringLiteral("manager2"), QStringLiteral("MANAGER"));
        seed(QStringLiteral("cashier"), QStringLiteral("CASHIER"));
        seed(QStringLiteral("cashier2"), QStringLiteral("CASHIER"));
        // seed has already stored this member as active, so the changed row is written again under
        // the same id and has to replace the first one.
        MembersCompanion gone = seed(QStringLiteral("gone"), QStringLiteral("CASHIER"));
        gone.isActive = false;
        insert(db().db(), db().members(), gone, InsertMode::insertOrReplace);
    }

    // Returns the row as written, so that a caller can change a field and store it again, as the
    // constructor does for the deactivated cashier.
    MembersCompanion seed(const QString& id, const QString& role)
    {
        MembersCompanion row
            = MembersCompanion::insert(id, QStringLiteral("s1"), id, role, container.read(appClockProvider)->now());
        row.isActive = true;
        row.pinHash = std::optional<QString>(kFakeHash);
        insert(db().db(), db().members(), row);
        return row;
    }

    AppDatabase& db() { return *container.read(appDatabaseProvider); }
    // The id must exist, because the optional is dereferenced unchecked. A test about an absent
    // member has to ask the repository itself.
    MemberRow member(const QString& id) { return *container.read(storeRepositoryProvider)->member(id); }
    std::vector<MemberRow> members() { return container.read(storeRepositoryProvider)->members(false); }
    // Hands over the row as it is at this moment. A later change to the database does not reach
    // that copy, which the test with the lowered role relies on.
    void signIn(const QString& id) { app_state::unlockMember(container, member(id)); }
    void lock() { container.notifier(app_state::sessionProvider).lock(); }
    // The mode is kept in two places, the stored identity and the running session, and both must
    // agree. Tests that switch the mode sign in after the switch.
    void setMode(const QString& mode)
    {
        container.read(kvRepositoryProvider)->identity().appMode().set(mode);
        container.notifier(app_state::sessionProvider).configure(mode, QStringLiteral("s1"));
    }
    std::optional<QString> kv(const QString& key) { return container.read(kvRepositoryProvider)->read(key); }
    int64_t pending() { return container.read(outboxDaoProvider)->countPending(); }
    staff::StaffActions& actions() { return *container.read(staff::staffActionsProvider); }
    void finishHash()
    {
        if (pendingHash) {
            // The pending call is moved out and the field cleared before it runs. Its callback may
            // lead to another hash request, and clearing afterwards would throw that request away.
            // With nothing pending, the method does nothing.
            auto run = std::move(pendingHash);
            pendingHash = {};
            run();
        }
    }

    // Only for actions that answer before the call returns, which holds while holdHash is false.
    // The callback writes to a local variable, so an answer arriving later would hit a dead one.
    // EXPECT is used because ASSERT needs a function returning void, and the default result lets
    // the caller go on after the failure.
    template <class F> StaffResult run(F&& call)
    {
        std::optional<StaffResult> result;
        call([&](const StaffResult& r) { result = r; });
        EXPECT_TRUE(result.has_value());
        return result.value_or(StaffResult {});
    }

    // The spaces around the name are deliberate, as the stored name has to be trimmed. With
    // withoutPin set the request carries no PIN at all, so the two fields agree unless a test
    // changes one.
    staff::NewMemberRequest newMember(const QString& role, bool withoutPin = true)
    {
        return { .locale = QStringLiteral("en"),
            .name = QStringLiteral("  Sara  "),
            .pin = withoutPin ? std::nullopt : std::optional<QString>(QStringLiteral("1357")),
            .roleKey = role,
            .withoutPin = withoutPin };
    }

    // Filled as soon as a hash is requested, even if the answer is held back. An empty list
    // therefore proves that an action stopped before hashing.
    std::vector<QString> hashedPins;
    std::function<void()> pendingHash;
    // When true, the hasher only keeps the request, and the test must call finishHash to let the
    // answer through.
    bool holdHash = false;
    int nudges = 0;
    // Declared after the fields that its overrides use, since members are built in declaration
    // order and destroyed in reverse. The lambdas capture this, so those fields have to exist for
    // as long as the store can call them.
    tarlex::testing::SeededStore store { nullptr, "offline", {},
        {
            staff::staffPinHasherProvider.overrideWithValue(
                staff::PinHasher([this](const QString& pin, std::function<void(std::optional<QString>)> done) {
                    // The PIN is recorded and the answer is always parked first, then released at
                    // once unless held. Immediate and delayed hashes thus take the same path
                    // through finishHash.
                    hashedPins.push_back(pin);
                    pendingHash = [done] { done(kFakeHash); };
                    if (!holdHash)
                        finishHash();
                })),
            staff::staffSyncNudgeProvider.overrideWithValue(staff::SyncNudge([this] { ++nudges; })),
        } };
    // Bound to the container inside the store, so it has to be declared after the store.
    state::ProviderContainer& container = *store.container;
};

TEST_F(StaffActionsTest, AddMemberFollowsTheSignedInMembersRank)
{
    struct Case {
        const char* name;
        std::optional<QString> actor;
        QString role;
        std::optional<StaffRefusal> refusal;
    };
    const std::vector<Case> cases {
        { "owner adds a cashier", QStringLiteral("owner"), QStringLiteral("CASHIER"), std::nullopt },
        { "owner adds a manager", QStringLiteral("owner"), QStringLiteral("MANAGER"), std::nullopt },
        { "manager adds a cashier", QStringLiteral("manager"), QStringLiteral("CASHIER"), std::nullopt },
        { "manager cannot add a manager", QStringLiteral("manager"), QStringLiteral("MANAGER"),
            StaffRefusal::roleNotAssignable },
        { "owner cannot add an owner", QStringLiteral("owner"), QStringLiteral("OWNER"),
            StaffRefusal::roleNotAssignable },
        { "cashier cannot add a cashier", QStringLiteral("cashier"), QStringLiteral("CASHIER"),
            StaffRefusal::notAllowed },
        { "nobody signed in", std::nullopt, QStringLiteral("CASHIER"), StaffRefusal::notSignedIn },
        { "an unknown role", QStringLiteral("owner"), QStringLiteral("BOSS"), StaffRefusal::roleNotAssignable },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Ends the session of the previous case. Without it, the case with nobody signed in would
        // still run as the actor before it.
        lock();
        if (c.actor)
            signIn(*c.actor);
        const size_t before = members().size();
        const StaffResult result
            = run([&](staff::StaffDone done) { actions().addMember(newMember(c.role), std::move(done)); });
        if (c.refusal) {
            EXPECT_EQ(result.kind, StaffResult::Kind::refused);
            EXPECT_EQ(result.refusal, *c.refusal);
            // The count is compared as well as the refusal, since an action could refuse and still
            // have written a row.
            EXPECT_EQ(members().size(), before);
            continue;
        }
        ASSERT_TRUE(result.ok()) << result.error.toStdString();
        const MemberRow added = member(result.userId);
        // The request held the name with two spaces on each side.
        EXPECT_EQ(added.name, QStringLiteral("Sara"));
        EXPECT_EQ(added.roleKey, c.role);
        EXPECT_TRUE(added.isActive);
        EXPECT_TRUE(added.pinOnly);
        EXPECT_TRUE(added.withoutPin);
        EXPECT_FALSE(added.pinHash.has_value());
        // The request named no discount rule, so the member gets the default one.
        EXPECT_EQ(added.discountPolicy, std::optional<DiscountPolicy>(staff::defaultNewMemberPolicy()));
    }
    // Local mode: nothing queued, no markers, no nudge.
    EXPECT_EQ(pending(), 0);
    EXPECT_EQ(nudges, 0);
}

TEST_F(StaffActionsTest, ADiscountRuleOnANewMemberIsTheOwnersToSet)
{
    signIn(QStringLiteral("manager"));
    staff::NewMemberRequest request = newMember(QStringLiteral("CASHIER"));
    request.discountPolicy = DiscountPolicy { .allowed = true, .maxPercentBp = 5000, .maxPerDay = std::nullopt };
    // The flag says that the request carries a rule set by an owner. The same request is sent
    // twice, first by a manager and then by an owner, so only the rank of the sender can explain
    // the different answers.
    request.ownerSetsDiscount = true;
    const size_t before = members().size();
    EXPECT_EQ(run([&](staff::StaffDone done) { actions().addMember(request, std::move(done)); }).refusal,
        StaffRefusal::notAllowed);
    EXPECT_EQ(members().size(), before);

    lock();
    signIn(QStringLiteral("owner"));
    const StaffResult added = run([&](staff::StaffDone done) { actions().addMember(request, std::move(done)); });
    ASSERT_TRUE(added.ok());
    EXPECT_EQ(member(added.userId).discountPolicy, request.discountPolicy);
}

TEST_F(StaffActionsTest, AddingInCloudModeQueuesTheMemberWithItsMarkers)
{
    setMode(QStringLiteral("cloud"));
    struct Case {
        const char* name;
        QString actor;
        bool ownerRule;
        bool policyMarker;
    };
    const std::vector<Case> cases {
        { "owner with a rule", QStringLiteral("owner"), true, true },
        { "owner without a rule", QStringLiteral("owner"), false, false },
        { "manager", QStringLiteral("manager"), false, false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        lock();
        signIn(c.actor);
        staff::NewMemberRequest request = newMember(QStringLiteral("CASHIER"), false);
        // The rule equals the default on purpose. The marker must follow from the owner having set
        // a rule, not from its values differing from the default.
        if (c.ownerRule) {
            request.discountPolicy = staff::defaultNewMemberPolicy();
            request.ownerSetsDiscount = true;
        }
        const int nudgesBefore = nudges;
        const int64_t pendingBefore = pending();
        const StaffResult result = run([&](staff::StaffDone done) { actions().addMember(request, std::move(done)); });
        ASSERT_TRUE(result.ok()) << result.error.toStdString();
        EXPECT_EQ(member(result.userId).pinHash, std::optional<QString>(kFakeHash));
        EXPECT_EQ(kv(KvKeys::memberNew(result.userId)), std::optional<QString>(QStringLiteral("1")));
        EXPECT_EQ(kv(KvKeys::memberPolicy(result.userId)).has_value(), c.policyMarker);
        // Exactly one outbox entry for each added member, also in the case where the rule leaves a
        // marker of its own.
        EXPECT_EQ(pending(), pendingBefore + 1);
        EXPECT_EQ(nudges, nudgesBefore + 1);
    }
}

TEST_F(StaffActionsTest, AddMemberErrorsWriteNothing)
{
    signIn(QStringLiteral("owner"));
    staff::NewMemberRequest noPin = newMember(QStringLiteral("CASHIER"));
    // The helper left the PIN out because withoutPin was set. Clearing only the flag gives a
    // request with neither, which is a failure of the input and not a refusal.
    noPin.withoutPin = false;
    const size_t before = members().size();
    const StaffResult missing = run([&](staff::StaffDone done) { actions().addMember(noPin, std::move(done)); });
    EXPECT_EQ(missing.kind, StaffResult::Kind::failed);
    EXPECT_EQ(missing.error, QStringLiteral("Eine PIN oder \u201Eohne PIN\" ist n\u00F6tig."));

    // No condition is given, so every store row is deleted. This has to come after the first
    // check, because no further member can be added from here on.
    remove(db().db(), db().stores());
    const StaffResult noStore = run(
        [&](staff::StaffDone done) { actions().addMember(newMember(QStringLiteral("CASHIER")), std::move(done)); });
    EXPECT_EQ(noStore.error, QStringLiteral("Kein Laden eingerichtet."));
    EXPECT_EQ(members().size(), before);
    EXPECT_TRUE(hashedPins.empty());
}

TEST_F(StaffActionsTest, SetPinFollowsTheStaffRules)
{
    struct Case {
        const char* name;
        QString actor;
        QString target;
        std::optional<StaffRefusal> refusal;
    };
    // The actor and the target change from case to case while the PIN stays the same, so each
    // answer depends on the two members alone. The last case shows that even an owner's rank does
    // not help with a deactivated member.
    const std::vector<Case> cases {
        { "a cashier sets their own", QStringLiteral("cashier"), QStringLiteral("cashier"), std::nullopt },
        { "a cashier cannot set another's", QStringLiteral("cashier"), QStringLiteral("cashier2"),
            StaffRefusal::notAllowed },
        { "a manager sets a cashier's", QStringLiteral("manager"), QStringLiteral("cashier"), std::nullopt },
        { "a manager cannot set another manager's", QStringLiteral("manager"), QStringLiteral("manager2"),
            StaffRefusal::notAllowed },
        { "an owner sets a manager's", QStringLiteral("owner"), QStringLiteral("manager"), std::nullopt },
        { "an owner cannot set another owner's", QStringLiteral("owner"), QStringLiteral("owner2"),
            StaffRefusal::notAllowed },
        { "nobody sets a deactivated member's", QStringLiteral("owner"), QStringLiteral("gone"),
            StaffRefusal::notAllowed },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        lock();
        signIn(c.actor);
        // Leaves the target without a PIN, otherwise the seeded hash would look just like a newly
        // written one. The empty optional is assigned explicitly to store no hash; fields not set
        // here, such as the role, keep their values in the row.
        MembersCompanion clear;
        clear.pinHash = std::optional<QString>();
        clear.withoutPin = true;
        update(db().db(), db().members(), clear, QStringLiteral("user_id = ?"), { c.target });
        const int nudgesBefore = nudges;
        const StaffResult set
            = run([&](staff::StaffDone done) { actions().setPin(c.target, QStringLiteral("2468"), std::move(done)); });
        const MemberRow after = member(c.target);
        if (c.refusal) {
            EXPECT_EQ(set.refusal, *c.refusal);
            EXPECT_FALSE(after.pinHash.has_value());
            EXPECT_TRUE(after.withoutPin);
            EXPECT_EQ(nudges, nudgesBefore);
            continue;
        }
        ASSERT_TRUE(set.ok()) << set.error.toStdString();
        EXPECT_EQ(after.pinHash, std::optional<QString>(kFakeHash));
        // Setting a PIN must also clear this flag, or the row would hold a hash and still claim to
        // need none.
        EXPECT_FALSE(after.withoutPin);
        // PIN changes nudge the sync in every mode.
        EXPECT_EQ(nudges, nudgesBefore + 1);
    }
}

TEST_F(StaffActionsTest, AStoredPinIsTheArgon2HashOfTheDigitsTyped)
{
    // A second container on the same database file, without the fixture's overrides, so the real
    // hasher runs. The file is shared but the session is not, which is why the owner is unlocked
    // again on this container.
    state::ProviderContainer real(std::vector<state::Override> {
        databasePathProvider.overrideWithValue(store.m_dir.filePath(QStringLiteral("t.sqlite"))) });
    app_state::unlockMember(real, member(QStringLiteral("owner")));
    std::optional<StaffResult> result;
    // Arabic-Indic digits are stored as the ASCII PIN the lock screen checks.
    real.read(staff::staffActionsProvider)
        ->setPin(QStringLiteral("cashier"), QStringLiteral("\u0661\u0662\u0663\u0664"),
            [&](const StaffResult& r) { result = r; });
    // The real hash ends later through the event loop, so the run helper, which expects an
    // immediate answer, cannot be used.
    ASSERT_TRUE(tarlex::test::processEventsUntil([&] { return result.has_value(); }));
    ASSERT_TRUE(result->ok()) << result->error.toStdString();
    const std::optional<MemberRow> stored = real.read(storeRepositoryProvider)->member(QStringLiteral("cashier"));
    ASSERT_TRUE(stored && stored->pinHash);
    EXPECT_TRUE(stored->pinHash->startsWith(QStringLiteral("$argon2id$")));
    // The four characters typed are the Arabic-Indic digits one to four, so the ASCII text 1234
    // has to match the stored hash.
    EXPECT_TRUE(PinHash::verify(QStringLiteral("1234"), *stored->pinHash));
}

TEST_F(StaffActionsTest, BadPinsAreRefusedBeforeHashing)
{
    signIn(QStringLiteral("owner"));
    struct Case {
        const char* name;
        QString pin;
        bool demo;
        StaffResult::Kind kind;
    };
    // Three and seven digits lie just outside the accepted lengths. Malformed input fails, while a
    // well-formed demo PIN is refused by a rule, and the last two cases differ only in the mode.
    const std::vector<Case> cases {
        { "three digits", QStringLiteral("123"), false, StaffResult::Kind::failed },
        { "seven digits", QStringLiteral("1234567"), false, StaffResult::Kind::failed },
        { "letters", QStringLiteral("12ab"), false, StaffResult::Kind::failed },
        { "a demo PIN outside the demo", QStringLiteral("6058"), false, StaffResult::Kind::refused },
        { "a demo PIN in the demo", QStringLiteral("6058"), true, StaffResult::Kind::done },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The list grows over the cases, so it is emptied to show only what this case sent to the
        // hasher.
        hashedPins.clear();
        setMode(c.demo ? QStringLiteral("demo") : QStringLiteral("offline"));
        signIn(QStringLiteral("owner"));
        const StaffResult result
            = run([&](staff::StaffDone done) { actions().setPin(QStringLiteral("cashier"), c.pin, std::move(done)); });
        EXPECT_EQ(result.kind, c.kind);
        EXPECT_EQ(hashedPins.empty(), c.kind != StaffResult::Kind::done);
    }
}

// The session may lock while the hash runs: the write is judged again when it arrives.
TEST_F(StaffActionsTest, APinHashedAfterTheSessionLockedIsNotWritten)
{
    signIn(QStringLiteral("owner"));
    // Set before the call, so that setPin stops at the hash. The empty result below shows that the
    // first checks passed and that the action is now waiting.
    holdHash = true;
    std::optional<StaffResult> result;
    actions().setPin(QStringLiteral("cashier"), QStringLiteral("2468"), [&](const StaffResult& r) { result = r; });
    EXPECT_FALSE(result.has_value());
    // The order matters: the lock has to fall between the request and the answer of the hasher, so
    // that only the second check can refuse.
    lock();
    finishHash();
    ASSERT_TRUE(result.has_value());
    EXPECT_EQ(result->refusal, StaffRefusal::notSignedIn);
    EXPECT_EQ(member(QStringLiteral("cashier")).pinHash, std::optional<QString>(kFakeHash));
}

// The rights are those of the member's row now, not of the role they unlocked with.
TEST_F(StaffActionsTest, ARoleLoweredSinceTheUnlockCountsAtOnce)
{
    signIn(QStringLiteral("manager"));
    MembersCompanion demoted;
    demoted.roleKey = QStringLiteral("CASHIER");
    // Written straight to the table, past the session, which was unlocked with the row that still
    // said manager.
    update(db().db(), db().members(), demoted, QStringLiteral("user_id = ?"), { QStringLiteral("manager") });
    // A manager may deactivate a cashier, as the first case of the next test shows, so this
    // refusal can only come from the lowered role in the row.
    EXPECT_EQ(run([&](staff::StaffDone done) {
        actions().setActive(member(QStringLiteral("cashier")), false, std::move(done));
    }).refusal,
        StaffRefusal::notAllowed);
    EXPECT_TRUE(member(QStringLiteral("cashier")).isActive);
}

TEST_F(StaffActionsTest, SetActiveFollowsTheManageRule)
{
    struct Case {
        const char* name;
        QString mode;
        QString actor;
        QString target;
        bool targetPinOnly;
        std::optional<StaffRefusal> refusal;
        bool queued;
    };
    const std::vector<Case> cases {
        { "manager deactivates a cashier", QStringLiteral("offline"), QStringLiteral("manager"),
            QStringLiteral("cashier"), false, std::nullopt, false },
        { "nobody deactivates themself", QStringLiteral("offline"), QStringLiteral("owner"), QStringLiteral("owner"),
            false, StaffRefusal::notAllowed, false },
        { "cashier cannot deactivate a cashier", QStringLiteral("offline"), QStringLiteral("cashier"),
            QStringLiteral("cashier2"), false, StaffRefusal::notAllowed, false },
        { "cloud: only PIN users are switched here", QStringLiteral("cloud"), QStringLiteral("owner"),
            QStringLiteral("manager"), false, StaffRefusal::notAllowed, false },
        { "cloud: a PIN user is switched and queued", QStringLiteral("cloud"), QStringLiteral("owner"),
            QStringLiteral("manager"), true, std::nullopt, true },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        setMode(c.mode);
        // An earlier case may have deactivated a member that a later one needs: the first switches
        // off the cashier who signs in for the third. The update has no condition and covers every
        // member.
        MembersCompanion everyoneActive;
        everyoneActive.isActive = true;
        update(db().db(), db().members(), everyoneActive);
        MembersCompanion pinOnly;
        // The two cloud cases have the same actor and target and differ only in this flag, so it
        // alone decides between a refusal and a queued change.
        pinOnly.pinOnly = c.targetPinOnly;
        update(db().db(), db().members(), pinOnly, QStringLiteral("user_id = ?"), { c.target });
        lock();
        signIn(c.actor);
        const int64_t pendingBefore = pending();
        const int nudgesBefore = nudges;
        const StaffResult result
            = run([&](staff::StaffDone done) { actions().setActive(member(c.target), false, std::move(done)); });
        if (c.refusal) {
            EXPECT_EQ(result.refusal, *c.refusal);
            EXPECT_TRUE(member(c.target).isActive);
            continue;
        }
        ASSERT_TRUE(result.ok()) << result.error.toStdString();
        EXPECT_FALSE(member(c.target).isActive);
        // Only the cloud case adds to the outbox, by exactly one entry. The offline case must
        // change the row while leaving both the outbox and the nudge counter alone.
        EXPECT_EQ(pending(), pendingBefore + (c.queued ? 1 : 0));
        EXPECT_EQ(nudges, nudgesBefore + (c.mode == QStringLiteral("cloud") ? 1 : 0));
    }
}

TEST_F(StaffActionsTest, OnlyOwnersStoreDiscountRules)
{
    const DiscountPolicy rule { .allowed = true, .maxPercentBp = 1500, .maxPerDay = 2 };
    signIn(QStringLiteral("manager"));
    const std::optional<DiscountPolicy> before = member(QStringLiteral("cashier")).discountPolicy;
    EXPECT_EQ(run([&](staff::StaffDone done) {
        actions().setDiscountPolicy(member(QStringLiteral("cashier")), rule, std::move(done));
    }).refusal,
        StaffRefusal::notAllowed);
    EXPECT_EQ(member(QStringLiteral("cashier")).discountPolicy, before);

    setMode(QStringLiteral("cloud"));
    lock();
    signIn(QStringLiteral("owner"));
    // The owner is among the targets because owners may store a rule for themselves, although they
    // may not deactivate themselves.
    for (const QString& target : { QStringLiteral("cashier"), QStringLiteral("owner") }) {
        SCOPED_TRACE(target.toStdString());
        ASSERT_TRUE(run([&](staff::StaffDone done) {
            actions().setDiscountPolicy(member(target), rule, std::move(done));
        }).ok());
        EXPECT_EQ(member(target).discountPolicy, std::optional<DiscountPolicy>(rule));
        EXPECT_EQ(kv(KvKeys::memberPolicy(target)), std::optional<QString>(QStringLiteral("1")));
    }
    // A deactivated member is refused even to an owner, so the rank alone is not enough.
    EXPECT_EQ(run([&](staff::StaffDone done) {
        actions().setDiscountPolicy(member(QStringLiteral("gone")), rule, std::move(done));
    }).refusal,
        StaffRefusal::notAllowed);
}

TEST_F(StaffActionsTest, AnUnknownMemberFailsWithItsId)
{
    signIn(QStringLiteral("owner"));
    // setActive takes a whole row and not just an id, so a valid row is copied and given an id
    // that the store does not know.
    MemberRow ghost = member(QStringLiteral("cashier"));
    ghost.userId = QStringLiteral("ghost");
    const QString expected = QStringLiteral("Unbekannter Mitarbeiter ghost");
    EXPECT_EQ(run([&](staff::StaffDone done) {
        actions().setPin(QStringLiteral("ghost"), QStringLiteral("2468"), std::move(done));
    }).error,
        expected);
    EXPECT_EQ(
        run([&](staff::StaffDone done) { actions().setWithoutPin(QStringLiteral("ghost"), std::move(done)); }).error,
        expected);
    EXPECT_EQ(run([&](staff::StaffDone done) { actions().setActive(ghost, false, std::move(done)); }).error, expected);
    // The unknown id was noticed before the PIN went to the hasher.
    EXPECT_TRUE(hashedPins.empty());
    // Asks the repository directly, as the member helper would dereference an empty optional. None
    // of the three calls may create the row it did not find.
    EXPECT_FALSE(container.read(storeRepositoryProvider)->member(QStringLiteral("ghost")).has_value());
}

// The forgot-PIN sheet writes with nobody signed in, for the member who proved their identity
// with the account password; the session's actor is theirs only during the write.
TEST_F(StaffActionsTest, AMemberProvenByPasswordSetsOnlyTheirOwnPin)
{
    // Signing in and locking again leaves a session that has been used but has nobody signed in,
    // the state in which a member resets a forgotten PIN.
    signIn(QStringLiteral("owner"));
    lock();
    const std::optional<QString> actorBefore = container.read(sessionActorProvider)->userId();
    const StaffResult set = run([&](staff::StaffDone done) {
        actions().setPinAfterPasswordCheck(QStringLiteral("cashier"), QStringLiteral("2468"), std::move(done));
    });
    ASSERT_TRUE(set.ok()) << set.error.toStdString();
    // The actor has to be put back after the write, otherwise later changes would be attributed to
    // the cashier although nobody is signed in.
    EXPECT_EQ(container.read(sessionActorProvider)->userId(), actorBefore);
    const StaffResult without = run([&](staff::StaffDone done) {
        actions().setWithoutPinAfterPasswordCheck(QStringLiteral("cashier2"), std::move(done));
    });
    ASSERT_TRUE(without.ok()) << without.error.toStdString();
    EXPECT_TRUE(member(QStringLiteral("cashier2")).withoutPin);
    // This member was seeded with a hash, so its absence proves that the action removed it and did
    // not merely set the flag.
    EXPECT_FALSE(member(QStringLiteral("cashier2")).pinHash.has_value());
    // Proving the password replaces the sign-in but not the staff rules: a deactivated member
    // still cannot set a PIN.
    EXPECT_EQ(run([&](staff::StaffDone done) {
        actions().setPinAfterPasswordCheck(QStringLiteral("gone"), QStringLiteral("2468"), std::move(done));
    }).refusal,
        StaffRefusal::notAllowed);
}

} // namespace

} // namespace staff_actions_test
