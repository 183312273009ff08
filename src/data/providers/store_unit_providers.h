#pragma once

// The store's units of every store, by creation time and id, and the same as the unit rules
// take them.

#include "core/catalog/units.h"
#include "core/state/async_provider.h"
#include "data/db/store_unit_store.h"

#include <vector>

namespace tarlex {

extern const state::StreamProvider<std::vector<StoreUnitRow>> storeUnitsProvider;
std::vector<StoreUnitRef> storeUnitRefsOf(const std::vector<StoreUnitRow>& rows);

} // namespace tarlex
