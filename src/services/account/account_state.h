#pragma once

// The cloud account of the acting member as the account settings know it. Until they load
// it nothing is known: no account, and managing one is not offered.

#include "core/state/notifier_provider.h"

#include <QString>

#include <optional>

namespace tarlex {

struct AccountInfo {
    QString email {};
    bool emailVerified = false;
    bool operator==(const AccountInfo&) const = default;
};

struct AccountState {
    std::optional<AccountInfo> account {};
    bool operator==(const AccountState&) const = default;
};

extern const state::StateProvider<AccountState> accountProvider;
// Whether the acting member can manage the cloud account on this device.
extern const state::StateProvider<bool> accountAvailableProvider;

} // namespace tarlex
