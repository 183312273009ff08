#pragma once

#include "core/profiles/business_profile.h"
#include "core/rbac/store_features.h"

#include <QString>

#include <optional>
#include <vector>

namespace tarlex {

// One entry of the store's navigation.
struct StoreNavItem {
    QString key;
    QString section; // "main", "sell", "shop", "manage" or "settings"
    QString path;
    std::optional<QString> permission;
    std::optional<QString> module;
    bool alsoWithDatedStock = false;
    std::optional<QString> tabGroup;

    bool isVisibleFor(
        const RoleKey& role, const BusinessProfile& profile, bool datedStock, const StoreFeatures& features) const;
};

// The fixed navigation list, in display order.
const std::vector<StoreNavItem>& storeNavItems();

std::vector<StoreNavItem> visibleStoreNav(
    const RoleKey& role, const BusinessProfile& profile, bool datedStock = false, const StoreFeatures& features = {});

} // namespace tarlex
