#pragma once

// What the product list's flows need from the program: the catalog its codes are looked up
// in, read when the function runs.

#include <functional>
#include <memory>

namespace tarlex {
class CatalogRepository;
}

namespace tarlex::state {
class ProviderContainer;
}

namespace tarlex::product_list {

struct ProductListPorts {
    std::function<std::shared_ptr<CatalogRepository>()> catalog;
};

ProductListPorts productListPorts(state::ProviderContainer& container);

} // namespace tarlex::product_list
