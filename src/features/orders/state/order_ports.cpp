/*
 * Takes both repositories from the container in one go and returns shared pointers, so an
 * OrderPorts made earlier does not follow a later provider change.
 */
#include "features/orders/state/order_ports.h"

#include "core/state/provider_container.h"
#include "data/providers/order_repository_provider.h"
#include "data/providers/store_repository_provider.h"

namespace tarlex::orders {

OrderPorts orderPortsOf(state::ProviderContainer& container)
{
    OrderPorts ports;
    ports.orders = container.read(orderRepositoryProvider);
    ports.stores = container.read(storeRepositoryProvider);
    return ports;
}

} // namespace tarlex::orders
