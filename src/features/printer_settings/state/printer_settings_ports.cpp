/*
 * Reads the three services from the container in the order the members of PrinterSettingsPorts are
 * declared, because the struct is filled by position.
 */
#include "features/printer_settings/state/printer_settings_ports.h"

#include "core/state/provider_container.h"
#include "data/providers/kv_repository_provider.h"
#include "services/print_service/print_service_providers.h"

namespace tarlex::printer_settings {

PrinterSettingsPorts printerSettingsPorts(state::ProviderContainer& container)
{
    return { container.read(kvRepositoryProvider), container.read(printServiceProvider),
        container.read(stationTicketPrinterProvider) };
}

} // namespace tarlex::printer_settings
