#pragma once

// The description of this device: install and hardware identity, the fingerprint binding both,
// a display name, the platform, the OS version, the app's version and build, model and maker.
// Gathered once per run; registration, sign-up and the demo send it as "device".

#include "core/state/async_provider.h"
#include "core/state/provider.h"
#include "data/device/device_platform.h"
#include "data/device/hwid_reader.h"
#include "data/device/install_identity.h"

#include <QString>

#include <nlohmann/json.hpp>

#include <functional>
#include <memory>
#include <optional>

namespace tarlex {

struct DeviceInfo {
    QString installId {};
    bool installPersisted = false;
    HwidInfo hwid {};
    // 64 lower-case hexadecimal digits.
    QString fingerprint {};
    // Never empty.
    QString name {};
    DevicePlatform platform = DevicePlatform::linux;
    // Never empty.
    QString osVersion {};
    // Never empty ("0.0.0" when it cannot be read).
    QString appVersion {};
    // Possibly empty.
    QString appBuild {};
    std::optional<QString> model {};
    std::optional<QString> manufacturer {};

    // "<version>+<build>", or the version alone without a build.
    QString appVersionWithBuild() const;
    // The "device" object of registration, sign-up and demo registration; a blank `name`
    // falls back to the device's own.
    nlohmann::ordered_json toRegisterJson(const std::optional<QString>& name = std::nullopt) const;
    QString toString() const;
    bool operator==(const DeviceInfo&) const = default;
};

// Trimmed and cut to `max` UTF-16 code units without splitting a surrogate pair; white space
// left at the cut is removed.
QString clampText(const QString& text, int max);

// "<Maker> <model>" as Android names a device.
QString androidDeviceName(const QString& manufacturer, const QString& model);

struct DeviceDescription {
    QString name {};
    QString osVersion {};
};
struct AppVersion {
    QString version {};
    QString build {};
};
struct DeviceModel {
    std::optional<QString> manufacturer {};
    std::optional<QString> model {};
};

class DeviceInfoService final {
public:
    struct Readers {
        std::function<DeviceDescription()> describeDevice;
        std::function<AppVersion()> readAppVersion;
        std::function<DeviceModel()> readDeviceModel;
    };

    // The platform readers of this program (none on Linux: the defaults apply).
    static Readers defaultReaders();

    DeviceInfoService(DevicePlatform platform, InstallIdentityStore store, HwidReader hwid, Readers readers);

    // Never fails for reasons of the platform: every reader has a fallback.
    DeviceInfo load() const;

private:
    DevicePlatform m_platform;
    InstallIdentityStore m_store;
    HwidReader m_hwid;
    Readers m_readers;
};

extern const state::Provider<std::shared_ptr<const DeviceInfoService>> deviceInfoServiceProvider;
// Computed once, off the UI thread (the platform tools may take seconds), and kept.
extern const state::FutureProvider<DeviceInfo> deviceInfoProvider;

} // namespace tarlex
