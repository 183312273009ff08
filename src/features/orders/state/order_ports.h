#pragma once

// What the orders family's flows need from the program: the order repository for the void
// and the store repository for the members who may approve one.

#include <memory>

namespace tarlex {
class OrderRepository;
class StoreRepository;
} // namespace tarlex

namespace tarlex::state {
class ProviderContainer;
}

namespace tarlex::orders {

struct OrderPorts {
    std::shared_ptr<OrderRepository> orders;
    std::shared_ptr<StoreRepository> stores;
};

// The ports over the program's providers as they are now.
OrderPorts orderPortsOf(state::ProviderContainer& container);

} // namespace tarlex::orders
