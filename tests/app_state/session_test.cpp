/*
 * Drives the app session through the fixture's provider container and checks what the providers
 * built on it report afterwards. Each session test changes state with unlock, configure, rename,
 * lock or reset, then reads the acting member, permissions, approvals or store settings back from
 * the same container. Order matters throughout: what a step should keep or clear must be set
 * before it. The last two tests cover server addresses, first the parser alone, then an address
 * loaded from the key-value store.
 */
#include "app_state/session/store_context.h"
#include "app_state_fixture.h"
#include "data/cloud/server_url.h"
#include "data/providers/data_providers.h"
#include "data/providers/order_repository_provider.h"
#include "data/repositories/step_up_approvals.h"
#include "support/event_loop.h"

namespace session_test {

using namespace tarlex;
using namespace tarlex::app_state;

namespace {

using SessionTest = test::AppStateFixture;

// The role matters as much as the name: a cashier may use pos.checkout but not staff.manage, and
// the first test checks both answers.
const SessionUser aso { QStringLiteral("u1"), QStringLiteral("Aso"), QStringLiteral("CASHIER") };

TEST_F(SessionTest, LifecycleAndTheActingMember)
{
    EXPECT_FALSE(container->read(sessionProvider).ready);
    // Unlocking before configure gives configure a signed-in member that it could lose.
    session().unlock(aso);
    session().configure(QStringLiteral("offline"), QStringLiteral("s1"));
    AppSession now = container->read(sessionProvider);
    EXPECT_TRUE(now.ready);
    EXPECT_TRUE(now.isConfigured());
    EXPECT_EQ(now.user, aso) << "configure keeps the member signed in";
    EXPECT_EQ(actingUserId(), QStringLiteral("u1"));
    EXPECT_EQ(container->read(sessionActorProvider)->userId(), QStringLiteral("u1"));
    EXPECT_TRUE(container->read(canProvider(QStringLiteral("pos.checkout"))));
    EXPECT_FALSE(container->read(canProvider(QStringLiteral("staff.manage"))));

    session().lock();
    now = container->read(sessionProvider);
    EXPECT_FALSE(now.user);
    EXPECT_EQ(now.appMode, QStringLiteral("offline")) << "lock keeps mode and store";
    EXPECT_FALSE(actingUserId());
    EXPECT_FALSE(container->read(canProvider(QStringLiteral("pos.checkout")))) << "nothing is allowed while locked";
    EXPECT_FALSE(container->read(currentUserProvider));

    // Sign in again first, because after the lock above there would be no user left for reset to
    // clear.
    session().unlock(aso);
    session().reset();
    now = container->read(sessionProvider);
    EXPECT_TRUE(now.ready);
    // Each optional is tested for presence, so an empty text left behind would fail here too.
    EXPECT_FALSE(now.appMode || now.storeId || now.user);
    EXPECT_FALSE(actingUserId());
    EXPECT_FALSE(container->read(sessionActorProvider)->userId());
}

TEST_F(SessionTest, RenameOnlyWithARealNewName)
{
    session().rename(QStringLiteral("Nobody"));
    EXPECT_FALSE(container->read(sessionProvider).user) << "while locked nothing changes";
    session().unlock(aso);
    // Blank, identical and null names are each ignored, and the whole user is compared so that a
    // changed id or role would show as well.
    for (const QString& unchanged : { QStringLiteral("   "), QStringLiteral("Aso"), QString() }) {
        session().rename(unchanged);
        EXPECT_EQ(container->read(sessionProvider).user, aso);
    }
    // Spaces count only when deciding whether a name is blank; an accepted name is stored as
    // typed.
    session().rename(QStringLiteral(" Aso K "));
    EXPECT_EQ(container->read(sessionProvider).user->name, QStringLiteral(" Aso K ")) << "kept untrimmed";
    EXPECT_EQ(container->read(sessionProvider).user->role, QStringLiteral("CASHIER"));
}

// An owner approved a void or a discount for the member at the till: the grant the sale or void
// would redeem (the repositories redeem from this same provider) is gone once the device locks
// or another member takes over, and stays while the same member goes on.
TEST_F(SessionTest, AnApprovalDoesNotOutliveALockOrAChangeOfMember)
{
    const SessionUser rana { QStringLiteral("u2"), QStringLiteral("Rana"), QStringLiteral("MANAGER") };
    struct Case {
        const char* what;
        std::function<void()> change;
        bool kept;
    };
    const Case cases[] = {
        { "nothing", [] {}, true },
        { "a rename", [&] { session().rename(QStringLiteral("Aso K")); }, true },
        { "the same member unlocks again", [&] { session().unlock(aso); }, true },
        { "a lock", [&] { session().lock(); }, false },
        { "a lock and the same member back",
            [&] {
                // The member ends up the same as before, so comparing only the start and end users
                // would miss this case. The lock in between must drop the grant.
                session().lock();
                session().unlock(aso);
            },
            false },
        { "another member", [&] { session().unlock(rana); }, false },
        { "a reset", [&] { session().reset(); }, false },
    };
    StepUpApprovals& approvals = *container->read(stepUpApprovalsProvider);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Starts each case from a cleared session, so a grant from the case before cannot make
        // this one pass.
        session().reset();
        session().configure(QStringLiteral("offline"), QStringLiteral("s1"));
        session().unlock(aso);
        // Granted after the sign-in, so the change under test is the only session change between
        // grant and redeem.
        approvals.grant(QStringLiteral("owner"), StepUpApprovals::Proof::pin);
        c.change();
        EXPECT_EQ(
            approvals.redeem(QStringLiteral("owner"), StepUpApprovals::kDiscountGrantLifetime).has_value(), c.kept);
    }
}

TEST_F(SessionTest, StoreContextDefaultsUntilTheRowLoads)
{
    // Held until the test ends so the features provider keeps a listener while events run. The
    // callback is empty because the values are read directly.
    auto features = container->listen(storeFeaturesProvider, [](const StoreFeatures*, const StoreFeatures&) {});
    EXPECT_FALSE(container->read(storeFeaturesProvider).cashierExpensesAllowed);
    EXPECT_EQ(container->read(storeProfileProvider)->key, QStringLiteral("SUPERMARKET"));
    addStore(QStringLiteral("RESTAURANT"));
    // The new row reaches the providers through the event loop, so reading the profile before
    // draining could still give the default.
    test::drainEvents();
    EXPECT_EQ(container->read(storeProfileProvider)->key, QStringLiteral("RESTAURANT"));
}

TEST(ServerUrl, OnlyHttpsOrLoopback)
{
    struct Case {
        const char* text;
        bool accepted;
    };
    // Plain http is accepted only for localhost, 127.x.x.x and ::1. The host must match as a
    // whole: localhost.evil.example merely starts with the right word. A user name or password in
    // the address is refused even over https.
    const Case cases[] = {
        { "https://api.example.com", true },
        { "https://api.example.com:8443/v1", true },
        { "http://api.example.com", false },
        { "http://127.0.0.1:8080", true },
        { "http://127.9.9.9", true },
        { "http://localhost:3000", true },
        { "http://[::1]:3000", true },
        { "http://localhost.evil.example", false },
        { "ftp://api.example.com", false },
        { "https://user:pw@api.example.com", false },
        { "https://", false },
        { "javascript:alert(1)", false },
        { "", false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(parseServerUrl(QString::fromUtf8(c.text)).has_value(), c.accepted);
    }
}

TEST_F(SessionTest, AStoredPlainHttpAddressIsNotUsed)
{
    // Written straight to the store, so load itself has to reject the address. The second load
    // shows that a refused value does not block a later good one.
    kv().write(QStringLiteral("serverUrl"), QStringLiteral("http://api.example.com"));
    container->notifier(serverUrlOverrideProvider).load();
    EXPECT_FALSE(container->read(serverUrlOverrideProvider));
    kv().write(QStringLiteral("serverUrl"), QStringLiteral("https://api.example.com"));
    container->notifier(serverUrlOverrideProvider).load();
    EXPECT_EQ(container->read(serverUrlOverrideProvider), QUrl(QStringLiteral("https://api.example.com")));
}

} // namespace

} // namespace session_test
