#pragma once

// What the people at this device chose for it: the interface language, the theme, the minutes
// before the screen locks, and the receipt and label printers' settings. Each is one entry of
// the key-value store under its own key.

#include "data/repositories/kv_repository.h"

namespace tarlex {

class DevicePreferences final {
public:
    explicit DevicePreferences(KvRepository& kv);
    DevicePreferences(const DevicePreferences&) = delete;
    DevicePreferences& operator=(const DevicePreferences&) = delete;

    KvString& locale() { return m_locale; }
    KvString& themeMode() { return m_themeMode; }
    KvInt& autoLockMinutes() { return m_autoLockMinutes; }
    KvJson& printerSettings() { return m_printerSettings; }
    KvJson& labelSettings() { return m_labelSettings; }

private:
    KvString m_locale;
    KvString m_themeMode;
    KvInt m_autoLockMinutes;
    KvJson m_printerSettings;
    KvJson m_labelSettings;
};

} // namespace tarlex
