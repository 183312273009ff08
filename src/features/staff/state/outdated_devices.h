#pragma once

// Other devices of the store that still run an older version of the application, as the
// pull stores them under "sync.devicesNeedingUpdate". There a member without PIN cannot sign
// in (and is signed out), so switching someone to sign-in without PIN is refused when the
// owner, or everyone with a PIN, would be shut out there, and warned about otherwise.

#include "core/rbac/staff_rules.h"
#include "core/state/async_provider.h"
#include "data/db/generated/store_tables.g.h"

#include <QString>

#include <optional>
#include <vector>

namespace tarlex {
class AppLocalizations;
}

namespace tarlex::state {
class ProviderContainer;
}

namespace tarlex::staff {

inline constexpr auto kDevicesNeedingUpdateKey = "sync.devicesNeedingUpdate";

struct OutdatedDevice {
    // Trimmed; none when missing, not text or blank.
    std::optional<QString> deviceName {};
    // Without build metadata (before the first "+"), trimmed; none when empty.
    std::optional<QString> appVersion {};
    bool operator==(const OutdatedDevice&) const = default;
};

// The stored list; damaged text or elements that are not objects give no devices.
std::vector<OutdatedDevice> decodeOutdatedDevices(const std::optional<QString>& text);

// The current list, after every change of the stored text.
extern const state::StreamProvider<std::vector<OutdatedDevice>> outdatedDevicesProvider;

struct WithoutPinCheck {
    std::vector<OutdatedDevice> devices {};
    std::optional<WithoutPinBlock> block {};

    // The devices as one text, each name isolated from the text around it.
    QString deviceList(const AppLocalizations& texts, bool rightToLeft) const;
    // None when there are no outdated devices.
    std::optional<QString> warning(const AppLocalizations& texts, bool rightToLeft) const;
    // None when the switch is allowed.
    std::optional<QString> blockText(const AppLocalizations& texts, bool rightToLeft) const;

    bool operator==(const WithoutPinCheck&) const = default;
};

WithoutPinCheck withoutPinCheckFor(
    const std::vector<OutdatedDevice>& devices, const std::vector<MemberRow>& members, const QString& userId);
// Reads the stored list once and, only when there are devices, the active members.
WithoutPinCheck loadWithoutPinCheck(state::ProviderContainer& container, const QString& userId);

} // namespace tarlex::staff
