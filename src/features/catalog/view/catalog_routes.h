#pragma once

// The catalog screens of the location table that exist so far: "/categories" and a product's
// overview "/products/<id>". The other product pages keep showing the not-found page until
// their screens are registered here.

namespace tarlex::app_state {
class ScreenRegistry;
}

namespace tarlex::catalog {

void registerCatalogScreens(app_state::ScreenRegistry& registry);

} // namespace tarlex::catalog
