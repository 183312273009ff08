#pragma once

// The products' search index brought to cover every product after the first screen, on a
// worker with a connection of its own, in short transactions beside the till's writes. Until
// it is complete the search asks the products table itself, with the same answers. The product
// page's sort-key tables are made by the same worker once the search index is complete.

#include "core/state/async_provider.h"
#include "data/repositories/product_search_index.h"

#include <functional>

namespace tarlex {

struct ProductSearchIndexBuild {
    enum class Phase {
        // Waits for the check of the file (a damaged file is not written to).
        waiting,
        building,
        complete,
        // Not built this time (a damaged file, a failed write): the next start tries again.
        stopped,
    };
    Phase phase = Phase::waiting;
    ProductSearchBuildProgress progress;

    bool operator==(const ProductSearchIndexBuild&) const = default;
};

// Complete at once when the state row says so; otherwise, once the file is found sound, the
// build's progress while it runs, then complete. Disposing it (the program closing) stops the
// build after its current batch; the next start resumes it.
extern const state::StreamProvider<ProductSearchIndexBuild> productSearchIndexBuildProvider;

// Every piece of derived data brought in step on `db`, in the order the worker builds it: the
// repositories' indexes, the search index, then the product page's indexes and movement sums,
// the receipt-number index, the sales summary and the currency counter. `rest` is heard after
// each short transaction (false stops the build; the next call resumes it), and in steps while
// the build waits for the file to be quiet after another writer stopped one of its
// transactions (on a connection that yields to other writers, as buildGivingWay does);
// `progress` with the search index's progress after each of its batches. True when every part is complete.
bool buildDerivedData(Database& db, const std::function<bool()>& rest = {},
    const std::function<void(const ProductSearchBuildProgress&)>& progress = {});

// The connection of the build on a worker, opened on its file: the program's pragmas, commits
// synced as derived data needs, large sorts on helper threads, and transactions that give way
// to the program's other writers.
void prepareBuilderConnection(Database& db);

// Runs `build`, which calls the `between` it is given after each short transaction (false
// stops it), on a connection that gives way to other writers: a transaction stopped by one is
// tried again from the start of `build` once the file has been quiet for as long as it had run
// (or a bounded wait), and after two stops in a row the next is held (a writer waits for
// it a bounded time), so that a step no writer lets finish still ends. `rest` as for
// buildDerivedData. What `build` returns; false too when `rest` stops a wait.
bool buildGivingWay(
    Database& db, const std::function<bool(const std::function<bool()>&)>& build, const std::function<bool()>& rest);

} // namespace tarlex
