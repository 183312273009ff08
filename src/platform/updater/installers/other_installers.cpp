/*
 * Installs or links on the platforms other than macOS and picks the installer for a given
 * platform. Windows starts the setup program and asks this program to exit. Android sends the APK
 * path over the channel and keeps running; a later failure comes in through the channel handler,
 * which passes it to the registered listeners. The link variant refuses to install and only opens
 * a page. Handler, subscriptions and installer share one listener table, which only the installer
 * owns.
 */
#include "platform/updater/installers/other_installers.h"

#include "data/device/device_platform.h"

#include "platform/platform_channel.h"
#include "platform/updater/installers/macos_installer.h"
#include "platform/updater/process_starter.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#include <map>

namespace tarlex::updater {

// Each switch is an element of its own, so a log path with spaces stays part of the "/LOG="
// argument.
QStringList windowsSetupArguments(const QString& logPath)
{
    return { QStringLiteral("/VERYSILENT"), QStringLiteral("/SUPPRESSMSGBOXES"), QStringLiteral("/NORESTART"),
        QStringLiteral("/CLOSEAPPLICATIONS"), QStringLiteral("/LOG=") + logPath };
}

WindowsInstaller::WindowsInstaller(std::shared_ptr<ProcessStarter> processes)
    : m_processes(std::move(processes))
{
}

// The downloaded file is itself the program to start. The log goes beside it with native
// separators: "C:/dl/setup.exe" gives "/LOG=C:\dl\setup.log".
void WindowsInstaller::install(const QString& file, const QString&, Outcome done)
{
    const QString log = QDir::toNativeSeparators(QFileInfo(file).absoluteDir().filePath(QStringLiteral("setup.log")));
    if (const std::optional<QString> error = m_processes->startDetached(file, windowsSetupArguments(log))) {
        done(InstallFailed { UpdateIssue::install, *error });
        return;
    }
    done(InstallHandedOver { true });
}

// Status 3 becomes a cancellation without text. Other non-zero values keep number and message, so
// 4 with "x" gives "status 4: x"; without a message the text ends after the colon.
std::optional<InstallFailed> androidStatusOutcome(int status, const std::optional<QString>& message)
{
    if (status == 0)
        return std::nullopt;
    if (status == 3)
        return InstallFailed { UpdateIssue::cancelled, QString() };
    return InstallFailed { UpdateIssue::install,
        QStringLiteral("status ") + QString::number(status) + QStringLiteral(": ") + message.value_or(QString()) };
}

// Ids count upwards and are not reused, so an old subscription cannot remove a newer listener.
struct AndroidInstaller::Listeners {
    int next = 0;
    std::map<int, Outcome> byId;

    // Works on a snapshot: a listener added during a round first hears the next one, and one
    // removed during a round is still called in it.
    void emit(const InstallOutcome& outcome)
    {
        const std::map<int, Outcome> now = byId; // a listener may cancel itself
        for (const auto& [id, listener] : now)
            listener(outcome);
    }
};

AndroidInstaller::AndroidInstaller(std::shared_ptr<platform::PlatformChannel> channel)
    : m_channel(std::move(channel))
    , m_listeners(std::make_shared<Listeners>())
{
    // The handler holds the table weakly, so the channel does not keep the listeners alive after
    // the installer is gone.
    std::weak_ptr<Listeners> listeners = m_listeners;
    m_channel->setHandler([listeners](const QString& method, const nlohmann::ordered_json& arguments) {
        if (method != QLatin1String("installStatus"))
            return;
        // Stays in place when the report has no integer status, so a malformed report counts as a
        // failure and not as success (0).
        int status = -99;
        std::optional<QString> message;
        if (arguments.is_object()) {
            if (const auto it = arguments.find("status"); it != arguments.end() && it->is_number_integer())
                status = it->get<int>();
            if (const auto it = arguments.find("message"); it != arguments.end() && it->is_string())
                message = QString::fromStdString(it->get<std::string>());
        }
        // Success yields no failure value, so listeners are not called for it.
        if (const std::optional<InstallFailed> failed = androidStatusOutcome(status, message))
            if (const std::shared_ptr<Listeners> alive = listeners.lock())
                alive->emit(*failed);
    });
}

AndroidInstaller::~AndroidInstaller()
{
    // Detaches the handler, so later reports on the channel no longer reach this installer's code.
    m_channel->setHandler({});
}

// A missing platform side means installing is impossible, and true means ready. Any other value
// opens the system settings, ignoring that call's reply, and reports the missing permission. A
// platform error reports the same issue without opening the settings.
void AndroidInstaller::readiness(Readiness done)
{
    std::shared_ptr<platform::PlatformChannel> channel = m_channel;
    channel->invoke(QStringLiteral("canInstall"), nullptr, [channel, done](platform::ChannelReply reply) {
        using Kind = platform::ChannelReply::Kind;
        if (reply.kind == Kind::notImplemented) {
            done(UpdateIssue::install);
            return;
        }
        if (reply.kind == Kind::value && reply.value.is_boolean() && reply.value.get<bool>()) {
            done(std::nullopt);
            return;
        }
        if (reply.kind == Kind::value)
            channel->invoke(QStringLiteral("openInstallSettings"), nullptr, [](platform::ChannelReply) {});
        done(UpdateIssue::needsPermission);
    });
}

void AndroidInstaller::install(const QString& file, const QString&, Outcome done)
{
    // The nested braces build a JSON object, such as {"path": "/dl/app.apk"}, not an array.
    m_channel->invoke(QStringLiteral("installApk"), nlohmann::ordered_json { { "path", file.toStdString() } },
        [done](platform::ChannelReply reply) {
            using Kind = platform::ChannelReply::Kind;
            switch (reply.kind) {
            case Kind::value:
                // Only a boolean true counts as handed over. The false in the outcome keeps the
                // program running, so it can still receive "installStatus".
                if (reply.value.is_boolean() && reply.value.get<bool>())
                    done(InstallHandedOver { false });
                else
                    done(InstallFailed { UpdateIssue::install, QStringLiteral("installApk: false") });
                return;
            case Kind::platformError:
                done(InstallFailed { UpdateIssue::install, reply.code + QStringLiteral(": ") + reply.message });
                return;
            case Kind::notImplemented:
                done(InstallFailed { UpdateIssue::install,
                    QStringLiteral("MissingPluginException(No implementation found for method installApk on channel "
                                   "tarlex/updater)") });
                return;
            }
        });
}

Subscription AndroidInstaller::onLateOutcome(Outcome listener)
{
    const int id = m_listeners->next++;
    m_listeners->byId.emplace(id, std::move(listener));
    // A subscription may outlive the installer; its cancellation then finds no table and does
    // nothing.
    std::weak_ptr<Listeners> listeners = m_listeners;
    return Subscription([listeners, id] {
        if (const std::shared_ptr<Listeners> alive = listeners.lock())
            alive->byId.erase(id);
    });
}

LinkInstaller::LinkInstaller(std::function<bool(const QString&, bool)> openLink, bool sameTab)
    : m_openLink(std::move(openLink))
    , m_sameTab(sameTab)
{
}

// Fails on purpose whatever the file is, so that the caller can fall back to the link.
void LinkInstaller::install(const QString&, const QString&, Outcome done)
{
    done(InstallFailed { UpdateIssue::noPackage, QStringLiteral("nur Link") });
}

void LinkInstaller::openLink(const QString& url, std::function<void(bool)> done)
{
    bool opened = false;
    // An exception from the opener becomes false. The answer is given after the try block, so an
    // exception thrown by the callback is not swallowed here.
    try {
        opened = m_openLink && m_openLink(url, m_sameTab);
    } catch (...) {
        opened = false;
    }
    done(opened);
}

std::unique_ptr<UpdateInstaller> installerFor(DevicePlatform platform, InstallerParts parts)
{
    switch (platform) {
    case DevicePlatform::windows:
        return std::make_unique<WindowsInstaller>(parts.processes);
    case DevicePlatform::android:
        return std::make_unique<AndroidInstaller>(parts.updaterChannel);
    case DevicePlatform::macos:
        return std::make_unique<MacosInstaller>(std::move(parts));
    case DevicePlatform::web:
        return std::make_unique<LinkInstaller>(parts.openLink, true);
    // iOS and Linux share the link installer below, which differs from the web one only in not
    // asking for the same tab.
    case DevicePlatform::ios:
    case DevicePlatform::linux:
        break;
    }
    return std::make_unique<LinkInstaller>(parts.openLink, false);
}

InstallerParts systemInstallerParts()
{
    // Executable path and process id are functions, evaluated when an installer asks. The
    // canonical path resolves symbolic links, so the bundle is looked up at its real location.
    return InstallerParts {
        .executablePath = [] { return QFileInfo(QCoreApplication::applicationFilePath()).canonicalFilePath(); },
        .processId = [] { return QCoreApplication::applicationPid(); },
        .processes = systemProcessStarter(),
        .openLink = systemLinkOpener(),
        .updaterChannel = platform::unattachedChannel(QStringLiteral("tarlex/updater")),
    };
}

} // namespace tarlex::updater
