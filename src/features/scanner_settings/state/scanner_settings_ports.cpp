/*
 * Binds the two ports to the container's providers. The lambdas hold a plain pointer to the
 * container, so it must outlive every copy of the ports; the catalog port hands out a raw pointer
 * that its caller does not own.
 */
#include "features/scanner_settings/state/scanner_settings_ports.h"

#include "core/state/provider_container.h"
#include "data/providers/catalog_repository_provider.h"
#include "data/providers/kv_repository_provider.h"

namespace tarlex::scanner_settings {

ScannerSettingsPorts scannerSettingsPorts(state::ProviderContainer& container)
{
    state::ProviderContainer* c = &container;
    ScannerSettingsPorts ports;
    ports.catalog = [c]() -> CatalogRepository* { return c->read(catalogRepositoryProvider).get(); };
    ports.saveSettings = [c](const scanner::ScannerSettings& settings) {
        scanner::saveScannerSettings(*c->read(kvRepositoryProvider), settings);
    };
    return ports;
}

} // namespace tarlex::scanner_settings
