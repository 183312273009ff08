#pragma once

// Start at login: a per-user launch agent on macOS, the per-user Run value on Windows, a
// platform channel on Android, and "not supported" elsewhere (this Linux build among them).
// Nothing here needs administrator rights.

#include "core/state/async_provider.h"
#include "core/state/notifier_provider.h"

#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace tarlex {
// The device platform of the data layer (data/device/device_platform.h).
enum class DevicePlatform;
} // namespace tarlex

namespace tarlex::platform {
class PlatformChannel;
}

namespace tarlex::autostart {

class RunKeyRegistry;

enum class AutostartIssue { failed, notInApplications, needsOverlayPermission, disabledInSystem };

struct AutostartStatus {
    bool supported = false;
    bool enabled = false;
    std::optional<AutostartIssue> issue;

    bool operator==(const AutostartStatus&) const = default;
    // "AutostartStatus(supported: true, enabled: false, issue: failed)".
    QString toString() const;
};

class Autostart {
public:
    using Answer = std::function<void(AutostartStatus)>;

    virtual ~Autostart() = default;
    virtual void status(Answer done) = 0;
    virtual void setEnabled(bool on, Answer done) = 0;
    // Points an existing entry at where the program now lies; never fails, never creates one.
    virtual void repair() { }
    virtual void openAppInfo(std::function<void(bool)> done) { done(false); }
    virtual void openPermissionSettings(std::function<void(bool)> done) { done(false); }
};

class UnsupportedAutostart final : public Autostart {
public:
    void status(Answer done) override { done({}); }
    void setEnabled(bool, Answer done) override { done({}); }
};

// What the implementations are built from; the host gives the process's own.
struct AutostartParts {
    std::function<QString()> readHome {};
    std::function<QString()> executablePath {};
    // Windows: the Run values; Android: the "tarlex/autostart" channel.
    std::shared_ptr<RunKeyRegistry> registry {};
    std::shared_ptr<platform::PlatformChannel> channel {};
};

// The implementation of the platform; none when the platform's native form cannot be made.
std::unique_ptr<Autostart> nativeAutostart(DevicePlatform platform, const AutostartParts& parts);
std::unique_ptr<Autostart> platformAutostart(DevicePlatform platform, const AutostartParts& parts);

// The program's start at login; UnsupportedAutostart until the program's entry sets another.
extern const state::StateProvider<std::shared_ptr<Autostart>> autostartProvider;
// The status of autostartProvider; invalidate it to read again.
extern const state::FutureProvider<AutostartStatus> autostartStatusProvider;

} // namespace tarlex::autostart
