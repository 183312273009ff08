#pragma once

// How a product search reaches its page. The trigram index narrows a search to the rows that
// hold the rarest trigram of each of its longer words; when those rows are few they are read by
// row id and sorted alone. When they are many, reading each of them costs more than walking
// the list in its own order and stopping once the page is full. Either way the search's LIKE
// conditions decide which rows are listed, so the plan changes how fast the page comes, never
// which rows it holds.

#include "data/db/database.h"

#include <QString>

#include <cstdint>
#include <optional>
#include <vector>

namespace tarlex {

// The candidates of a search: the row ids (ascending) of the rows that may match, as a JSON
// array for json_each.
struct ProductSearchCandidates {
    QString rowIdsJson;
    int64_t count = 0;
};

// The candidates of a search of these tokens (already normalised), or none when the search
// walks the list in order instead: no index, no word the index can answer, or more
// candidates than the walk would read to fill the rows up to `pageEnd` (offset plus limit;
// none for a whole list, which takes the candidates whenever it can).
std::optional<ProductSearchCandidates> productSearchCandidates(
    Database& db, const std::vector<QString>& tokens, std::optional<int64_t> pageEnd);

// The trigrams, quoted for MATCH, from which the search of these tokens picks one per token:
// for every distinct token the index can answer (three code points or more, no surrogates,
// whose byte form SQLite may not keep) its trigrams in order, at most six spread over it with
// the first and the last among them. A row holding the token holds each of them. Tokens the
// index cannot answer are left to the LIKE conditions.
std::vector<std::vector<QString>> productSearchTokenTrigrams(const std::vector<QString>& tokens);

// The most candidates a page ending at `pageEnd` reads before walking in order is the cheaper
// plan, in a catalogue of about `products` rows.
int64_t productSearchCandidateLimit(int64_t pageEnd, int64_t products);

} // namespace tarlex
