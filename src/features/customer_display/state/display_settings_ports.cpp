/*
 * Binds the settings flow's save function to a provider container, which must outlive the returned
 * ports; the key-value repository is looked up anew at each save.
 */
#include "features/customer_display/state/display_settings_ports.h"

#include "core/state/provider_container.h"
#include "data/providers/kv_repository_provider.h"

namespace tarlex::customer_display {

DisplaySettingsPorts displaySettingsPorts(state::ProviderContainer& container)
{
    state::ProviderContainer* c = &container;
    DisplaySettingsPorts ports;
    ports.saveSettings = [c](const platform::CustomerDisplaySettings& settings) {
        platform::saveCustomerDisplaySettings(*c->read(kvRepositoryProvider), settings);
    };
    return ports;
}

} // namespace tarlex::customer_display
