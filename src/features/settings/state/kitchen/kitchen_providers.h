#pragma once

// What the kitchen settings screen shows: the live categories and the products that print
// somewhere else than their category (the exceptions).

#include "core/state/async_provider.h"
#include "data/db/generated/catalog_tables.g.h"

#include <vector>

namespace tarlex::store_settings {

extern const state::StreamProvider<std::vector<CategoryRow>> kitchenCategoriesProvider;
extern const state::StreamProvider<std::vector<ProductRow>> kitchenExceptionsProvider;

} // namespace tarlex::store_settings
