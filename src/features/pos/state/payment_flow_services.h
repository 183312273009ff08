#pragma once

// What a payment reaches beyond its own state: the booking, the till's cart it pays, the sync
// service, the receipt printers and the timers of the booking's tries. The till's ports carry
// one set; a test changes single services of it.

#include "features/pos/state/payment_booking.h"
#include "features/pos/state/pos_cart.h"

#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace tarlex {
class AppClock;
class PrintService;
class SaleReceiptPrinter;
} // namespace tarlex

namespace tarlex::app_state {
class TimerFactory;
}

namespace tarlex::pos {

using PaymentCustomerPick
    = std::function<void(const QString& currency, std::function<void(std::optional<PosCustomerRef>)> done)>;

struct PaymentFlowServices {
    std::shared_ptr<AppClock> clock;
    // Read at each use, so that a booking seam that cannot be reached fails that step only.
    std::function<PaymentBooking()> booking;
    // The till's own cart: read again with a changed table bill, given the customer chosen
    // while paying; once the sale is booked, the paid cart's lines leave it and what was added
    // since (after a lock, say) stays as the next sale. None paid (a table's bill): emptied.
    std::function<PosCartPtr()> tillCart;
    std::function<void(const PosCustomerRef&)> setTillCustomer;
    std::function<void(const PosCartPtr& paid)> takePaidFromTillCart;
    // Whether a sale of the till's cart is still being booked (confirmed before a lock, say, its
    // sheet gone): a payment opened meanwhile would pay its lines again.
    std::function<bool()> tillCartBooking;
    // Asks the sync service to send the sale now.
    std::function<void()> nudgeSync;
    // Each read when its print starts, so that one that cannot be reached fails that print.
    std::function<std::shared_ptr<SaleReceiptPrinter>()> receiptPrinter;
    std::function<std::shared_ptr<PrintService>()> printService;
    // Asks for a customer in the currency and answers the chosen one, or none. Without it,
    // choosing a customer does nothing.
    PaymentCustomerPick pickCustomer;
    // The timers of the booking's tries at a write lock that another connection holds; without
    // them the booking waits for the lock in place.
    std::shared_ptr<app_state::TimerFactory> timers;
};

} // namespace tarlex::pos
