#pragma once

#include "core/profiles/business_profile.h"
#include "core/rbac/store_features.h"

#include <QString>

#include <functional>
#include <optional>
#include <vector>

namespace tarlex {
class AppLocalizations;
}

namespace tarlex::shell {

// One destination the shell may offer: the route a tap opens, its icon and its group.
struct ShellEntry {
    QString id {};
    QString path {};
    char32_t icon = 0;
    QString group; // "main", "sell", "shop", "manage", or empty

    // The label in the current language; entry "customers" is named by the accounts key.
    QString label(const AppLocalizations& texts, const std::optional<QString>& accountsKey) const;
    bool operator==(const ShellEntry&) const = default;
};

// The route access check the entries must pass: whether `path` may be opened by the role in
// the profile with the store's switches as they are.
using LocationCheck = std::function<bool(
    const QString& path, const RoleKey& role, const BusinessProfile& profile, const StoreFeatures& features)>;

struct ShellInputs {
    RoleKey role {};
    BusinessProfile profile {};
    bool datedStock = false;
    StoreFeatures features {};
    bool payrollAvailable = false;
    bool shiftsVisible = false;
};

// The entries offered to the member, in navigation order.
std::vector<ShellEntry> shellEntriesFor(const ShellInputs& inputs, const LocationCheck& canOpen);

// The entry to highlight for a location path (without its query), or none.
std::optional<int> selectedShellIndex(const std::vector<ShellEntry>& entries, const QString& path);

// The group heading of a group key; empty for the dashboard and settings.
QString shellGroupLabel(const AppLocalizations& texts, const QString& group);

} // namespace tarlex::shell
