#pragma once

// The pieces of the backup's sections that the writer in memory and the writer into the archive
// share, so that both make the same text.

#include "data/backup/tarlex_format.h"

#include <QString>

#include <cstdint>

namespace tarlex {
class AppDatabase;
class ResultRow;
struct StoreRow;
} // namespace tarlex

namespace tarlex::backup::writer_parts {

// The server sequence of the row's last pulled version, as text, after the record's own keys.
void addSyncSeq(Json& record, int64_t syncSeq);
// A column of an aggregate's row: an integer (a real cut to one), 0 for anything else.
int64_t integerAt(const ResultRow& row, int column);
QString textAt(const ResultRow& row, int column);
// The store section: small, whatever the shop's size (currencies, rates, terminals, members).
Json storeSection(AppDatabase& app, const StoreRow& store);

} // namespace tarlex::backup::writer_parts
