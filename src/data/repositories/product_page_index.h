#pragma once

// The product page's own indexes, beside the versioned schema like the other "perf_" ones:
// one expression index per fallback list of the shown name on exactly the page's sort key and
// the id, so that an unnarrowed page is read in order and stops after its 50 rows, and one on
// the movements' product and amount, so that the low-stock count sums each product's movements
// from the index alone. They only change how fast a page comes, never which rows it holds.

#include "data/db/database.h"

#include <QString>

#include <vector>

namespace tarlex {

// The languages whose fallback lists have an index of their own; any other code shares the
// list of the unknown codes, whose index is named after "other".
const std::vector<QString>& productPageIndexLanguages();

// "perf_products_shown_<list>" and its CREATE INDEX IF NOT EXISTS statement.
QString productPageIndexName(const QString& languageCode);
QString productPageIndexSql(const QString& languageCode);

// Whether every one of them is there (read from the schema).
bool productPageIndexesPresent(Database& db);
// Creates those missing, one transaction each, so that a till's write waits for one index at
// most. Reads every product: for a worker, after the first screen.
void ensureProductPageIndexes(Database& db);
void dropProductPageIndexes(Database& db);

} // namespace tarlex
