#include "host/desktop_integration.h"

#include "core/state/provider_container.h"
#include "data/device/device_platform.h"
#include "platform/autostart/autostart.h"
#include "platform/updater/macos_data_migration.h"

#include <QCoreApplication>
#include <QDebug>
#include <QFileInfo>

namespace tarlex::host {

void takeOverOlderData(const QString& supportDir)
{
    if (updater::migrateMacosSandboxData(supportDir))
        qInfo().noquote() << QStringLiteral("[update] Daten einer älteren Mac-Version übernommen.");
}

void startAutostart(state::ProviderContainer& container)
{
    autostart::AutostartParts parts;
    parts.readHome = [] { return qEnvironmentVariable("HOME"); };
    parts.executablePath = [] { return QFileInfo(QCoreApplication::applicationFilePath()).canonicalFilePath(); };
    // No registry access and no Android side exist in this build: those platforms fall back to
    // "not supported" rather than pretend.
    std::shared_ptr<autostart::Autostart> chosen = autostart::platformAutostart(currentDevicePlatform(), parts);
    container.notifier(autostart::autostartProvider).set(chosen);
    chosen->repair();
}

} // namespace tarlex::host
