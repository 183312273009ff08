#include "features/pos/state/payment_booking.h"

#include "data/db/app_database.h"
#include "data/providers/customer_repository_provider.h"
#include "data/providers/data_providers.h"
#include "data/providers/order_repository_provider.h"
#include "data/providers/table_bill_repository_provider.h"
#include "data/repositories/customer_repository.h"
#include "data/repositories/order_repository.h"
#include "data/repositories/table_bill_repository.h"

#include <chrono>
#include <memory>

namespace tarlex::pos {

PaymentBooking repositoryBooking(state::Ref& ref)
{
    const std::shared_ptr<OrderRepository> orders = ref.watch(orderRepositoryProvider);
    const std::shared_ptr<TableBillRepository> tables = ref.watch(tableBillRepositoryProvider);
    const std::shared_ptr<CustomerRepository> customers = ref.watch(customerRepositoryProvider);
    PaymentBooking booking;
    booking.createSale = [orders](const SaleDraft& draft) { return orders->createSale(draft); };
    booking.settle = [tables](const TableSettlementDraft& draft) { return tables->settle(draft); };
    booking.bill = [tables](const QString& tableId) { return tables->bill(tableId); };
    booking.bookedSale = [orders](const QString& orderId) -> std::optional<SaleResult> {
        const std::optional<OrderDetail> detail = orders->orderDetail(orderId);
        if (!detail) {
            return std::nullopt;
        }
        return SaleResult { detail->order.id, detail->order.invoiceNumber, false };
    };
    booking.balanceOf = [customers](const QString& customerId) { return customers->balanceOf(customerId); };
    // The screens' connection, which the repositories above write on.
    const std::shared_ptr<AppDatabase> database = ref.watch(appDatabaseProvider);
    booking.lockTries = [database]() -> BookingTry {
        const auto since = std::chrono::steady_clock::now();
        return [database, since](
                   const std::function<void()>& book) { return database->db().writeIfLockFree(since, book); };
    };
    return booking;
}

const state::Provider<PaymentBooking> paymentBookingProvider(
    [](state::Ref& ref) { return repositoryBooking(ref); }, { .name = "paymentBookingProvider" });

const state::Provider<PaymentCustomerPicker> paymentCustomerPickerProvider(
    [](state::Ref&) -> PaymentCustomerPicker { return {}; }, { .name = "paymentCustomerPickerProvider" });

} // namespace tarlex::pos
