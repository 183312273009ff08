#pragma once

// Puts a downloaded, verified package in place, one way per platform: a swap script on
// macOS, the silent setup program on Windows, the system installer on Android, and only
// links elsewhere. Every failure comes back as an InstallFailed value.

#include "core/release/update_issue.h"
#include "core/subscription.h"

#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <variant>

namespace tarlex {
// The device platform of the data layer (data/device/device_platform.h).
enum class DevicePlatform;
} // namespace tarlex

namespace tarlex::platform {
class PlatformChannel;
}

namespace tarlex::updater {

class ProcessStarter;

struct InstallFailed {
    UpdateIssue issue = UpdateIssue::install;
    QString message;
    bool operator==(const InstallFailed&) const = default;
};

struct InstallHandedOver {
    // True when the program must end itself now so that the platform can finish.
    bool exitApp = false;
    bool operator==(const InstallHandedOver&) const = default;
};

using InstallOutcome = std::variant<InstallFailed, InstallHandedOver>;

class UpdateInstaller {
public:
    using Readiness = std::function<void(std::optional<UpdateIssue>)>;
    using Outcome = std::function<void(InstallOutcome)>;

    virtual ~UpdateInstaller() = default;
    // None when installing is possible now, else what stands in the way.
    virtual void readiness(Readiness done) { done(std::nullopt); }
    virtual void install(const QString& file, const QString& version, Outcome done) = 0;
    // Whether the link was opened.
    virtual void openLink(const QString& url, std::function<void(bool)> done) { (void)url, done(false); }
    // Outcomes that arrive after the hand-over (the Android system installer); only the
    // Android installer has them.
    virtual bool offersLateOutcomes() const { return false; }
    virtual Subscription onLateOutcome(Outcome) { return {}; }
};

// What the installers are built from; the host hands in the real ones, tests fakes.
struct InstallerParts {
    std::function<QString()> executablePath {};
    std::function<qint64()> processId {};
    std::shared_ptr<ProcessStarter> processes {};
    std::function<bool(const QString& url, bool sameTab)> openLink {};
    std::shared_ptr<platform::PlatformChannel> updaterChannel {};
};

std::unique_ptr<UpdateInstaller> installerFor(DevicePlatform platform, InstallerParts parts);
// The parts of this process: its executable and id, QProcess, the default browser, and a
// "tarlex/updater" channel with nobody on the other side.
InstallerParts systemInstallerParts();

} // namespace tarlex::updater
