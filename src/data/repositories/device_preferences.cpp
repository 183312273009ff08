#include "data/repositories/device_preferences.h"

namespace tarlex {

DevicePreferences::DevicePreferences(KvRepository& kv)
    : m_locale(kv, QStringLiteral("locale"))
    , m_themeMode(kv, QStringLiteral("themeMode"))
    , m_autoLockMinutes(kv, QStringLiteral("autoLockMinutes"))
    , m_printerSettings(kv, QStringLiteral("printerSettings"))
    , m_labelSettings(kv, QStringLiteral("labelSettings"))
{
}

} // namespace tarlex
