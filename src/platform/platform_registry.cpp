/*
 * Keeps one owned implementation per facility in a map, with a vector of first publications beside
 * it, and fills both by running registration functions in list order.
 */
#include "platform/platform_registry.h"

namespace tarlex::platform {

void PlatformRegistry::publishAt(Facility facility, std::unique_ptr<FacilityInterface> implementation)
{
    // Publishing again destroys the old implementation, so pointers from find() dangle, but the
    // facility keeps its place in m_published.
    if (m_slots.find(facility) == m_slots.end()) {
        m_published.push_back(facility);
    }
    m_slots[facility] = std::move(implementation);
}

FacilityInterface* PlatformRegistry::at(Facility facility) const
{
    const auto it = m_slots.find(facility);
    return it == m_slots.end() ? nullptr : it->second.get();
}

const std::vector<PlatformPlugin>& platformPlugins()
{
    static const std::vector<PlatformPlugin> plugins;
    return plugins;
}

void registerPlatformPlugins(PlatformRegistry& registry, const std::vector<PlatformPlugin>& plugins)
{
    for (const PlatformPlugin& plugin : plugins) {
        // Calling an empty std::function would throw std::bad_function_call.
        if (plugin) {
            plugin(registry);
        }
    }
}

} // namespace tarlex::platform
