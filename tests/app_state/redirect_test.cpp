/*
 * Checks the function that decides, from a session and an asked location, whether the app has to
 * go somewhere else; an empty answer means the asked page may stay. The small builders stack
 * sessions on one another, from not ready through unconfigured and locked to signed in, so each
 * state differs from the one below only by what it adds. One test runs a table of such sessions
 * through the redirect, another feeds each answer back in as the next request, and the last asks
 * the access helpers directly with a business profile, a role and store features.
 */
#include "app_state/router/redirect.h"
#include "core/profiles/business_profiles.h"

#include <gtest/gtest.h>

namespace redirect_test {

using namespace tarlex;
using namespace tarlex::app_state;

namespace {

// Relies on a default AppSession not being ready; the rows that expect "/start" would fail
// otherwise.
AppSession notReady()
{
    return {};
}

// Ready but without an app mode or a store, which is what sends it to "/welcome".
AppSession unconfigured()
{
    AppSession session;
    session.ready = true;
    return session;
}

// A mode and a store without a user: the shop is set up, but nobody has unlocked it.
AppSession locked(const char* mode = "offline")
{
    AppSession session = unconfigured();
    session.appMode = QString::fromLatin1(mode);
    session.storeId = QStringLiteral("s1");
    return session;
}

// Adds the user to a locked session. The role is what the rows vary, since it decides both the
// landing page and the pages that are refused.
AppSession signedIn(const char* role, const char* mode = "offline")
{
    AppSession session = locked(mode);
    session.user = SessionUser { QStringLiteral("u1"), QStringLiteral("Aso"), QString::fromLatin1(role) };
    return session;
}

// Rows fill this by position, so the order of the fields matters. A row that needs features has to
// spell out both flags before them, as in "false, false, cashierExpenses".
struct RedirectCase {
    const char* name;
    AppSession session;
    const char* asked;
    const char* expected; // nullptr: stay
    bool demoContactPending = false;
    bool startGuidePending = false;
    StoreFeatures features {};
};

TEST(Redirect, SendsEachSessionWhereItMayBe)
{
    // Differs from the default features in one flag, so the two "/expenses" rows for a cashier
    // show that this flag alone turns "/pos" into staying.
    StoreFeatures cashierExpenses;
    cashierExpenses.cashierExpensesAllowed = true;
    const RedirectCase cases[] = {
        { "before bootstrap a page waits on the splash", notReady(), "/home", "/start?from=%2Fhome" },
        { "the splash stays", notReady(), "/start", nullptr },
        { "a gate location carries no from", notReady(), "/lock", "/start" },
        { "a usable from is passed on", notReady(), "/lock?from=%2Forders", "/start?from=%2Forders" },
        { "unconfigured goes to welcome", unconfigured(), "/lock", "/welcome" },
        { "unconfigured may set up", unconfigured(), "/setup/cloud", nullptr },
        { "unconfigured may start the demo", unconfigured(), "/demo-start", nullptr },
        { "locked goes to the lock with from", locked(), "/customers/c1?tab=debt",
            "/lock?from=%2Fcustomers%2Fc1%3Ftab%3Ddebt" },
        { "the lock stays", locked(), "/lock", nullptr },
        { "a manager lands on home", signedIn("MANAGER"), "/lock", "/home" },
        { "a cashier lands on the till", signedIn("CASHIER"), "/lock", "/pos" },
        { "from is followed when allowed", signedIn("MANAGER"), "/lock?from=%2Forders%3Fpage%3D2", "/orders?page=2" },
        { "a cashier is not sent to a refused from", signedIn("CASHIER"), "/lock?from=%2Fstaff", "/pos" },
        { "a double-slash from is ignored", signedIn("OWNER"), "/lock?from=%2F%2Fevil.example", "/home" },
        { "a relative from is ignored", signedIn("OWNER"), "/lock?from=orders", "/home" },
        { "a from to a gate is ignored", signedIn("OWNER"), "/lock?from=%2Fwelcome", "/home" },
        { "a manager may not edit the store", signedIn("MANAGER"), "/settings/store", "/home" },
        { "a manager may set the printer", signedIn("MANAGER"), "/settings/printer", nullptr },
        { "kitchen settings need tables or kitchen", signedIn("OWNER"), "/settings/kitchen", "/home" },
        { "sync settings are open", signedIn("CASHIER"), "/settings/sync", nullptr },
        { "the settings hub is open", signedIn("CASHIER"), "/settings", nullptr },
        { "the style guide is open", signedIn("CASHIER"), "/styleguide", nullptr },
        { "a product overview is open to a cashier", signedIn("CASHIER"), "/products/p1", nullptr },
        { "a cashier may not edit a product", signedIn("CASHIER"), "/products/p1/edit", "/pos" },
        { "a cashier may not create a product", signedIn("CASHIER"), "/products/new", "/pos" },
        { "cashier expenses are off by default", signedIn("CASHIER"), "/expenses", "/pos" },
        { "cashier expenses when allowed", signedIn("CASHIER"), "/expenses", nullptr, false, false, cashierExpenses },
        { "a start guide is not for a cashier", signedIn("CASHIER"), "/start-guide", "/pos", false, true },
        { "an owner with a pending guide", signedIn("OWNER"), "/", "/start-guide", false, true },
        { "a due demo contact", signedIn("OWNER", "demo"), "/", "/demo/contact", true },
        { "the due demo contact stays", signedIn("OWNER", "demo"), "/demo/contact", nullptr, true },
        { "a demo contact outside demo mode", signedIn("OWNER"), "/demo/contact", "/home", true },
        { "an unknown page stays (not found)", signedIn("OWNER"), "/settings/made-up", nullptr },
    };
    for (const RedirectCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Filled by position too, but in another order than the row: the features stand between
        // the two pending flags. Parsing decodes the query, so "/lock?from=%2Forders%3Fpage%3D2"
        // carries the from value "/orders?page=2", which is then the expected target.
        const RedirectInput input { c.session, Location::parse(QString::fromUtf8(c.asked)), c.demoContactPending,
            c.features, c.startGuidePending, nullptr };
        const std::optional<Location> target = tarlexRedirect(input);
        // The message reads the target only when the check fails, and then there is one to read.
        if (!c.expected) {
            EXPECT_FALSE(target) << target->toString().toStdString();
        } else {
            // Stops the whole test when there is no target, because the next line dereferences it.
            ASSERT_TRUE(target);
            EXPECT_EQ(target->toString(), QString::fromUtf8(c.expected));
        }
    }
}

// Through the whole cycle: a request before the bootstrap comes back after an unlock.
TEST(Redirect, APageAskedAtStartComesBackAfterUnlock)
{
    // Turns the empty "stay" answer into the location asked for, so each step can be fed into the
    // next one.
    auto redirect = [](const AppSession& session, const Location& at) {
        return tarlexRedirect({ session, at, false, {}, false, nullptr }).value_or(at);
    };
    Location at = redirect(notReady(), Location(QStringLiteral("/home")));
    EXPECT_EQ(at.toString(), QStringLiteral("/start?from=%2Fhome"));
    // The page asked for first is carried over from one gate to the next. The lock gets
    // "from=%2Fhome" and not the splash location wrapped once more.
    at = redirect(locked(), at);
    EXPECT_EQ(at.toString(), QStringLiteral("/lock?from=%2Fhome"));
    at = redirect(signedIn("MANAGER"), at);
    EXPECT_EQ(at.toString(), QStringLiteral("/home"));
}

TEST(Redirect, AccessFollowsProfileAndFeatures)
{
    const BusinessProfile& restaurant = profileFor(QStringLiteral("RESTAURANT"));
    const BusinessProfile& supermarket = profileFor(QStringLiteral("SUPERMARKET"));
    // Same location and role in both calls, so only the profile can make the difference.
    EXPECT_TRUE(canOpenLocation(QStringLiteral("/settings/kitchen"), restaurant, QStringLiteral("OWNER")));
    EXPECT_FALSE(canOpenLocation(QStringLiteral("/settings/kitchen"), supermarket, QStringLiteral("OWNER")));
    // The kitchen screen leaves the right to the route: a cashier never reaches it.
    EXPECT_FALSE(canOpenLocation(QStringLiteral("/settings/kitchen"), restaurant, QStringLiteral("CASHIER")));
    // Leaving the features out means the defaults, under which customers are open. With the flag
    // off even the page of a single customer, below "/customers", is refused.
    StoreFeatures noCustomers;
    noCustomers.customersEnabled = false;
    EXPECT_TRUE(canOpenLocation(QStringLiteral("/customers/c1"), supermarket, QStringLiteral("OWNER")));
    EXPECT_FALSE(canOpenLocation(QStringLiteral("/customers/c1"), supermarket, QStringLiteral("OWNER"), noCustomers));
    EXPECT_EQ(landingFor(QStringLiteral("CASHIER")), QStringLiteral("/pos"));
    // A role the app does not know lands on "/home", not on the till.
    EXPECT_EQ(landingFor(QStringLiteral("SOMETHING")), QStringLiteral("/home"));
    // A gate prefix covers whole path segments: anything below "/setup/" is a gate, while
    // "/setupx" merely begins with the same letters.
    EXPECT_TRUE(isGateLocation(QStringLiteral("/setup/anything")));
    EXPECT_FALSE(isGateLocation(QStringLiteral("/setupx")));
}

} // namespace

} // namespace redirect_test
