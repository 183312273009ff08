#pragma once

// How a product search reaches its page. The trigram index narrows a search to the rows that
// hold the trigrams of its longer words, and it keys them by their place in list order; when
// those rows are few they are read by row id and sorted alone. When they are many they are
// read in the index's order, which is the list's, until the page is full. Without the index,
// or without a word it can answer, the list is walked in its own order. In every case the
// search's LIKE conditions decide which rows are listed, so the plan changes how fast the page
// comes, never which rows it holds.

#include "data/db/database.h"

#include <QString>

#include <cstdint>
#include <optional>
#include <vector>

namespace tarlex {

// The candidates of a search: the row ids of the rows that may match, in list order as the
// index keeps it, as a JSON array for json_each.
struct ProductSearchCandidates {
    QString rowIdsJson;
    int64_t count = 0;
};

// The way a search of these tokens (already normalised) reaches the rows up to `pageEnd`
// (offset plus limit; none for a whole list, which takes the candidates whenever it can):
// the candidates when one of the words' trigrams is held by no more rows than the limit
// below; otherwise the MATCH expression whose rows, in the index's order, are the candidates
// in list order; neither without the index or without a word it can answer, when the list is
// walked.
struct ProductSearchPlan {
    std::optional<ProductSearchCandidates> candidates;
    std::optional<QString> orderedMatch;
};
ProductSearchPlan productSearchPlan(Database& db, const std::vector<QString>& tokens, std::optional<int64_t> pageEnd);

// The candidates alone of that plan: none when the search reads in list order or walks.
std::optional<ProductSearchCandidates> productSearchCandidates(
    Database& db, const std::vector<QString>& tokens, std::optional<int64_t> pageEnd);

// The trigrams, quoted for MATCH, that the search of these tokens asks the index for:
// for every distinct token the index can answer (three code points or more, no surrogates,
// whose byte form SQLite may not keep) its trigrams in order, at most six spread over it with
// the first and the last among them. A row holding the token holds each of them. Tokens the
// index cannot answer are left to the LIKE conditions.
std::vector<std::vector<QString>> productSearchTokenTrigrams(const std::vector<QString>& tokens);

// The most candidates a page ending at `pageEnd` reads whole before reading in list order is
// the cheaper plan, in a catalogue of about `products` rows.
int64_t productSearchCandidateLimit(int64_t pageEnd, int64_t products);

} // namespace tarlex
