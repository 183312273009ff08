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
void registerSqlFunctions(sqlite3* db);

// The same key in C++ (none for NULL); `names` none is a NULL name_i18n.
std::optional<QString> shownSortKey(const std::optional<QString>& names, const std::optional<QString>& nameSearch,
    const std::vector<QString>& languages);

} // namespace tarlex
