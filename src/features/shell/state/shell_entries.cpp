/*
 * Turns a fixed list of destinations into the ones a member may use, and maps a location path back
 * to one of them. shellEntriesFor filters the list by route access, store navigation and shifts;
 * its order carries through to the result. selectedShellIndex then searches that result, so its
 * index is valid only for the same vector. Ids tie the steps together: labels, filters and
 * highlighting compare them as text.
 */
#include "features/shell/state/shell_entries.h"

#include "app_state/router/redirect.h"
#include "app_state/router/routes.h"
#include "core/profiles/store_navigation.h"
#include "l10n/gen/app_localizations.h"

#include <set>

namespace tarlex::shell {

namespace {

// The order here is the order on screen. The list is built once, on the first call, and shared
// afterwards, so callers change copies only.
const std::vector<ShellEntry>& candidates()
{
    static const std::vector<ShellEntry> list {
        { QStringLiteral("dashboard"), app_state::Routes::home().path(), 0xE1C1, QStringLiteral("main") },
        { QStringLiteral("pos"), app_state::Routes::pos().path(), 0xE535, QStringLiteral("sell") },
        { QStringLiteral("tables"), app_state::Routes::tables().path(), 0xE2F7, QStringLiteral("sell") },
        { QStringLiteral("orders"), app_state::Routes::orders().path(), 0xE3D3, QStringLiteral("sell") },
        { QStringLiteral("products"), app_state::Routes::products().path(), 0xE129, QStringLiteral("shop") },
        { QStringLiteral("categories"), app_state::Routes::categories().path(), 0xE35C, QStringLiteral("shop") },
        { QStringLiteral("customers"), app_state::Routes::customers().path(), 0xE1A4, QStringLiteral("shop") },
        { QStringLiteral("expiry"), app_state::Routes::expiry().path(), 0xE304, QStringLiteral("shop") },
        { QStringLiteral("shifts"), app_state::Routes::shifts().path(), 0xE087, QStringLiteral("manage") },
        { QStringLiteral("reports"), app_state::Routes::reports().path(), 0xE2A3, QStringLiteral("manage") },
        { QStringLiteral("staff"), app_state::Routes::staff().path(), 0xE46E, QStringLiteral("manage") },
        { QStringLiteral("settings"), app_state::Routes::settings().path(), 0xE154, QString() },
    };
    return list;
}

// The accounts area opens on its first tab: expenses or payroll when that comes first.
ShellEntry retargetAccounts(ShellEntry entry, const std::vector<QString>& tabs)
{
    // Only the first tab counts. With no tabs, or another tab in front, the entry keeps the path
    // and icon of the customers page.
    const QString first = tabs.empty() ? QString() : tabs.front();
    if (first == u"expenses") {
        entry.path = app_state::Routes::expenses().path();
        entry.icon = 0xE3D3;
    } else if (first == u"payroll") {
        entry.path = app_state::Routes::payroll().path();
        entry.icon = 0xE204;
    }
    // The id stays "customers" even when the path now leads to expenses or payroll. The label, the
    // navigation filter and the highlight all look for that id.
    return entry;
}

// The added slash keeps a match on whole path segments: for the base "/pos", "/pos/7" matches and
// "/postal" does not. A base of "/" matches only itself, because the prefix sought is then "//".
bool atOrBelow(const QString& path, const QString& base)
{
    return path == base || path.startsWith(base + u'/');
}

} // namespace

QString ShellEntry::label(const AppLocalizations& t, const std::optional<QString>& accountsKey) const
{
    if (id == u"dashboard") {
        return t.shellNavDashboard();
    }
    if (id == u"pos") {
        return t.shellNavPos();
    }
    if (id == u"tables") {
        return t.shellNavTables();
    }
    if (id == u"orders") {
        return t.shellNavOrders();
    }
    if (id == u"products") {
        return t.shellNavProducts();
    }
    if (id == u"categories") {
        return t.shellNavCategories();
    }
    if (id == u"customers") {
        // These keys differ from the tab names that retargetAccounts reads: payroll is the tab
        // "payroll" there, but its title belongs to the key "staff" here. Without a known key the
        // entry is named after the customers.
        if (accountsKey == u"accounts") {
            return t.shellNavAccounts();
        }
        if (accountsKey == u"expenses") {
            return t.shellNavExpenses();
        }
        if (accountsKey == u"staff") {
            return t.payrollTitle();
        }
        return t.shellNavCustomers();
    }
    if (id == u"expiry") {
        return t.expiryTitle();
    }
    if (id == u"shifts") {
        return t.shellNavShifts();
    }
    if (id == u"reports") {
        return t.shellNavReports();
    }
    if (id == u"staff") {
        return t.shellNavStaff();
    }
    // Reached by "settings" and also by an id not listed above, so a new candidate needs its own
    // branch.
    return t.shellNavSettings();
}

std::vector<ShellEntry> shellEntriesFor(const ShellInputs& in, const LocationCheck& canOpen)
{
    // The effective features decide navigation and tabs, while canOpen below is given the store's
    // switches unchanged.
    const StoreFeatures effective = effectiveFeatures(in.features, in.payrollAvailable);
    std::set<QString> navigation;
    for (const StoreNavItem& item : visibleStoreNav(in.role, in.profile, in.datedStock, effective)) {
        navigation.insert(item.key);
    }
    const std::vector<QString> tabs = accountsTabs(in.role, effective);
    std::vector<ShellEntry> offered;
    for (const ShellEntry& candidate : candidates()) {
        // Retargeted before the access check, so that the check covers the path a tap will really
        // open.
        const ShellEntry entry = candidate.id == u"customers" ? retargetAccounts(candidate, tabs) : candidate;
        // An empty check counts as a refusal: without canOpen no entry is offered.
        if (!canOpen || !canOpen(entry.path, in.role, in.profile, in.features)) {
            continue;
        }
        if (entry.id == u"shifts" && !in.shiftsVisible) {
            continue;
        }
        // Route access alone does not suffice for these two; the store navigation must list them
        // as well. The other entries do not consult it.
        if ((entry.id == u"expiry" || entry.id == u"customers") && !navigation.contains(entry.id)) {
            continue;
        }
        offered.push_back(entry);
    }
    return offered;
}

// Tries three rules in turn: the accounts area, the longest matching path, then the key of the
// access rule.
std::optional<int> selectedShellIndex(const std::vector<ShellEntry>& entries, const QString& path)
{
    for (size_t i = 0; i < entries.size(); ++i) {
        // The entry's own path names just one page of the area, so all three are tested here. With
        // the entry pointing at expenses, a customers page still highlights it.
        if (entries[i].id == u"customers"
            && (atOrBelow(path, app_state::Routes::customers().path())
                || atOrBelow(path, app_state::Routes::expenses().path())
                || atOrBelow(path, app_state::Routes::payroll().path()))) {
            return int(i);
        }
    }
    std::optional<int> best;
    for (size_t i = 0; i < entries.size(); ++i) {
        // The longest path wins and a tie keeps the earlier entry. With entries "/a" and "/a/b",
        // the path "/a/b/c" matches both, and the second wins with 4 characters against 2.
        if (atOrBelow(path, entries[i].path)
            && (!best || entries[i].path.size() > entries[size_t(*best)].path.size())) {
            best = int(i);
        }
    }
    if (best)
        return best;
    // A page without an entry of its own belongs to the area that its access rule names: the
    // label printing to the products, not to the first entry.
    if (const std::optional<QString> key = app_state::navigationKeyOf(path)) {
        for (size_t i = 0; i < entries.size(); ++i) {
            if (entries[i].id == *key)
                return int(i);
        }
    }
    return std::nullopt;
}

QString shellGroupLabel(const AppLocalizations& t, const QString& group)
{
    if (group == u"sell") {
        return t.shellGroupSell();
    }
    if (group == u"shop") {
        return t.shellGroupShop();
    }
    if (group == u"manage") {
        return t.shellGroupManage();
    }
    // The "main" group ends here too, so it has no heading.
    return QString();
}

} // namespace tarlex::shell
