#pragma once

// What the catalog family's flows need from the program: the categories and brands, and the
// catalog's products. Each function reads its provider when it runs, so that the member
// signed in then is the one who writes; tests fill the ports by hand or from a container.

#include <functional>
#include <memory>

namespace tarlex {
class CatalogRepository;
class CategoryRepository;
}

namespace tarlex::state {
class ProviderContainer;
}

namespace tarlex::catalog {

struct CatalogPorts {
    std::function<std::shared_ptr<CategoryRepository>()> categories;
    std::function<std::shared_ptr<CatalogRepository>()> catalog;
};

CatalogPorts catalogPorts(state::ProviderContainer& container);

} // namespace tarlex::catalog
