/*
 * Holds the functions that make locations and the route table together: what a function returns is
 * written as text, parsed back and looked up in the table. The patterns reached that way are
 * collected, and an entry no case has reached fails the test. The other tests ask for the patterns
 * of a screen by its name, and follow the router's way back, which closes the top page if another
 * lies underneath and otherwise goes to a fallback location.
 */
#include "app_state/router/route_table.h"
#include "app_state/router/router.h"
#include "app_state/router/routes.h"

#include <gtest/gtest.h>

#include <set>

namespace routes_test {

using namespace tarlex::app_state;

namespace {

// An id holding every separator a location has: it must stay one path segment.
const QString kOddId = QStringLiteral("a/b?c&d#e");

// Each row is checked in both directions: the location gives the expected text, and the text gives
// the same location again.
TEST(Routes, EachGivesALocationTheTableShowsWithItsScreen)
{
    struct Case {
        Location location;
        const char* text; // the location as the router writes it
        const char* screen;
        // Set only where the odd id was passed. Rows with a plain id such as "p1" leave it false,
        // as the check compares with the odd one.
        bool hasId = false; // the ":id" parameter is kOddId
    };
    // As a path segment "a/b?c&d#e" is written "a%2Fb%3Fc%26d%23e". Left as it is, its slash would
    // begin a new segment, its question mark a query and its hash a fragment.
    const QString odd = kOddId;
    // Some rows fix edge cases: an ingredient is trimmed, so " para & co " gives
    // "para%20%26%20co", and one of blanks only leaves the parameter out. Offer ids are joined by
    // a comma, written "%2C", and an empty list gives no query. An employee whose id is "payout"
    // still gets the detail screen, since the payout pattern needs one more segment.
    const std::vector<Case> cases {
        { Routes::splash(), "/", "SplashScreen" },
        { Routes::start(), "/start", "SplashScreen" },
        { Routes::welcome(), "/welcome", "WelcomeScreen" },
        { Routes::setupCloud(), "/setup/cloud", "SetupCloudScreen" },
        { Routes::setupStore(), "/setup/store", "SetupStoreScreen" },
        { Routes::lock(), "/lock", "LockScreen" },
        { Routes::demoStart(), "/demo-start", "DemoStartScreen" },
        { Routes::demoContact(), "/demo/contact", "DemoContactScreen" },
        { Routes::startGuide(), "/start-guide", "StartGuideScreen" },
        { Routes::pos(), "/pos", "PosScreen" },
        { Routes::posForTable(QStringLiteral("t 1")), "/pos?table=t%201", "PosScreen" },
        { Routes::styleguide(), "/styleguide", "StyleguideScreen" },
        { Routes::home(), "/home", "HomeScreen" },
        { Routes::orders(), "/orders", "OrdersScreen" },
        { Routes::order(odd), "/orders/a%2Fb%3Fc%26d%23e", "OrderDetailScreen", true },
        { Routes::products(), "/products", "ProductsScreen" },
        { Routes::products(QStringLiteral("ownTax")), "/products?filter=ownTax", "ProductsScreen" },
        { Routes::product(odd), "/products/a%2Fb%3Fc%26d%23e", "ProductOverviewScreen", true },
        { Routes::productNew(), "/products/new", "ProductEditScreen" },
        { Routes::productNew({ { QStringLiteral("barcode"), QStringLiteral("12&3") },
              { QStringLiteral("from"), QStringLiteral("pos") } }),
            "/products/new?barcode=12%263&from=pos", "ProductEditScreen" },
        { Routes::productNewWithIngredient(QStringLiteral(" para & co ")), "/products/new?wirkstoff=para%20%26%20co",
            "ProductEditScreen" },
        { Routes::productNewWithIngredient(QStringLiteral("  ")), "/products/new", "ProductEditScreen" },
        { Routes::productEdit(odd), "/products/a%2Fb%3Fc%26d%23e/edit", "ProductEditScreen", true },
        { Routes::productEdit(QStringLiteral("p1"), QStringLiteral("preis")), "/products/p1/edit?feld=preis",
            "ProductEditScreen" },
        { Routes::productHistory(odd), "/products/a%2Fb%3Fc%26d%23e/history", "ProductHistoryScreen", true },
        { Routes::quickList(), "/products/quick", "QuickListScreen" },
        { Routes::productOffers(), "/products/offers", "OffersScreen" },
        { Routes::productOfferNew({}), "/products/offers/new", "OfferFormScreen" },
        { Routes::productOfferNew({ QStringLiteral("p1"), QStringLiteral("p2") }), "/products/offers/new?ids=p1%2Cp2",
            "OfferFormScreen" },
        { Routes::productOffer(odd), "/products/offers/a%2Fb%3Fc%26d%23e", "OfferFormScreen", true },
        { Routes::productOfferCodes(odd), "/products/offers/a%2Fb%3Fc%26d%23e/codes", "CouponCodesScreen", true },
        { Routes::categories(), "/categories", "CategoriesScreen" },
        { Routes::labels(), "/labels", "LabelPrintScreen" },
        { Routes::expiry(), "/expiry", "ExpiryScreen" },
        { Routes::customers(), "/customers", "CustomersScreen" },
        { Routes::customers(QStringLiteral("debt")), "/customers?filter=debt", "CustomersScreen" },
        { Routes::customer(odd), "/customers/a%2Fb%3Fc%26d%23e", "CustomerDetailScreen", true },
        { Routes::expenses(), "/expenses", "ExpensesScreen" },
        { Routes::shifts(), "/shifts", "ShiftsScreen" },
        { Routes::shift(odd), "/shifts/a%2Fb%3Fc%26d%23e", "ShiftDetailScreen", true },
        { Routes::reports(), "/reports", "ReportsScreen" },
        { Routes::reportProducts({ { QStringLiteral("range"), QStringLiteral("week") } }),
            "/reports/products?range=week", "ReportProductsScreen" },
        { Routes::staff(), "/staff", "StaffScreen" },
        { Routes::payroll(), "/payroll", "PayrollScreen" },
        { Routes::payrollEmployee(odd), "/payroll/a%2Fb%3Fc%26d%23e", "PayrollDetailScreen", true },
        { Routes::payrollEmployee(QStringLiteral("payout")), "/payroll/payout", "PayrollDetailScreen" },
        { Routes::payrollPayout(odd), "/payroll/payout/a%2Fb%3Fc%26d%23e", "PayslipScreen", true },
        { Routes::tables(), "/tables", "FloorPlanScreen" },
        { Routes::tableReservations(), "/tables/reservations", "ReservationsScreen" },
        { Routes::settings(), "/settings", "SettingsScreen" },
        { Routes::settingsStore(), "/settings/store", "StoreSettingsScreen" },
        { Routes::settingsTax(), "/settings/tax", "TaxSettingsScreen" },
        { Routes::settingsPayments(), "/settings/payments", "PaymentSettingsScreen" },
        { Routes::settingsKitchen(), "/settings/kitchen", "KitchenSettingsScreen" },
        { Routes::settingsFeatures(), "/settings/features", "FeaturesScreen" },
        { Routes::settingsUnits(), "/settings/units", "UnitsScreen" },
        { Routes::settingsBackup(), "/settings/backup", "BackupScreen" },
        { Routes::settingsCurrencies(), "/settings/currencies", "CurrencySettingsScreen" },
        { Routes::settingsPrinter(), "/settings/printer", "PrinterSettingsScreen" },
        { Routes::settingsLabels(), "/settings/labels", "LabelSettingsScreen" },
        { Routes::settingsScanner(), "/settings/scanner", "ScannerSettingsScreen" },
        { Routes::settingsCustomerDisplay(), "/settings/customer-display", "CustomerDisplaySettingsScreen" },
        { Routes::settingsSync(), "/settings/sync", "SyncScreen" },
        { Routes::settingsLanguage(), "/settings/language", "LanguageScreen" },
        { Routes::settingsAbout(), "/settings/about", "AboutScreen" },
        { Routes::settingsAccount(), "/settings/account", "AccountScreen" },
        { Routes::settingsBranches(), "/settings/branches", "BranchSwitchScreen" },
    };
    // Holds patterns and not texts, so the rows for "/products/new" with different queries count
    // as one entry.
    std::set<QString> reached;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(c.location.toString(), QString::fromUtf8(c.text));
        // What the router reads back from the text is the location itself.
        EXPECT_EQ(Location::parse(c.location.toString()), c.location);
        const std::optional<RouteMatch> match = matchLocation(c.location);
        // The lines below read the match, so a location without an entry has to end the test here.
        ASSERT_TRUE(match);
        EXPECT_EQ(match->entry->screen, QString::fromUtf8(c.screen));
        // The match must give the id back decoded, exactly as it was passed in.
        if (c.hasId)
            EXPECT_EQ(match->param(QStringLiteral("id")), std::optional<QString>(kOddId));
        reached.insert(match->entry->pattern);
    }
    // A new entry of the table comes with its function, and the function with a case here.
    for (const RouteEntry& entry : routeTable())
        EXPECT_TRUE(reached.count(entry.pattern)) << entry.pattern.toStdString() << " has no Routes function";
}

TEST(Routes, AScreenGuardsEveryPatternItIsShownAt)
{
    // One screen can stand at several patterns, and a guard set for just one of them would leave
    // the others open. The vectors are compared in order, so the fixed pattern has to come first.
    EXPECT_EQ(screenPatterns(QStringLiteral("ProductEditScreen")),
        (std::vector<QString> { QStringLiteral("/products/new"), QStringLiteral("/products/:id/edit") }));
    // This pattern has no id in it, so it equals the path of the location itself.
    EXPECT_EQ(screenPatterns(QStringLiteral("QuickListScreen")), (std::vector<QString> { Routes::quickList().path() }));
    // An unknown name gives an empty list and is no error.
    EXPECT_TRUE(screenPatterns(QStringLiteral("NoSuchScreen")).empty());
}

TEST(Router, BackOrClosesThePageOrGoesToTheFallback)
{
    // A page opened by a deep link is alone on the stack: back goes to the fallback.
    Router router({}, Routes::product(QStringLiteral("p1")));
    // Takes off whatever lies above the bottom page, so the next call starts with nothing to pop.
    while (router.canPop())
        router.pop();
    // Going to the fallback counts as success and replaces the page: there is still nothing to pop
    // afterwards.
    EXPECT_TRUE(router.backOr(Routes::customers()));
    EXPECT_EQ(router.currentLocation(), Routes::customers());
    EXPECT_FALSE(router.canPop());

    // A pushed page closes, its pusher told (without a result), and the fallback is not used.
    int closed = 0;
    // The callback checks its argument itself, and the counter shows that it ran exactly once.
    router.push(Routes::customer(QStringLiteral("c1")), [&](const QVariant& result) {
        EXPECT_FALSE(result.isValid());
        ++closed;
    });
    // The fallback differs from the page underneath, so the location checked below tells which way
    // was taken.
    EXPECT_TRUE(router.backOr(Routes::orders()));
    EXPECT_EQ(closed, 1);
    EXPECT_EQ(router.currentLocation(), Routes::customers());

    // A leaving guard that says no keeps the page, whichever way back would go.
    bool mayLeave = false;
    // The guard is registered under the path and reads the flag each time it is asked, so changing
    // the flag later is enough.
    router.addLeaveGuard(Routes::settingsBranches().path(), [&] { return mayLeave; });
    router.go(Routes::settingsBranches());
    // Going to the branches page has put "/settings" underneath, so the way back is a pop here;
    // the guard must be asked for that too.
    ASSERT_TRUE(router.canPop());
    // A refusal returns false and does not go on to the fallback instead.
    EXPECT_FALSE(router.backOr(Routes::orders()));
    EXPECT_EQ(router.currentLocation(), Routes::settingsBranches());
    mayLeave = true;
    EXPECT_TRUE(router.backOr(Routes::orders()));
    EXPECT_EQ(router.currentLocation(), Routes::settings()) << "the parent page underneath, not the fallback";
}

} // namespace

} // namespace routes_test
