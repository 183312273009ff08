/*
 * Gathers what the shift flows need from the provider container, partly as objects read once and
 * partly as functions that read at each call.
 */
#include "features/shifts/state/shift_ports.h"

#include "core/state/provider_container.h"
#include "data/providers/currency_repository_provider.h"
#include "data/providers/kv_repository_provider.h"
#include "data/providers/shift_repository_provider.h"
#include "data/providers/store_repository_provider.h"
#include "data/repositories/device_identity.h"
#include "data/repositories/kv_repository.h"
#include "services/print_service/print_service_providers.h"

namespace tarlex::shifts {

ShiftPorts shiftPortsOf(state::ProviderContainer& container)
{
    // Both functions below keep this pointer, so the container must outlive the ports and their
    // copies. The repositories and the printer stay those read here, even if a provider is rebuilt
    // later.
    state::ProviderContainer* c = &container;
    ShiftPorts ports;
    ports.shifts = container.read(shiftRepositoryProvider);
    ports.stores = container.read(storeRepositoryProvider);
    ports.currencies = container.read(currencyRepositoryProvider);
    ports.session = [c] { return c->read(app_state::sessionProvider); };
    ports.terminalId = [c] { return c->read(kvRepositoryProvider)->identity().terminalId().get(); };
    ports.printer = container.read(printServiceProvider);
    return ports;
}

} // namespace tarlex::shifts
