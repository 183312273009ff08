#pragma once

// The derived search index of the products: an FTS5 trigram table over their normalised
// search text, kept in step by triggers on `products`. It is ours alone, like the "perf_"
// indexes: created beside the versioned schema when missing, never part of a schema
// version, and rebuilt from the products whenever it is found missing or out of step.
//
// It only narrows a search to candidate rows; the LIKE conditions of the search still decide
// which rows are listed, so the index never changes an answer, only how fast it comes.

#include "data/db/app_database.h"

#include <QString>

#include <optional>
#include <vector>

namespace tarlex {

inline constexpr const char* kProductSearchTable = "product_search";

// Creates the table and its triggers when missing and rebuilds the index when it does not
// cover exactly the products' rows (a file from a build without it, a copied or restored
// file, rows written while its triggers were gone). One transaction.
void ensureProductSearchIndex(AppDatabase& database);
// True when the table and all of its triggers are there, so that a query may use it.
bool productSearchIndexPresent(Database& db);
// Removes the table (with the tables FTS5 keeps beside it) and its triggers: a copy that
// leaves the device holds the versioned schema alone, and the device that opens it again
// builds its own index. One transaction.
void dropProductSearchIndex(Database& db);
// True for the index's table or one of its triggers exactly as this program creates them
// (`type`, `name` and `sql` as sqlite_schema holds them): backups made before the index was
// left out of them hold these, and nothing else of their kind is ours.
bool isProductSearchObject(const QString& type, const QString& name, const QString& sql);

// The MATCH expression that narrows a search of these tokens (the search tokens of a query,
// already normalised) to candidate rows: for every token that the trigram index can answer
// (three code points or more; no surrogates, whose byte form SQLite may not keep) its first
// and last trigram, all of them required. Every row holding all those tokens is a candidate;
// so are some others, which the LIKE conditions then drop. None when no token qualifies.
std::optional<QString> productSearchMatch(const std::vector<QString>& tokens);

} // namespace tarlex
