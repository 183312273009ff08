#pragma once

// What every stock lot holds now. A lot row stores its remainder as last folded by the sync;
// every movement of its product since then is replayed over the product's lots by the
// first-expiry rules, so the lots are computed, never read as they stand.

#include "data/db/app_database.h"
#include "data/repositories/stock_models.h"

#include <optional>
#include <utility>
#include <vector>

namespace tarlex {

// The products that have live lots (of `productIds`, or all), each with its lots replayed. Reads
// only through `db` and the tables' own descriptions, so that a worker may run it on its own
// connection.
//
// `leftOut` names the movements of one record (by their reference type and id) that the replay
// passes over, as if that record had never been written.
struct MovementsOf {
    QString refType;
    QString refId;
};
LotsByProduct replayedLotsOn(Database& db, const std::optional<std::vector<QString>>& productIds,
    const std::optional<MovementsOf>& leftOut = std::nullopt);

// The lots that the movements of `record` took the product's stock from: what each lot would
// hold more, in thousandths, had the record never been written, in first-expiry order. A sale
// names no lot (the lots give by the first-expiry rules), so its void finds here the lots to give
// the stock back to. Empty for a product without lots.
std::vector<std::pair<QString, int64_t>> lotsTakenBy(Database& db, const QString& productId, const MovementsOf& record);

} // namespace tarlex
