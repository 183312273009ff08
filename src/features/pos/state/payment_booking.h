#pragma once

// What the payment reaches beyond its own state: booking a sale or a table bill,
// reading a table bill again, a customer's balance and the customer picker. Each is a
// provider, so that the till wires its own pieces and tests replace one without the others.

#include "core/state/provider.h"
#include "data/repositories/order_models.h"
#include "data/repositories/table_models.h"
#include "features/pos/state/pos_cart.h"

#include <QString>

#include <cstdint>
#include <functional>
#include <map>
#include <optional>

class QWidget;

namespace tarlex::pos {

// One try of a booking at the file's write lock: runs the booking it is given and answers true
// when the lock is free; while another connection holds it, nothing is written and the answer
// is false at once, to be tried again a moment later. The tries of one booking wait as one: past
// the lock's longest wait a try fails with the lock's error, as a booking that waits in place.
using BookingTry = std::function<bool(const std::function<void()>& booking)>;

struct PaymentBooking;

// A booking's work off the interface thread, over the booking of the writer's own connection;
// it must touch nothing of the interface thread's. True when it booked the sale (or found it
// booked already).
using AsideBooking = std::function<bool(const PaymentBooking& side)>;

struct PaymentBooking {
    // Each books in one transaction with the removal of the till's saved cart it pays.
    std::function<SaleResult(const SaleDraft&)> createSale;
    std::function<SettleResult(const TableSettlementDraft&)> settle;
    std::function<std::optional<TableBill>(const QString& tableId)> bill;
    // The order stored under an id, as a sale result (not replayed); none when there is none.
    std::function<std::optional<SaleResult>(const QString& orderId)> bookedSale;
    std::function<std::map<QString, int64_t>(const QString& customerId)> balanceOf;
    // The tries of one booking, its wait counted from now; without it a booking waits for the
    // lock in place.
    std::function<BookingTry()> lockTries;
    // Runs `book` on a writer of its own with the booking of that writer's connection (its sync
    // at the commit and its waits for the lock off the interface thread), and `done` here once
    // it ended, after the tables it wrote were announced to this thread's readers. The till's
    // saved cart is not written meanwhile (nor while `done` runs: what it leaves on the till is
    // written after it), nor, once the sale is booked, ever again. `done` runs
    // also when the payment is gone, and at the program's end the writer waits for the booking.
    // None where no second connection sees the file (an in-memory one): a booking runs in place.
    std::function<void(AsideBooking book, std::function<void(bool booked)> done)> aside;
};

// Over the order, table bill and customer repositories of the container.
PaymentBooking repositoryBooking(state::Ref& ref);
extern const state::Provider<PaymentBooking> paymentBookingProvider;

// Opens the till's customer picker for the currency and answers the chosen customer, or
// none when it was dismissed. Without one (none set), the payment sheet opens the till's own picker.
using PaymentCustomerPicker = std::function<void(
    QWidget* context, const QString& currency, std::function<void(std::optional<PosCustomerRef>)> done)>;
extern const state::Provider<PaymentCustomerPicker> paymentCustomerPickerProvider;

} // namespace tarlex::pos
