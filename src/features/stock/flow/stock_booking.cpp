/*
 * Writes a booking with a single repository call, chosen by operation and expiry day, and reports
 * the result.
 */
#include "features/stock/flow/stock_booking.h"

#include "data/repositories/stock_repository.h"

namespace tarlex::stock {

StockBooked bookStock(StockRepository& stock, const StockBooking& booking)
{
    StockBooked booked;
    // The difference is worked out from the caller's currentMilli and returned for counts too,
    // although countStock() gets the entered quantity itself.
    booked.deltaMilli = stockDeltaMilli(booking.op, booking.quantityMilli, booking.currentMilli, booking.minus);
    // A day on any operation other than a purchase is ignored.
    if (booking.expiryDay && booking.op == StockOp::purchase) {
        booked.movementId = stock.receiveStock(booking.quantityMilli, *booking.expiryDay, booking.lotNumber,
            booking.note, booking.productId, booking.actor);
        booked.recorded = true;
        return booked;
    }
    if (booking.op == StockOp::count) {
        booked.movementId = stock.countStock(booking.quantityMilli, booking.productId, booking.actor, booking.note);
        // A count without a movement id wrote nothing, yet deltaMilli stays filled, so check
        // recorded.
        booked.recorded = booked.movementId.has_value();
        return booked;
    }
    booked.movementId = stock.adjustStock(
        booked.deltaMilli, booking.note, booking.productId, stockOpTypeKey(booking.op), booking.actor);
    booked.recorded = true;
    return booked;
}

} // namespace tarlex::stock
