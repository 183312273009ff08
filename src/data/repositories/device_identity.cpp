#include "data/repositories/device_identity.h"

namespace tarlex {

DeviceIdentity::DeviceIdentity(KvRepository& kv)
    : m_deviceId(kv, QStringLiteral("deviceId"))
    , m_deviceSecret(kv, QStringLiteral("deviceSecret"))
    , m_deviceCode(kv, QStringLiteral("deviceCode"))
    , m_terminalId(kv, QStringLiteral("terminalId"))
    , m_storeId(kv, QStringLiteral("storeId"))
    , m_appMode(kv, QStringLiteral("appMode"))
    , m_deviceProfile(kv, QStringLiteral("deviceProfile"))
{
}

} // namespace tarlex
