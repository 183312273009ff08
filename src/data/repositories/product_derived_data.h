#pragma once

// The derived data that triggers keep in step with every product, price and stock movement
// written: the search index, the product page's sort-key and counts tables, the movement sums
// and the low set, and the count of products per currency. A write of many new products is
// cheaper without it, the data built afresh after it from sorted reads, than kept by the
// triggers a row at a time at random places of large tables (100,000 products into a shop of a
// few dozen: about 27 s of triggers beside 4 s of building).

#include "data/db/database.h"

#include <functional>

namespace tarlex {

// Removes all of it, each part in a transaction of its own. Until it is built again the
// program's reads go to the products themselves, with the same answers.
void dropProductDerivedData(Database& db);

// Builds what of it is missing or unfinished, in short transactions, `between` heard after
// each (false stops; a later call goes on where this one stopped). True once all of it is
// complete.
bool buildProductDerivedData(Database& db, const std::function<bool()>& between = {});

} // namespace tarlex
