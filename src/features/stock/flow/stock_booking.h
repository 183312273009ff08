#pragma once

// One manual stock booking written as exactly one movement through the stock repository:
// a count as the difference to the present stock (or nothing when it already matches), a
// receipt with a day into its lot, anything else as a movement of the operation's type.

#include "core/stock/stock_op.h"

#include <QString>

#include <cstdint>
#include <optional>

namespace tarlex {
class StockRepository;
}

namespace tarlex::stock {

struct StockBooking {
    StockOp op = StockOp::purchase;
    int64_t quantityMilli = 0; // what was entered, in base units
    int64_t currentMilli = 0;
    bool minus = false;
    QString productId {};
    // Only a purchase has one; the lot number counts only with it.
    std::optional<QString> expiryDay {};
    std::optional<QString> lotNumber {};
    std::optional<QString> note {};
    std::optional<QString> actor {};
};

struct StockBooked {
    int64_t deltaMilli = 0;
    // False only for a count that matched the tracked stock.
    bool recorded = false;
    std::optional<QString> movementId {};
    friend bool operator==(const StockBooked&, const StockBooked&) = default;
};

// Throws what the repository throws; nothing is then written.
StockBooked bookStock(StockRepository& stock, const StockBooking& booking);

} // namespace tarlex::stock
