#pragma once

// Who the device is and how it runs, as the registration and the set-up stored it: the
// cloud's device id and credential, the device's letter and terminal, the store it belongs
// to, the app's mode ("offline", "cloud", "demo") and the device's profile ("owner",
// "terminal"). Each is one entry of the key-value store under its own key.

#include "data/repositories/kv_repository.h"

namespace tarlex {

class DeviceIdentity final {
public:
    explicit DeviceIdentity(KvRepository& kv);
    DeviceIdentity(const DeviceIdentity&) = delete;
    DeviceIdentity& operator=(const DeviceIdentity&) = delete;

    KvString& deviceId() { return m_deviceId; }
    // The device's credential for the cloud API: never logged, never exported.
    KvString& deviceSecret() { return m_deviceSecret; }
    KvString& deviceCode() { return m_deviceCode; }
    KvString& terminalId() { return m_terminalId; }
    KvString& storeId() { return m_storeId; }
    KvString& appMode() { return m_appMode; }
    KvString& deviceProfile() { return m_deviceProfile; }

private:
    KvString m_deviceId;
    KvString m_deviceSecret;
    KvString m_deviceCode;
    KvString m_terminalId;
    KvString m_storeId;
    KvString m_appMode;
    KvString m_deviceProfile;
};

} // namespace tarlex
