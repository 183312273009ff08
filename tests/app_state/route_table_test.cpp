/*
 * Checks the lookup from a location to its table entry, and the router that turns locations into a
 * stack of pages. The table test calls matchLocation without a router; the router tests drive go,
 * push, pop and refresh and read the stack or the current location back. Redirects and leave
 * guards are lambdas, some of them over local flags, so a test can change the rules while the
 * router is in use.
 */
#include "app_state/router/route_table.h"
#include "app_state/router/router.h"

#include <gtest/gtest.h>

namespace route_table_test {

using namespace tarlex::app_state;

namespace {

// A fixed segment has to win over an id: "/products/new" would also fit a product whose id is
// "new", and must still give the edit screen.
TEST(RouteTable, MatchesFixedChildrenBeforeIds)
{
    struct Case {
        const char* location;
        const char* screen; // nullptr: no entry
        // Not looked at in rows without a screen; the value there only fills the field.
        RouteKind kind;
    };
    const Case cases[] = {
        { "/", "SplashScreen", RouteKind::root },
        { "/pos?table=t1", "PosScreen", RouteKind::root },
        { "/styleguide", "StyleguideScreen", RouteKind::root },
        { "/home", "HomeScreen", RouteKind::shellTab },
        { "/products/new", "ProductEditScreen", RouteKind::shellPage },
        { "/products/quick", "QuickListScreen", RouteKind::shellPage },
        { "/products/offers", "OffersScreen", RouteKind::shellTab },
        { "/products/offers/new", "OfferFormScreen", RouteKind::shellPage },
        { "/products/offers/f1/codes", "CouponCodesScreen", RouteKind::shellPage },
        { "/products/p1", "ProductOverviewScreen", RouteKind::shellPage },
        { "/products/p1/history", "ProductHistoryScreen", RouteKind::shellPage },
        { "/payroll/payout/y1", "PayslipScreen", RouteKind::shellPage },
        { "/payroll/e1", "PayrollDetailScreen", RouteKind::shellPage },
        { "/settings/branches", "BranchSwitchScreen", RouteKind::shellPage },
        { "/settings/made-up", nullptr, RouteKind::root },
        { "/orders/o1/extra", nullptr, RouteKind::root },
        { "/nowhere", nullptr, RouteKind::root },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.location);
        const std::optional<RouteMatch> match = matchLocation(Location::parse(QString::fromUtf8(c.location)));
        if (!c.screen) {
            EXPECT_FALSE(match);
            // There is no entry to compare, and reading the empty match below would be undefined.
            continue;
        }
        ASSERT_TRUE(match);
        EXPECT_EQ(match->entry->screen, QString::fromUtf8(c.screen));
        EXPECT_EQ(match->entry->kind, c.kind);
    }
}

TEST(Router, ChildLocationsKeepTheirParentsUnderneath)
{
    Router router;
    // One call to go puts the parent pages underneath, with the id filled in: "/products/offers",
    // then ".../f1", then ".../f1/codes". "/products" itself is not among them.
    router.go(QStringLiteral("/products/offers/f1/codes"));
    std::vector<QString> stack;
    for (const RouterPage& page : router.stack())
        stack.push_back(page.location.toString());
    EXPECT_EQ(stack,
        (std::vector<QString> { QStringLiteral("/products/offers"), QStringLiteral("/products/offers/f1"),
            QStringLiteral("/products/offers/f1/codes") }));
    ASSERT_TRUE(router.pop());
    EXPECT_EQ(router.currentLocation().toString(), QStringLiteral("/products/offers/f1"));

    // A second go replaces the stack instead of adding to it, so just "/settings" and the printer
    // page are left.
    router.go(QStringLiteral("/settings/printer"));
    ASSERT_EQ(router.stack().size(), 2u);
    EXPECT_EQ(router.stack().front().location.path(), QStringLiteral("/settings"));
}

TEST(Router, PushesReturnTheirResultAndRedirectsApply)
{
    // Everything below "/secret" goes to "/lock".
    Router router([](const Location& asked) -> std::optional<Location> {
        // "/lock" does not begin with "/secret", so the location this sends to is itself let
        // through.
        if (asked.path().startsWith(QStringLiteral("/secret")))
            return Location(QStringLiteral("/lock"));
        return std::nullopt;
    });
    router.go(QStringLiteral("/orders"));
    QVariant result;
    int calls = 0;
    // Unlike go, push keeps the current page underneath and takes a callback that hears how the
    // pushed page ended.
    router.push(Location(QStringLiteral("/orders/o1")), [&](const QVariant& value) {
        result = value;
        ++calls;
    });
    EXPECT_EQ(router.stack().size(), 2u);
    // The value given to pop is what the callback of the push receives, once.
    router.pop(QStringLiteral("picked"));
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(result.toString(), QStringLiteral("picked"));

    // The result still holds "picked" from the first push. That it is invalid afterwards shows the
    // callback really ran with an empty value.
    router.push(Location(QStringLiteral("/secret/x")), [&](const QVariant& value) {
        result = value;
        ++calls;
    });
    EXPECT_EQ(calls, 2) << "a redirected push answers at once, without a result";
    EXPECT_FALSE(result.isValid());
    EXPECT_EQ(router.currentLocation().path(), QStringLiteral("/lock"));
}

TEST(Router, LeavingGuardsKeepTheUserOnThePageButNotAgainstTheRedirect)
{
    bool locked = false;
    Router router([&](const Location& asked) -> std::optional<Location> {
        if (locked && asked.path() != QStringLiteral("/lock"))
            return Location(QStringLiteral("/lock"));
        return std::nullopt;
    });
    bool switching = true;
    // A guard answers whether the page may be left, so it says no for as long as switching is
    // true.
    router.addLeaveGuard(QStringLiteral("/settings/branches"), [&] { return !switching; });
    router.go(QStringLiteral("/settings/branches"));
    // A refused go returns false and leaves the location as it was.
    EXPECT_FALSE(router.go(QStringLiteral("/home")));
    EXPECT_EQ(router.currentLocation().path(), QStringLiteral("/settings/branches"));
    switching = false;
    EXPECT_TRUE(router.go(QStringLiteral("/home")));

    router.go(QStringLiteral("/settings/branches"));
    // Both flags are set before the refresh: the guard would refuse again, but the redirect asks
    // for "/lock" and wins. Otherwise a page with a guard could keep a locked app open.
    switching = true;
    locked = true;
    router.refresh();
    EXPECT_EQ(router.currentLocation().path(), QStringLiteral("/lock"));
}

} // namespace

} // namespace route_table_test
