#pragma once

// A product's lots as every stock screen reads them: the live lots with their present
// quantities, replayed from the movements by the first-expiry rules (stock_lots.h), and the
// stored rows they came from. Plain values only.

#include "core/stock/fefo.h"
#include "data/db/generated/stock_tables.g.h"

#include <map>
#include <memory>
#include <optional>
#include <vector>

namespace tarlex {

// One product's live lots with their present quantities. Quantities of the accessors are base
// units; days are the store's day keys (YYYY-MM-DD).
struct ProductLots {
    QString productId;
    int64_t stockMilli = 0; // stored stock plus every movement
    std::vector<Lot> lots; // by lot id, the order of creation
    std::map<QString, StockLotRow> lotRows; // the stored rows, by lot id

    // Whether any lot holds stock.
    bool hasDated() const;
    // The lots that hold stock, in lot order.
    std::vector<Lot> withStock() const;
    // The stock no lot covers.
    double undated() const;
    // What the lots expired before `day` hold.
    double expired(const QString& day) const;
    // The stock less what has expired on `day`.
    double sellable(const QString& day) const;
    // Days from `day` to the earliest expiry among the lots with stock that have not expired.
    std::optional<int64_t> daysToEarliestValid(const QString& day) const;

    friend bool operator==(const ProductLots&, const ProductLots&) = default;
};

using LotsByProduct = std::map<QString, ProductLots>;
// Every product's lots as one shared value that nobody changes: a large catalogue's lots reach
// every screen that reads them without a copy, and a read that found them as they were hands
// out the same value again. The last holder lets go of it on a worker, since freeing a large
// catalogue's lots takes longer than a frame.
using SharedLotsByProduct = std::shared_ptr<const LotsByProduct>;

} // namespace tarlex
