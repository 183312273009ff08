#pragma once

#include "platform/updater/update_installer.h"

#include <QStringList>

#include <vector>

namespace tarlex::updater {

// The switches of the Inno Setup program: silent, no message boxes, no restart, close the
// running program, log to `logPath`.
QStringList windowsSetupArguments(const QString& logPath);

class WindowsInstaller final : public UpdateInstaller {
public:
    explicit WindowsInstaller(std::shared_ptr<ProcessStarter> processes);
    void install(const QString& file, const QString& version, Outcome done) override;

private:
    std::shared_ptr<ProcessStarter> m_processes;
};

// The failure an Android install status stands for; none for success (0).
std::optional<InstallFailed> androidStatusOutcome(int status, const std::optional<QString>& message);

// Hands the APK to the system installer over "tarlex/updater"; the system reports the result
// later through "installStatus".
class AndroidInstaller final : public UpdateInstaller {
public:
    explicit AndroidInstaller(std::shared_ptr<platform::PlatformChannel> channel);
    ~AndroidInstaller() override;

    void readiness(Readiness done) override;
    void install(const QString& file, const QString& version, Outcome done) override;
    bool offersLateOutcomes() const override { return true; }
    Subscription onLateOutcome(Outcome listener) override;

private:
    struct Listeners;
    std::shared_ptr<platform::PlatformChannel> m_channel;
    std::shared_ptr<Listeners> m_listeners;
};

// Where the program cannot install itself: it opens the package's page.
class LinkInstaller final : public UpdateInstaller {
public:
    LinkInstaller(std::function<bool(const QString&, bool)> openLink, bool sameTab);
    void install(const QString& file, const QString& version, Outcome done) override;
    void openLink(const QString& url, std::function<void(bool)> done) override;

private:
    std::function<bool(const QString&, bool)> m_openLink;
    bool m_sameTab;
};

} // namespace tarlex::updater
