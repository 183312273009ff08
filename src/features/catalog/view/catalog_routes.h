#pragma once

// The catalog's own screens of the location table: "/categories" and a product's overview
// "/products/<id>". The other pages under "/products" belong to the families that build them
// (the product form, the stock history, the offers, the quick list) and are registered there.

namespace tarlex::app_state {
class ScreenRegistry;
}

namespace tarlex::catalog {

void registerCatalogScreens(app_state::ScreenRegistry& registry);

} // namespace tarlex::catalog
