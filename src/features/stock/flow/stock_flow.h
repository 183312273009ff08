#pragma once

// Every stock write the stock screens make, each one transaction of the stock repository
// signed by the member: one manual booking written as exactly one movement (a count as the
// difference to the present stock, or nothing when it already matches; a receipt with a day
// into its lot; anything else as a movement of the operation's type), dating undated stock,
// and changing, deleting or writing off one lot. The sheets check what was typed and ask their
// questions; the flow decides what is written.

#include "core/stock/fefo.h"
#include "core/stock/stock_op.h"
#include "data/repositories/stock_models.h"
#include "features/stock/state/stock_ports.h"

#include <QString>

#include <cstdint>
#include <optional>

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
};

struct StockBooked {
    int64_t deltaMilli = 0;
    // False only for a count that matched the tracked stock.
    bool recorded = false;
    std::optional<QString> movementId {};
    friend bool operator==(const StockBooked&, const StockBooked&) = default;
};

class StockFlow final {
public:
    explicit StockFlow(StockPorts ports);

    // The product's live lots; none without one. Throws what the repository throws.
    std::optional<ProductLots> lotsOf(const QString& productId) const;
    bool lotsModule() const;
    QString storeToday() const;
    // The lot number kept for the typed text: none when the text is blank or the store keeps
    // no lot numbers.
    std::optional<QString> lotNumberOf(const QString& typed) const;

    // Each write throws what the repository throws; nothing is then written.
    StockBooked book(const StockBooking& booking) const;
    // Moves `quantityMilli` of the product's undated stock into the lot of that day (and the
    // typed number where the store keeps them).
    void assignLot(const QString& productId, int64_t quantityMilli, const QString& day, const QString& lotNumber) const;
    // Books up to `quantityMilli` of the lot as thrown away because it expired.
    void writeOffLot(const QString& lotId, int64_t quantityMilli) const;
    // The lot's quantity stays, without a date.
    void deleteLot(const QString& lotId) const;
    // A new day and, where the store keeps them, the typed number; otherwise the lot keeps its
    // number.
    void updateLot(const Lot& lot, const QString& day, const QString& lotNumber) const;

private:
    // The repository open now; throws when there is none.
    std::shared_ptr<StockRepository> stock() const;
    std::optional<QString> actor() const;

    StockPorts m_ports;
};

} // namespace tarlex::stock
