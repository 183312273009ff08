#pragma once

// How pulled catalog records are written over the local tables, inside the page's
// transaction (each step joins it).

#include "data/db/app_database.h"
#include "data/sync/catalog_records.h"

namespace tarlex {

bool applyPulledCategory(AppDatabase& app, const CategoriesCompanion& record);
bool applyPulledBrand(AppDatabase& app, const BrandsCompanion& record);
bool applyPulledStoreUnit(AppDatabase& app, const StoreUnitsCompanion& record);

// The server is the authority for stock: its stock quantity, and its lot quantities when the
// record lists lots, replace the local ones even when a newer local edit of the product wins;
// lots still waiting to be pushed keep their own columns, and the local movements the server
// has already counted go. While a full-pull marker says the local pack, middle level or unit
// columns mean nothing, a winning local edit takes those from the server too.
void applyPulledProduct(AppDatabase& app, const PulledProduct& pulled);

} // namespace tarlex
