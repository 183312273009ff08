#pragma once

// This device's customer display: what the customer sees and on which screen. The setting
// is kept per device under "device.customerDisplay" as one JSON object.

#include "core/pos/customer_display.h"
#include "core/state/async_provider.h"

#include <QString>

#include <nlohmann/json.hpp>

#include <optional>

namespace tarlex {
class AppLocalizations;
class KvRepository;
} // namespace tarlex

namespace tarlex::platform {

inline const QString kCustomerDisplayKey = QStringLiteral("device.customerDisplay");
inline const QString kCustomerDisplayAuto = QStringLiteral("auto");

struct CustomerDisplaySettings {
    DisplayMode mode = DisplayMode::off;
    // A screen id, or "auto" for the first secondary screen.
    QString display = kCustomerDisplayAuto;

    CustomerDisplaySettings copyWith(
        std::optional<DisplayMode> mode = std::nullopt, std::optional<QString> display = std::nullopt) const;
    nlohmann::ordered_json toJson() const;
    // Anything unreadable falls back field by field: an unknown mode is off, a screen id that
    // is no text of 1 to 199 code units is "auto"; no object at all is the default.
    static CustomerDisplaySettings fromJson(const std::optional<nlohmann::ordered_json>& json);

    friend bool operator==(const CustomerDisplaySettings&, const CustomerDisplaySettings&) = default;
};

// The stored settings, again after every change of the key; nothing stored is the default.
extern const state::StreamProvider<CustomerDisplaySettings> customerDisplaySettingsProvider;

// Writes the settings under the key; every listener of the provider then gets them.
void saveCustomerDisplaySettings(KvRepository& kv, const CustomerDisplaySettings& settings);

// The user text of a mode: "Off", "Prices", "Logo only".
QString customerDisplayModeLabel(const AppLocalizations& texts, DisplayMode mode);

} // namespace tarlex::platform
