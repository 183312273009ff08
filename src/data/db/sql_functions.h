#pragma once

// The program's own SQL functions, registered on every connection it opens (the till's, the
// watched reads' workers, the index builder, backup checks), so that statements and the
// perf_ indexes beside the schema can use them. They are deterministic and innocuous: an index
// may hold them and a file opened with trusted_schema off still reads it.

#include <QString>

#include <optional>
#include <vector>

struct sqlite3;

namespace tarlex {

// tarlex_shown_key(name_i18n, name_search, language, …): the sort key of a product's shown
// name, as this SQL over SQLite's own functions would give it:
//     fold(LOWER(COALESCE(NULLIF(TRIM(json_extract(names, '$.' || language)), ''), …, name_search)))
// with names = name_i18n when json_valid(name_i18n), else '{}', and fold the 46 shown-name
// foldings. One function because the 46 foldings nested as REPLACE calls overflow SQLite's
// parser stack, and json_extract is not innocuous in SQLite 3.40, so an index over it would
// make every file that holds one unreadable with trusted_schema off.
//
// tarlex_sum(x): SUM(x) for the sums of stored amounts that must read whatever the rows hold
// (a customer's balance, the ledger's totals): exact as SUM whenever the sum fits 64 bits, and
// where SUM fails with "integer overflow" the end of the 64-bit range on the sum's side
// instead. Rows the program writes never get there (each amount is bounded, a file read in is
// checked against that bound); rows written before those checks, or by another program, must
// not keep a customer's list from reading. NULL for no value, a real sum as SUM's for a value
// that is no integer.
void registerSqlFunctions(sqlite3* db);

// The same key in C++ (none for NULL); `names` none is a NULL name_i18n.
std::optional<QString> shownSortKey(const std::optional<QString>& names, const std::optional<QString>& nameSearch,
    const std::vector<QString>& languages);

} // namespace tarlex
