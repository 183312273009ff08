#pragma once

// The derived search index of the products: an FTS5 trigram table over their normalised
// search text, kept in step by triggers on `products`. Its rows are keyed by their place in
// list order (search text, then id), with gaps between the keys for rows written later, so
// that the rows holding some trigrams come out of it in list order and a page stops reading
// once it is full. A list table beside it holds each row's key, its products row and the text
// indexed for it, and copies of the product's columns that a product page counts and sorts its
// matches by (names, id, category, active, own tax, deletion), so that a search reads its
// matches in list order without the products' rows. It is ours alone, like the "perf_" indexes: created beside the
// versioned schema when missing, never part of a schema version, and rebuilt from the products whenever it is found
// missing, of another layout or out of step.
//
// One row of its own ("product_search_state") says how far the index covers the products, by
// the last row in list order that a build reached: the triggers keep the covered rows in step,
// and a build fills in the rest in list order in short transactions, so that a build can run
// beside the till and resume after the program was closed halfway. Only an index that covers
// every row is used by a search.
//
// It only narrows a search to candidate rows; the LIKE conditions of the search still decide
// which rows are listed, so the index never changes an answer, only how fast it comes.

#include "data/db/app_database.h"

#include <QString>

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

namespace tarlex {

inline constexpr const char* kProductSearchTable = "product_search";
inline constexpr const char* kProductSearchStateTable = "product_search_state";

// How far a build has come: the products covered and all products, as counted when the
// build (or its resumption) began, so `done` may pass `total` when products are added.
struct ProductSearchBuildProgress {
    int64_t done = 0;
    int64_t total = 0;
    bool operator==(const ProductSearchBuildProgress&) const = default;
};

// Brings the index to cover every product now, on this connection: a missing, foreign or
// unfinished index is built in one transaction, and one in place is checked against the
// products' rows (a copied or restored file, rows written while its triggers were gone) and
// rebuilt when it does not cover exactly them. Reads every product: for a worker or a tool,
// not for the start of the program.
void ensureProductSearchIndex(AppDatabase& database);

// The same in short transactions, for a worker with a connection of its own beside the
// application's: prepares the table, its state row and triggers (starting afresh when they
// are missing or not ours), then covers the remaining products a batch at a time, each batch
// as large as fits the writer's aim (BatchPace), and merges the trigram table's segments in
// paced steps of their own between the batches and after the last. `keepGoing` hears the
// progress after each batch and each merge step; returning false stops the build, which a
// later call resumes where it stopped. Returns true when the index covers every product and
// is merged down.
// Trusts an index whose state row says it is complete, as its triggers keep it in step, unless
// rows were left unplaced: then it starts afresh, which spreads the keys out again.
bool buildProductSearchIndex(
    Database& db, const std::function<bool(const ProductSearchBuildProgress&)>& keepGoing = {});

// True when the tables, the state row and all of the triggers are there, the state row says
// that every product is covered and few rows were left unplaced (written where no key was
// free between their neighbours), so that a query may use it. Reads the schema, the state row
// and the unplaced rows up to that few.
bool productSearchIndexPresent(Database& db);
// True when it is present, no row is unplaced and no merge of the build is left: a build
// finds nothing to do.
bool productSearchIndexSettled(Database& db);
// Removes the tables (with those FTS5 keeps beside its own), its state row and its triggers:
// a copy that leaves the device holds the versioned schema alone, and the device that opens
// it again builds its own index. One transaction.
void dropProductSearchIndex(Database& db);
// True for the index's tables or one of its triggers exactly as this program creates them, or
// as any earlier release created them (`type`, `name` and `sql` as sqlite_schema holds them):
// backups made before the index was left out of them, and safety copies of earlier files, hold
// these, and nothing else of their kind is ours.
bool isProductSearchObject(const QString& type, const QString& name, const QString& sql);

// The MATCH expression that narrows a search of these tokens (the search tokens of a query,
// already normalised) to candidate rows: for every token that the trigram index can answer
// (three code points or more; no surrogates, whose byte form SQLite may not keep) its first
// and last trigram, all of them required. Every row holding all those tokens is a candidate;
// so are some others, which the LIKE conditions then drop. None when no token qualifies.
std::optional<QString> productSearchMatch(const std::vector<QString>& tokens);

} // namespace tarlex
