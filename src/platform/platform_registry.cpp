#include "platform/platform_registry.h"

namespace tarlex::platform {

PlatformRegistrar::PlatformRegistrar(PlatformRegistry& registry, QString key)
    : m_registry(&registry)
    , m_key(std::move(key))
{
}

PlatformRegistrar PlatformRegistry::registrarFor(const QString& key)
{
    m_keys.push_back(key);
    return PlatformRegistrar(*this, key);
}

const std::vector<PlatformPlugin>& platformPlugins()
{
    static const std::vector<PlatformPlugin> plugins = [] {
        const auto nothingYet = [](PlatformRegistrar&) {};
        return std::vector<PlatformPlugin> {
            { QStringLiteral("connectivity"), nothingYet },
            { QStringLiteral("device_info"), nothingYet },
            { QStringLiteral("file_selector"), nothingYet },
            { QStringLiteral("camera_scanner"), nothingYet },
            { QStringLiteral("package_info"), nothingYet },
            { QStringLiteral("printing"), nothingYet },
            { QStringLiteral("screen_retriever"), nothingYet },
            { QStringLiteral("share"), nothingYet },
            { QStringLiteral("bluetooth_le"), nothingYet },
            { QStringLiteral("url_launcher"), nothingYet },
            { QStringLiteral("wakelock"), nothingYet },
            { QStringLiteral("window_manager"), nothingYet },
        };
    }();
    return plugins;
}

void registerPlatformPlugins(PlatformRegistry& registry, const std::vector<PlatformPlugin>& plugins)
{
    for (const PlatformPlugin& plugin : plugins) {
        PlatformRegistrar registrar = registry.registrarFor(plugin.key);
        if (plugin.registerWith) {
            plugin.registerWith(registrar);
        }
    }
}

} // namespace tarlex::platform
