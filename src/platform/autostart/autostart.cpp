#include "platform/autostart/autostart.h"

#include "data/device/device_platform.h"

#include "platform/autostart/android_autostart.h"
#include "platform/autostart/macos_autostart.h"
#include "platform/autostart/windows_autostart.h"
#include "platform/platform_channel.h"

namespace tarlex::autostart {

namespace {

QString issueName(AutostartIssue issue)
{
    switch (issue) {
    case AutostartIssue::failed:
        return QStringLiteral("failed");
    case AutostartIssue::notInApplications:
        return QStringLiteral("notInApplications");
    case AutostartIssue::needsOverlayPermission:
        return QStringLiteral("needsOverlayPermission");
    case AutostartIssue::disabledInSystem:
        return QStringLiteral("disabledInSystem");
    }
    return {};
}

QString flag(bool value)
{
    return value ? QStringLiteral("true") : QStringLiteral("false");
}

} // namespace

QString AutostartStatus::toString() const
{
    return QStringLiteral("AutostartStatus(supported: ") + flag(supported) + QStringLiteral(", enabled: ")
        + flag(enabled) + QStringLiteral(", issue: ") + (issue ? issueName(*issue) : QStringLiteral("null"))
        + QLatin1Char(')');
}

std::unique_ptr<Autostart> nativeAutostart(DevicePlatform platform, const AutostartParts& parts)
{
    switch (platform) {
    case DevicePlatform::windows:
        if (!parts.registry)
            return nullptr; // no registry on this build
        return std::make_unique<WindowsAutostart>(parts.registry, parts.executablePath());
    case DevicePlatform::macos: {
        const QString home = parts.readHome ? parts.readHome() : QString();
        if (home.isEmpty())
            return nullptr;
        return std::make_unique<MacosAutostart>(home, parts.executablePath());
    }
    default:
        return nullptr;
    }
}

std::unique_ptr<Autostart> platformAutostart(DevicePlatform platform, const AutostartParts& parts)
{
    if (platform == DevicePlatform::android && parts.channel)
        return std::make_unique<AndroidAutostart>(parts.channel);
    if (platform == DevicePlatform::windows || platform == DevicePlatform::macos)
        if (std::unique_ptr<Autostart> native = nativeAutostart(platform, parts))
            return native;
    return std::make_unique<UnsupportedAutostart>();
}

const state::StateProvider<std::shared_ptr<Autostart>> autostartProvider(
    [](state::Ref&) -> std::shared_ptr<Autostart> { return std::make_shared<UnsupportedAutostart>(); },
    { .name = "autostartProvider" });

const state::FutureProvider<AutostartStatus> autostartStatusProvider(
    [](state::Ref& ref, state::Completer<AutostartStatus> done) {
        const std::shared_ptr<Autostart> autostart = ref.watch(autostartProvider);
        autostart->status([done](AutostartStatus status) { done.complete(status); });
    },
    { .name = "autostartStatusProvider" });

} // namespace tarlex::autostart
