#pragma once

// The product form of the location table: "/products/new" (with the prefills of its query)
// and "/products/<id>/edit" (with "?feld=" the field to open on).

namespace tarlex::app_state {
class ScreenRegistry;
}

namespace tarlex::product_editor {

void registerProductEditScreen(app_state::ScreenRegistry& registry);

} // namespace tarlex::product_editor
