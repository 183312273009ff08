#pragma once

// The sales history's search index of receipt numbers: an FTS5 trigram table over the
// orders' invoice numbers, keyed by the orders' rows and kept in step by triggers on
// `orders`. Like the "perf_" indexes it is ours alone, beside the versioned schema: created
// when missing, filled in batches of rows on a worker (resuming where a stop left it), and
// used only once it covers every order. It only names candidate orders (those whose number
// holds the searched text, letter case aside); the list's own conditions still decide which
// orders it shows, so it changes how fast a search answers, never what it answers.

#include "data/db/database.h"

#include <QString>

#include <functional>
#include <optional>

namespace tarlex {

// Brings the index to cover every order: a missing, foreign or out-of-step one (rows
// renumbered, written without its triggers) is laid out afresh, then the rows not yet covered
// are added a batch at a time, `betweenBatches` heard after each (false stops; the next call
// resumes). Reads every order: for a worker, after the first screen.
void ensureOrderSearchIndex(Database& db, const std::function<bool()>& betweenBatches = {});

// True when the table, its state row and its three triggers are there as this program makes
// them and every order is covered, so that a search may use it.
bool orderSearchIndexPresent(Database& db);

// Removes the table, its state and its triggers (a copy leaving the device holds the
// versioned schema alone). One transaction.
void dropOrderSearchIndex(Database& db);

// True for the index's table, state or one of its triggers exactly as this program creates
// them (`type`, `name` and `sql` as sqlite_schema holds them).
bool isOrderSearchObject(const QString& type, const QString& name, const QString& sql);

// The MATCH text that narrows a search for `normalized` (the list's search text, already in
// its search form) to the orders whose number holds it; none when the index cannot answer it
// (under three code points, or a lone surrogate).
std::optional<QString> orderSearchMatch(const QString& normalized);

// The statement naming the candidate rows of `orders`, with the MATCH text as its parameter.
QString orderSearchCandidatesSql();

} // namespace tarlex
