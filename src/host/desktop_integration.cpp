#include "host/desktop_integration.h"

#include "core/state/provider_container.h"
#include "data/device/device_platform.h"
#include "host/bootstrap.h"
#include "platform/autostart/autostart.h"
#include "platform/platform_channel.h"
#include "platform/updater/macos_data_migration.h"
#include "services/update/update_service_impl.h"
#include "services/update/update_service_wiring.h"

#include <QCoreApplication>
#include <QDebug>
#include <QFileInfo>

namespace tarlex::host {

void takeOverOlderData(const QString& supportDir)
{
    if (updater::migrateMacosSandboxData(supportDir))
        qInfo().noquote() << QStringLiteral("[update] Daten einer älteren Mac-Version übernommen.");
}

std::vector<state::Override> desktopServiceOverrides()
{
    return { appServiceHooksProvider.overrideWith([](state::Ref& ref) {
        state::ProviderContainer* container = &ref.container();
        // The updater lives as long as the root; a new server address makes a new one.
        ref.listen(updateServiceImplProvider, [](const auto*, const auto&) {});
        AppServiceHooks hooks;
        hooks.checkForUpdate = [container] {
            if (const std::shared_ptr<UpdateServiceImpl> updates = container->read(updateServiceImplProvider))
                updates->check(true);
        };
        return hooks;
    }) };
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
