/*
 * Binds the product list's ports to the state container.
 */
#include "features/products/list/state/product_list_ports.h"

#include "core/state/provider_container.h"
#include "data/providers/catalog_repository_provider.h"

namespace tarlex::product_list {

ProductListPorts productListPorts(state::ProviderContainer& container)
{
    state::ProviderContainer* c = &container;
    ProductListPorts ports;
    // Reads the provider on each call rather than keeping one repository. The container is held by
    // plain pointer, so it must outlive the ports.
    ports.catalog = [c] { return c->read(catalogRepositoryProvider); };
    return ports;
}

} // namespace tarlex::product_list
