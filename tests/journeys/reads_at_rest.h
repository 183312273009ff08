#pragma once

// A journey's wait for the program's own reads to be over before it watches a connection:
// the reads a page or a sale starts come in turns after it, some from a worker's results.

#include "statements_seen.h"
#include "support/at_rest.h"

#include <sqlite3.h>

#include <utility>

namespace tarlex::journey {

// The window at rest and `db` quiet: no statement run on it, no widget moved and the keys
// where they were, over a few frames; false when that did not come within `ms`.
inline bool readsAtRest(sqlite3* db, int ms = 15000)
{
    const StatementsSeen seen(db);
    return test::atRest([&] { return std::pair(seen.statements().size(), test::scene()); }, ms);
}

} // namespace tarlex::journey
