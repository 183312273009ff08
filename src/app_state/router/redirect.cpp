/*
 * Decides from the session and the location asked for whether the user stays or is sent elsewhere.
 * tarlexRedirect passes through gates in a fixed order: session not ready, not configured, nobody
 * signed in, and last what the signed-in role may open. Page access comes from one ordered rule
 * table that canOpenLocation and navigationKeyOf both search from the top, so the order of the
 * rules is part of the logic. The page first asked for travels through the start and lock pages in
 * the "from" query value and is checked again before it is used.
 */
#include "app_state/router/redirect.h"

#include "core/profiles/business_profiles.h"
#include "core/profiles/store_navigation.h"
#include "core/rbac/permissions.h"

#include <QStringList>

#include <functional>

namespace tarlex::app_state {

namespace {

using PageTest = bool (*)(const QString& path);
using FeatureTest = bool (*)(const std::optional<QString>& role, const StoreFeatures& features);

// One row of the access table. The prefix, childrenOnly and pageTest settle which paths the row
// covers; the other fields are conditions that must all hold once it covers a path. A field left
// null or false adds no condition.
struct AccessRule {
    // Written without a trailing "/", since ruleMatches adds it.
    const char* prefix;
    // When set, the page opens only if the navigation visible to the member contains this item.
    const char* navigationKey = nullptr;
    const char* permission = nullptr;
    bool childrenOnly = false;
    bool needsTablesOrKitchen = false;
    // A failing page test lets the search go on to later rules, whereas a failing feature test
    // ends it with a refusal.
    PageTest pageTest = nullptr;
    FeatureTest featureTest = nullptr;
};

// Creating a product, editing one and its stock history need the write right; a product's
// overview is open to all who see the list.
bool isProductWritePage(const QString& path)
{
    // The leading "/" yields an empty first piece, so "/products/5" has three pieces and
    // "/products/5/edit" has four.
    return path == QStringLiteral("/products/new") || path.split(QLatin1Char('/')).size() > 3;
}

bool customersOn(const std::optional<QString>&, const StoreFeatures& features)
{
    return features.customersEnabled;
}

bool recordsExpenses(const std::optional<QString>& role, const StoreFeatures& features)
{
    return canRecordExpense(role, features);
}

bool seesPayroll(const std::optional<QString>& role, const StoreFeatures& features)
{
    return canSeePayroll(role, features);
}

const std::vector<AccessRule>& accessRules()
{
    // Narrow prefixes must stand before wide ones, as the first match decides: with "/settings"
    // ahead of "/settings/tax", the tax page would open without its permission. "/products"
    // appears twice for the same reason: the first row takes the write pages, and the list and a
    // product's overview fall through to the second.
    static const std::vector<AccessRule> rules {
        { "/home", "dashboard" },
        { "/pos", "pos", "pos.checkout" },
        { "/tables", "tables" },
        { "/orders", "orders" },
        { "/products/offers", nullptr, "promotion.write" },
        { "/products", nullptr, "product.write", true, false, &isProductWritePage },
        { "/products", "products" },
        { "/categories", "categories" },
        { "/labels", "products" },
        { "/expiry", "products" },
        { "/customers", "customers", nullptr, false, false, nullptr, &customersOn },
        { "/expenses", "customers", nullptr, false, false, nullptr, &recordsExpenses },
        { "/shifts", "shifts" },
        { "/reports", "reports" },
        { "/staff", nullptr, "staff.manage" },
        { "/payroll", nullptr, "payroll.manage", false, false, nullptr, &seesPayroll },
        { "/settings/store", nullptr, "store.settings.write" },
        { "/settings/tax", nullptr, "store.settings.write" },
        { "/settings/payments", nullptr, "store.settings.write" },
        { "/settings/kitchen", nullptr, "store.settings.write", false, true },
        { "/settings/backup", nullptr, "store.settings.write" },
        { "/settings/features", nullptr, "store.settings.write" },
        { "/settings/units", nullptr, "product.write" },
        { "/settings/currencies", nullptr, "pos.checkout" },
        { "/settings/printer", nullptr, "device.manage" },
        { "/settings/labels", nullptr, "device.manage" },
        { "/settings/scanner", nullptr, "pos.checkout" },
        { "/settings/customer-display", nullptr, "pos.checkout" },
        { "/settings/branches", nullptr, "store.branches.switch" },
        { "/settings" },
    };
    return rules;
}

bool ruleMatches(const AccessRule& rule, const QString& path)
{
    if (rule.pageTest && !rule.pageTest(path))
        return false;
    const QString prefix = QString::fromLatin1(rule.prefix);
    // The added "/" keeps the match to whole segments: "/pos" covers "/pos/x" but not "/postal".
    return path.startsWith(prefix + QLatin1Char('/')) || (!rule.childrenOnly && path == prefix);
}

// Where to go with the from parameter: the location asked for when it is a page, else the
// usable from value it carries, else the bare target.
Location withFrom(const QString& target, const Location& asked)
{
    const Location bare(target);
    // The query is kept along with the path: "/orders?x=1" asked for while locked gives
    // "/lock?from=%2Forders%3Fx%3D1".
    if (isPageLocation(asked.path()))
        return bare.withQueryValue(QStringLiteral("from"), asked.toString());
    // Hands the value on from one gate to the next, so "/start?from=%2Forders" becomes
    // "/lock?from=%2Forders" and the page is not lost on the way.
    const std::optional<QString> from = asked.queryValue(QStringLiteral("from"));
    if (from && isUsableFrom(*from))
        return bare.withQueryValue(QStringLiteral("from"), *from);
    return bare;
}

std::optional<Location> stayOr(const Location& asked, const Location& target)
{
    // The comparison includes the query, so the same path with another query still counts as a
    // move.
    if (asked == target)
        return std::nullopt;
    return target;
}

} // namespace

QString landingFor(const QString& role)
{
    return role == QStringLiteral("CASHIER") ? QStringLiteral("/pos") : QStringLiteral("/home");
}

bool isGateLocation(const QString& path)
{
    return path == QStringLiteral("/start") || path == QStringLiteral("/welcome") || path == QStringLiteral("/lock")
        || path.startsWith(QStringLiteral("/setup/"));
}

bool isPageLocation(const QString& path)
{
    return path != QStringLiteral("/") && !isGateLocation(path);
}

bool isUsableFrom(const QString& from)
{
    // In URL syntax a leading "//" introduces a host name, so such text is not a plain path.
    if (!from.startsWith(QLatin1Char('/')) || from.startsWith(QStringLiteral("//")))
        return false;
    // Tests the parsed path, so "/lock?x=1" is refused like "/lock" and a from value cannot lead
    // back to a gate.
    return isPageLocation(Location::parse(from).path());
}

std::optional<QString> navigationKeyOf(const QString& path)
{
    for (const AccessRule& rule : accessRules()) {
        // The first covering rule ends the search even if it names no item: "/products/new" gives
        // none, although a later "/products" rule names one.
        if (ruleMatches(rule, path))
            return rule.navigationKey ? std::optional<QString>(QString::fromLatin1(rule.navigationKey)) : std::nullopt;
    }
    return std::nullopt;
}

bool canOpenLocation(const QString& path, const BusinessProfile& profile, const std::optional<QString>& role,
    const StoreFeatures& features)
{
    for (const AccessRule& rule : accessRules()) {
        if (!ruleMatches(rule, path))
            continue;
        if (rule.permission && !can(role, QString::fromLatin1(rule.permission)))
            return false;
        // Either one of the two modules is enough.
        if (rule.needsTablesOrKitchen && !profile.modules.tables && !profile.modules.kitchen)
            return false;
        if (rule.featureTest && !rule.featureTest(role, features))
            return false;
        if (!rule.navigationKey)
            return true;
        const QString key = QString::fromLatin1(rule.navigationKey);
        // Asking the navigation itself keeps access in step with what the member is shown.
        for (const StoreNavItem& item : visibleStoreNav(role, profile, false, features)) {
            if (item.key == key)
                return true;
        }
        return false;
    }
    return true;
}

std::optional<Location> tarlexRedirect(const RedirectInput& input)
{
    const AppSession& session = input.session;
    const Location& asked = input.location;
    const QString path = asked.path();
    const BusinessProfile& profile = input.profile ? *input.profile : profileFor(std::optional<QString>());

    if (!session.ready) {
        if (path == QStringLiteral("/start"))
            return std::nullopt;
        return withFrom(QStringLiteral("/start"), asked);
    }
    if (!session.isConfigured()) {
        if (path == QStringLiteral("/welcome") || path.startsWith(QStringLiteral("/setup/"))
            || path == QStringLiteral("/demo-start"))
            return std::nullopt;
        // Unlike the other gates, this one drops the page asked for.
        return Location(QStringLiteral("/welcome"));
    }
    if (!session.user) {
        if (path == QStringLiteral("/lock"))
            return std::nullopt;
        return withFrom(QStringLiteral("/lock"), asked);
    }

    // The user may be read only from here on, after the check above has returned for a session
    // without one.
    const QString role = session.user->role;
    const bool setupRight = can(role, QStringLiteral("store.settings.write"));
    const bool demoContactDue = input.demoContactPending && session.isDemo();
    const Location landing(landingFor(role));

    // Must come before the entry path test, which also lists this page. Once the contact is no
    // longer due, the page is treated as an entry path and left for another.
    if (path == QStringLiteral("/demo/contact") && demoContactDue)
        return std::nullopt;
    // Places a signed-in member passes through; from here down they end in a redirect.
    const bool entryPath = path == QStringLiteral("/") || isGateLocation(path) || path == QStringLiteral("/demo-start")
        || path == QStringLiteral("/demo/contact");
    // An ordinary page is judged on access alone, so a pending contact or start guide does not
    // pull a member out of it.
    if (!entryPath) {
        // No access rule covers this page, so canOpenLocation would open it to every role.
        if (path == QStringLiteral("/start-guide"))
            return setupRight ? std::nullopt : std::optional<Location>(landing);
        if (canOpenLocation(path, profile, role, input.features))
            return std::nullopt;
        return landing;
    }
    if (demoContactDue)
        return stayOr(asked, Location(QStringLiteral("/demo/contact")));
    if (input.startGuidePending && setupRight)
        return Location(QStringLiteral("/start-guide"));
    // Runs after the pending pages, which therefore win over the from value. A page the role may
    // not open falls through to the landing page.
    if (const std::optional<QString> from = asked.queryValue(QStringLiteral("from")); from && isUsableFrom(*from)) {
        const Location target = Location::parse(*from);
        if (canOpenLocation(target.path(), profile, role, input.features))
            return target;
    }
    return landing;
}

} // namespace tarlex::app_state
