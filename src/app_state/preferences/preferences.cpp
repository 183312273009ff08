/*
 * Turns the device's stored settings into values the application can use, and writes new ones.
 * Reading goes through stream providers that share streamField() and pass the stored value through
 * a conversion, which replaces anything missing or unknown with a default. Writing goes through
 * the controller, straight to the store; listeners learn of it through the streams, not from the
 * controller.
 */
#include "app_state/preferences/preferences.h"

#include "app_state/session/app_session.h"
#include "data/providers/kv_repository_provider.h"
#include "data/providers/watch_stream.h"

#include <algorithm>
#include <array>
#include <utility>

namespace tarlex::app_state {

namespace {

// A stream of one key of the key-value store through a conversion, again after every change.
template <class Out, class Field, class Convert>
void streamField(state::Ref& ref, state::StreamSink<Out> sink, Field& (DevicePreferences::*field)(), Convert convert)
{
    // Field is the store's accessor type, and the type its get() returns decides what the
    // conversion is handed, so one template serves text and number settings.
    std::shared_ptr<KvRepository> kv = ref.watch(kvRepositoryProvider);
    using Stored = decltype(std::declval<Field&>().get());
    keepWatch(ref, (kv->preferences().*field)().watch(streamListener<Stored>(sink, convert)), kv);
}

} // namespace

// The match is exact, so "EN" or "en_US" is not recognised and gives the first entry, "ar", as
// does a missing value. Reordering the list would change that default.
QString localeFromSetting(const std::optional<QString>& stored)
{
    static const std::array<QString, 5> supported { QStringLiteral("ar"), QStringLiteral("ckb"), QStringLiteral("kmr"),
        QStringLiteral("en"), QStringLiteral("de") };
    if (stored) {
        for (const QString& code : supported) {
            if (code == *stored)
                return code;
        }
    }
    return supported.front();
}

// An empty optional equals neither text, so a missing setting follows the system, like an unknown
// one.
ThemeMode themeModeFromSetting(const std::optional<QString>& stored)
{
    if (stored == QStringLiteral("light"))
        return ThemeMode::light;
    if (stored == QStringLiteral("dark"))
        return ThemeMode::dark;
    return ThemeMode::system;
}

// Must write the same words that themeModeFromSetting() compares with, or a saved choice would
// come back as system.
QString themeModeSetting(ThemeMode mode)
{
    switch (mode) {
    case ThemeMode::light:
        return QStringLiteral("light");
    case ThemeMode::dark:
        return QStringLiteral("dark");
    case ThemeMode::system:
        break;
    }
    return QStringLiteral("system");
}

int autoLockMinutesFromSetting(const std::optional<int64_t>& stored)
{
    // Zero passes, since it means that the lock is off. A stored -5 gives the default and 2000
    // gives 1440; the limit is applied in 64 bits, before the value is narrowed to int.
    if (!stored || *stored < 0)
        return kDefaultAutoLockMinutes;
    // A value beyond a day of minutes is no stretch anyone chose; it is clamped rather
    // than overflowing the timer.
    return static_cast<int>(std::min<int64_t>(*stored, 24 * 60));
}

PreferencesController::PreferencesController(state::ProviderContainer& container)
    : m_container(container)
{
}

void PreferencesController::setLocale(const QString& languageCode)
{
    // Stored unchecked: an unsupported code is replaced when it is read, in localeFromSetting().
    m_container.read(kvRepositoryProvider)->preferences().locale().set(languageCode);
}

void PreferencesController::setThemeMode(ThemeMode mode)
{
    m_container.read(kvRepositoryProvider)->preferences().themeMode().set(themeModeSetting(mode));
}

bool PreferencesController::setAutoLockMinutes(int minutes)
{
    // Without the permission nothing is written, and the false result tells the caller so.
    if (!m_container.read(sessionProvider).can(QStringLiteral("store.settings.write")))
        return false;
    // A negative number is stored as 0, which means off; stored as it is, it would be read back as
    // the default and switch the lock on.
    m_container.read(kvRepositoryProvider)->preferences().autoLockMinutes().set(std::max(minutes, 0));
    return true;
}

const state::Provider<std::shared_ptr<PreferencesController>> preferencesProvider(
    [](state::Ref& ref) { return std::make_shared<PreferencesController>(ref.container()); },
    { .name = "preferencesProvider" });

const state::StreamProvider<QString> localePreferenceProvider(
    [](state::Ref& ref, state::StreamSink<QString> sink) {
        streamField(ref, sink, &DevicePreferences::locale, &localeFromSetting);
    },
    { .name = "localePreferenceProvider" });

const state::StreamProvider<ThemeMode> themeModePreferenceProvider(
    [](state::Ref& ref, state::StreamSink<ThemeMode> sink) {
        streamField(ref, sink, &DevicePreferences::themeMode, &themeModeFromSetting);
    },
    { .name = "themeModePreferenceProvider" });

// The automatic lock listens to this stream and starts its stretch again when a new value arrives,
// so a changed setting applies without a restart.
const state::StreamProvider<int> autoLockMinutesProvider(
    [](state::Ref& ref, state::StreamSink<int> sink) {
        streamField(ref, sink, &DevicePreferences::autoLockMinutes, &autoLockMinutesFromSetting);
    },
    { .name = "autoLockMinutesProvider" });

} // namespace tarlex::app_state
