#pragma once

// The user's per-device preferences kept in the key-value store: language, theme mode and
// auto-lock minutes, and the providers that read them back after every change.

#include "core/state/async_provider.h"
#include "core/state/provider.h"

#include <QString>

#include <cstdint>
#include <optional>

namespace tarlex::app_state {

enum class ThemeMode { system, light, dark };

// The first of "ar", "ckb", "kmr", "en", "de" equal to the stored text; "ar" otherwise.
QString localeFromSetting(const std::optional<QString>& stored);
ThemeMode themeModeFromSetting(const std::optional<QString>& stored);
QString themeModeSetting(ThemeMode mode);
// Missing or negative: 10; 0 means off.
int autoLockMinutesFromSetting(const std::optional<int64_t>& stored);

inline constexpr int kDefaultAutoLockMinutes = 10;

class PreferencesController {
public:
    explicit PreferencesController(state::ProviderContainer& container);

    void setLocale(const QString& languageCode);
    void setThemeMode(ThemeMode mode);
    // Only for a signed-in member whose role holds "store.settings.write"; negative stores 0.
    // Returns whether the value was stored.
    bool setAutoLockMinutes(int minutes);

private:
    state::ProviderContainer& m_container;
};

extern const state::Provider<std::shared_ptr<PreferencesController>> preferencesProvider;
// A language code of the supported locales.
extern const state::StreamProvider<QString> localePreferenceProvider;
extern const state::StreamProvider<ThemeMode> themeModePreferenceProvider;
extern const state::StreamProvider<int> autoLockMinutesProvider;

} // namespace tarlex::app_state
