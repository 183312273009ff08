/*
 * Holds the store's fixed navigation list and filters it for one member. Each entry carries its
 * own conditions, and visibleStoreNav asks isVisibleFor about every entry, keeping table order.
 * Role permissions come from can(), modules from the business profile, and the accounts area from
 * the store's feature switches.
 */
#include "core/profiles/store_navigation.h"

#include "core/rbac/permissions.h"

namespace tarlex {

namespace {

StoreNavItem item(const char* key, const char* section, const char* path, const char* permission = nullptr,
    const char* module = nullptr, bool alsoWithDatedStock = false, const char* tabGroup = nullptr)
{
    // A null pointer becomes an absent condition, which isVisibleFor passes over.
    auto opt = [](const char* text) { return text ? std::optional<QString>(QString::fromLatin1(text)) : std::nullopt; };
    return StoreNavItem { QString::fromLatin1(key), QString::fromLatin1(section), QString::fromLatin1(path),
        opt(permission), opt(module), alsoWithDatedStock, opt(tabGroup) };
}

} // namespace

const std::vector<StoreNavItem>& storeNavItems()
{
    // Built on the first call and kept for the rest of the program, so the returned reference
    // stays valid.
    static const std::vector<StoreNavItem> items = {
        item("dashboard", "main", "/app"),
        item("pos", "sell", "/app/pos"),
        item("tables", "sell", "/app/tables", nullptr, "tables"),
        item("orders", "sell", "/app/orders"),
        item("products", "shop", "/app/products"),
        item("categories", "shop", "/app/categories", "product.write"),
        item("customers", "shop", "/app/customers", nullptr, nullptr, false, "accounts"),
        item("expiry", "shop", "/app/expiry", nullptr, "lots", true),
        item("shifts", "manage", "/app/shifts"),
        item("reports", "manage", "/app/reports"),
        item("team", "settings", "/app/settings/team", "store.settings.write"),
    };
    return items;
}

bool StoreNavItem::isVisibleFor(
    const RoleKey& role, const BusinessProfile& profile, bool datedStock, const StoreFeatures& features) const
{
    if (permission && !can(role, *permission))
        return false;
    // Dated stock can stand in for a missing module: "expiry" appears without "lots" once
    // datedStock is true, while "tables" has no such way in.
    if (module && !profile.modules.has(*module) && !(alsoWithDatedStock && datedStock))
        return false;
    // Only the existence of a key counts here. If payroll is the sole tab, accountsNavKey gives
    // "staff", yet the entry keeps its own key "customers".
    if (tabGroup && *tabGroup == QLatin1String("accounts"))
        return accountsNavKey(role, features).has_value();
    return true;
}

std::vector<StoreNavItem> visibleStoreNav(
    const RoleKey& role, const BusinessProfile& profile, bool datedStock, const StoreFeatures& features)
{
    std::vector<StoreNavItem> out;
    for (const StoreNavItem& entry : storeNavItems()) {
        if (entry.isVisibleFor(role, profile, datedStock, features))
            out.push_back(entry);
    }
    return out;
}

} // namespace tarlex
