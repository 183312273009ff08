/*
 * Builds the fixed list of locations and finds the entry that fits a given one. The table is built
 * on first use and searched from the top, so its order decides when two patterns fit the same
 * path. Matching compares encoded segments one by one and decodes only the parameter values. A
 * match points into the table, and parentLocation uses that entry and the parameters to build the
 * location underneath.
 */
#include "app_state/router/route_table.h"

#include <QStringList>

namespace tarlex::app_state {

namespace {

RouteEntry root(const char* pattern, const char* screen)
{
    return { QString::fromLatin1(screen), QString::fromLatin1(pattern), RouteKind::root, {} };
}

RouteEntry tab(const char* pattern, const char* screen)
{
    return { QString::fromLatin1(screen), QString::fromLatin1(pattern), RouteKind::shellTab, {} };
}

// Without a parent the page still lives in the shell, but parentLocation returns none for it, as
// with "/labels".
RouteEntry page(const char* pattern, const char* screen, const char* parent = "")
{
    return { QString::fromLatin1(screen), QString::fromLatin1(pattern), RouteKind::shellPage,
        QString::fromLatin1(parent) };
}

std::vector<RouteEntry> buildTable()
{
    // Order matters only between patterns with the same number of segments.
    // "/products/offers/edit" fits both "/products/offers/:id" and "/products/:id/edit", and the
    // earlier offers entry wins, while "/payroll/payout/:id" and "/payroll/:id" never compete.
    std::vector<RouteEntry> table {
        root("/", Screens::splash),
        root("/start", Screens::splash),
        root("/welcome", Screens::welcome),
        root("/setup/cloud", "SetupCloudScreen"),
        root("/setup/store", "SetupStoreScreen"),
        root("/lock", Screens::lock),
        root("/demo-start", "DemoStartScreen"),
        root("/demo/contact", "DemoContactScreen"),
        root("/start-guide", "StartGuideScreen"),
        root("/pos", Screens::pos),
        root("/styleguide", Screens::styleguide),

        tab("/home", Screens::home),
        tab("/orders", "OrdersScreen"),
        page("/orders/:id", "OrderDetailScreen", "/orders"),
        // Under "/products" the fixed children come before ":id", so "/products/new" is never
        // the product with the id "new".
        tab("/products/offers", "OffersScreen"),
        page("/products/offers/new", "OfferFormScreen", "/products/offers"),
        page("/products/offers/:id", "OfferFormScreen", "/products/offers"),
        page("/products/offers/:id/codes", "CouponCodesScreen", "/products/offers/:id"),
        page("/products/quick", "QuickListScreen", "/products"),
        page("/products/new", "ProductEditScreen", "/products"),
        page("/products/:id", "ProductOverviewScreen", "/products"),
        page("/products/:id/edit", "ProductEditScreen", "/products/:id"),
        page("/products/:id/history", "ProductHistoryScreen", "/products/:id"),
        tab("/products", "ProductsScreen"),
        tab("/categories", "CategoriesScreen"),
        page("/labels", "LabelPrintScreen"),
        tab("/expiry", "ExpiryScreen"),
        tab("/customers", "CustomersScreen"),
        page("/customers/:id", "CustomerDetailScreen", "/customers"),
        tab("/expenses", "ExpensesScreen"),
        tab("/shifts", "ShiftsScreen"),
        page("/shifts/:id", "ShiftDetailScreen", "/shifts"),
        tab("/reports", "ReportsScreen"),
        page("/reports/products", "ReportProductsScreen", "/reports"),
        tab("/staff", "StaffScreen"),
        tab("/payroll", "PayrollScreen"),
        page("/payroll/payout/:id", "PayslipScreen", "/payroll"),
        page("/payroll/:id", "PayrollDetailScreen", "/payroll"),
        tab("/tables", "FloorPlanScreen"),
        page("/tables/reservations", "ReservationsScreen", "/tables"),
        tab("/settings", "SettingsScreen"),
    };
    // The first text is the segment below "/settings": "tax" becomes "/settings/tax". A child
    // added here without its own row in accessRules() falls under the general "/settings" rule
    // there.
    static constexpr std::pair<const char*, const char*> settingsPages[] = {
        { "store", "StoreSettingsScreen" },
        { "tax", "TaxSettingsScreen" },
        { "payments", "PaymentSettingsScreen" },
        { "kitchen", "KitchenSettingsScreen" },
        { "features", "FeaturesScreen" },
        { "units", "UnitsScreen" },
        { "backup", "BackupScreen" },
        { "currencies", "CurrencySettingsScreen" },
        { "printer", "PrinterSettingsScreen" },
        { "labels", "LabelSettingsScreen" },
        { "scanner", "ScannerSettingsScreen" },
        { "customer-display", "CustomerDisplaySettingsScreen" },
        { "sync", "SyncScreen" },
        { "language", "LanguageScreen" },
        { "about", "AboutScreen" },
        { "account", "AccountScreen" },
        { "branches", "BranchSwitchScreen" },
    };
    for (const auto& [child, screen] : settingsPages) {
        table.push_back({ QString::fromLatin1(screen), QStringLiteral("/settings/") + QString::fromLatin1(child),
            RouteKind::shellPage, QStringLiteral("/settings") });
    }
    return table;
}

QStringList patternSegments(const QString& pattern)
{
    // Dropping empty parts leaves "/" with no segments, so it matches only an empty path.
    // pathSegments must drop them too, or the counts would differ.
    return pattern.split(QLatin1Char('/'), Qt::SkipEmptyParts);
}

// The raw (still encoded) segments of the path: "/" inside a value is "%2F" and never
// splits it.
QStringList pathSegments(const Location& location)
{
    return location.path().split(QLatin1Char('/'), Qt::SkipEmptyParts);
}

// A match without parameters returns an empty map, which is distinct from none.
std::optional<std::map<QString, QString>> matchPattern(const QString& pattern, const QStringList& path)
{
    const QStringList wanted = patternSegments(pattern);
    // Equal counts also make path[i] below a valid index.
    if (wanted.size() != path.size())
        return std::nullopt;
    std::map<QString, QString> params;
    for (qsizetype i = 0; i < wanted.size(); ++i) {
        if (wanted[i].startsWith(QLatin1Char(':'))) {
            // The name is stored without its ":". For "/orders/:id", the path "/orders/a%2Fb"
            // gives "id" the value "a/b".
            params[wanted[i].mid(1)] = decodeLocationPart(path[i]);
        } else if (wanted[i] != path[i]) {
            // Fixed segments are compared as written, including case, so "/Orders" does not match
            // "/orders".
            return std::nullopt;
        }
    }
    return params;
}

} // namespace

std::optional<QString> RouteMatch::param(const QString& name) const
{
    const auto found = params.find(name);
    if (found == params.end())
        return std::nullopt;
    return found->second;
}

const std::vector<RouteEntry>& routeTable()
{
    // Built on the first call and not changed afterwards. RouteMatch holds pointers to these
    // entries, and adding or removing entries later could leave them dangling.
    static const std::vector<RouteEntry> table = buildTable();
    return table;
}

std::optional<RouteMatch> matchLocation(const Location& location)
{
    const QStringList path = pathSegments(location);
    for (const RouteEntry& entry : routeTable()) {
        if (std::optional<std::map<QString, QString>> params = matchPattern(entry.pattern, path))
            return RouteMatch { &entry, location, std::move(*params) };
    }
    return std::nullopt;
}

std::vector<QString> screenPatterns(const QString& screen)
{
    std::vector<QString> patterns;
    // A screen can serve several patterns: "ProductEditScreen" gives "/products/new" and then
    // "/products/:id/edit". An unknown name gives an empty list.
    for (const RouteEntry& entry : routeTable()) {
        if (entry.screen == screen)
            patterns.push_back(entry.pattern);
    }
    return patterns;
}

std::optional<Location> parentLocation(const RouteMatch& match)
{
    // A default-built match has no entry, hence the null test first.
    if (!match.entry || match.entry->parent.isEmpty())
        return std::nullopt;
    std::vector<QString> segments;
    for (const QString& piece : patternSegments(match.entry->parent)) {
        // For "/products/5/edit" the parent "/products/:id" becomes "/products/5". A parameter
        // named in a parent must also occur in the child's own pattern, since a missing one is
        // filled in as an empty segment.
        if (piece.startsWith(QLatin1Char(':')))
            segments.push_back(match.param(piece.mid(1)).value_or(QString()));
        else
            segments.push_back(piece);
    }
    // The parameters are decoded, so they are encoded again here: "a/b" returns to "a%2Fb" and
    // stays one segment. The query of the match is not carried over to the parent.
    return Location::fromSegments(segments);
}

bool isTillPath(const QString& path)
{
    // The "/" in the second test keeps out paths that merely begin with the same letters, such as
    // "/postal".
    return path == QStringLiteral("/pos") || path.startsWith(QStringLiteral("/pos/"));
}

} // namespace tarlex::app_state
