#include "features/pos/state/payment_booking.h"

#include "core/state/provider_container.h"
#include "data/db/app_database.h"
#include "data/providers/customer_repository_provider.h"
#include "data/providers/data_providers.h"
#include "data/providers/order_repository_provider.h"
#include "data/providers/table_bill_repository_provider.h"
#include "data/repositories/customer_repository.h"
#include "data/repositories/order_repository.h"
#include "data/repositories/table_bill_repository.h"
#include "features/pos/state/cart_autosave.h"

#include <chrono>
#include <memory>

namespace tarlex::pos {

namespace {

// Books a sale or a table's settlement and removes the till's saved cart that it pays in one
// transaction, so that the sale is one synced write and a crash can leave neither a paid cart
// saved nor an unpaid one lost. Without the till's autosave (no till ran) there is nothing saved.
template <class Book> auto bookWithSavedCart(Database& db, state::ProviderContainer& container, const Book& book)
{
    const std::shared_ptr<CartAutosave> saved
        = container.exists(cartAutosaveProvider) ? container.read(cartAutosaveProvider) : nullptr;
    auto result = db.transaction([&] {
        auto booked = book();
        if (saved)
            saved->removeWithSale();
        return booked;
    });
    if (saved)
        saved->saleBooked();
    return result;
}

} // namespace

PaymentBooking repositoryBooking(state::Ref& ref)
{
    const std::shared_ptr<OrderRepository> orders = ref.watch(orderRepositoryProvider);
    const std::shared_ptr<TableBillRepository> tables = ref.watch(tableBillRepositoryProvider);
    const std::shared_ptr<CustomerRepository> customers = ref.watch(customerRepositoryProvider);
    // The screens' connection, which the repositories above write on.
    const std::shared_ptr<AppDatabase> database = ref.watch(appDatabaseProvider);
    state::ProviderContainer* container = &ref.container();
    PaymentBooking booking;
    booking.createSale = [orders, database, container](const SaleDraft& draft) {
        return bookWithSavedCart(database->db(), *container, [&] { return orders->createSale(draft); });
    };
    booking.settle = [tables, database, container](const TableSettlementDraft& draft) {
        return bookWithSavedCart(database->db(), *container, [&] { return tables->settle(draft); });
    };
    booking.bill = [tables](const QString& tableId) { return tables->bill(tableId); };
    booking.bookedSale = [orders](const QString& orderId) -> std::optional<SaleResult> {
        const std::optional<OrderDetail> detail = orders->orderDetail(orderId);
        if (!detail) {
            return std::nullopt;
        }
        return SaleResult { detail->order.id, detail->order.invoiceNumber, false };
    };
    booking.balanceOf = [customers](const QString& customerId) { return customers->balanceOf(customerId); };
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
