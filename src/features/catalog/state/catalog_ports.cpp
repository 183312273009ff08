/*
 * Fills the ports with closures that hold only the container's address, so the container must
 * outlive the ports and every copy made of them.
 */
#include "features/catalog/state/catalog_ports.h"

#include "core/state/provider_container.h"
#include "data/providers/catalog_repository_provider.h"
#include "data/providers/category_repository_provider.h"

namespace tarlex::catalog {

CatalogPorts catalogPorts(state::ProviderContainer& container)
{
    state::ProviderContainer* c = &container;
    CatalogPorts ports;
    ports.categories = [c] { return c->read(categoryRepositoryProvider); };
    ports.catalog = [c] { return c->read(catalogRepositoryProvider); };
    return ports;
}

} // namespace tarlex::catalog
