#pragma once

#include <QString>

#include <functional>
#include <vector>

namespace tarlex::platform {

class PlatformRegistry;

// What one facility receives when it registers: its own key and the registry, so that it
// can publish the implementation the application will call.
class PlatformRegistrar final {
public:
    PlatformRegistrar(PlatformRegistry& registry, QString key);

    const QString& key() const { return m_key; }
    PlatformRegistry& registry() const { return *m_registry; }

private:
    PlatformRegistry* m_registry;
    QString m_key;
};

// One platform facility: a registration key and the entry that registers it.
struct PlatformPlugin {
    QString key;
    std::function<void(PlatformRegistrar&)> registerWith;
};

// The registry that the host hands every platform facility to, in a fixed order.
class PlatformRegistry final {
public:
    PlatformRegistrar registrarFor(const QString& key);

    // The keys handed out so far, in order.
    const std::vector<QString>& registeredKeys() const { return m_keys; }

private:
    std::vector<QString> m_keys;
};

// The twelve facilities the application calls, in the order the host registers them.
// A facility whose subsystem has not arrived yet registers nothing beyond its key.
const std::vector<PlatformPlugin>& platformPlugins();

// Hands each facility of `plugins` a registrar under its own key, in order.
void registerPlatformPlugins(
    PlatformRegistry& registry, const std::vector<PlatformPlugin>& plugins = platformPlugins());

} // namespace tarlex::platform
