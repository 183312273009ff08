#include "features/pos/state/payment_booking.h"

#include "core/state/provider_container.h"
#include "core/time/app_clock.h"
#include "core/time/monotonic_clock.h"
#include "data/db/app_database.h"
#include "data/providers/customer_repository_provider.h"
#include "data/providers/data_providers.h"
#include "data/providers/order_repository_provider.h"
#include "data/providers/table_bill_repository_provider.h"
#include "data/repositories/customer_repository.h"
#include "data/repositories/kv_repository.h"
#include "data/repositories/order_repository.h"
#include "data/repositories/table_bill_repository.h"
#include "data/sync/session_actor.h"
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

// What the booking on the writer's thread is handed from the interface thread.
struct AsidePosted {
    int64_t nowMillis = 0;
    std::optional<QString> actor;
    // The till's saved cart goes with the sale (not kept for a displaced sale still to park).
    bool removeSavedCart = false;
};

// On the writer's thread: the booking over its connection, the repositories made for this
// booking alone and acting for the member signed in when it was posted.
bool bookAside(AppDatabase& app, const AsidePosted& posted, const AsideBooking& book)
{
    const PostedClock wall(posted.nowMillis);
    const Stopwatch elapsed;
    AppClock clock(wall, elapsed);
    SessionActor actor;
    if (posted.actor)
        actor.set(*posted.actor);
    OrderRepository orders(app, &clock, &actor);
    TableBillRepository tables(app, &clock, &actor);
    KvRepository kv(app, &clock);
    const auto withSavedCart = [&](const auto& write) {
        return app.db().transaction([&] {
            auto booked = write();
            if (posted.removeSavedCart)
                kv.write(kOpenCartKey, std::nullopt);
            return booked;
        });
    };
    PaymentBooking side;
    side.createSale = [&](const SaleDraft& draft) { return withSavedCart([&] { return orders.createSale(draft); }); };
    side.settle
        = [&](const TableSettlementDraft& draft) { return withSavedCart([&] { return tables.settle(draft); }); };
    side.bill = [&](const QString& tableId) { return tables.bill(tableId); };
    return book(side);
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
    const std::shared_ptr<SideWriter> writer = ref.watch(sideWriterProvider);
    if (!writer->offThread()) {
        // One connection only: the booking waits for a lock held elsewhere across the loop's turns.
        booking.lockTries = [database]() -> BookingTry {
            const auto since = std::chrono::steady_clock::now();
            return [database, since](
                       const std::function<void()>& book) { return database->db().writeIfLockFree(since, book); };
        };
        return booking;
    }
    const std::shared_ptr<AppClock> clock = ref.watch(appClockProvider);
    const std::shared_ptr<SessionActor> actor = ref.watch(sessionActorProvider);
    booking.aside = [writer, clock, actor, container](AsideBooking book, std::function<void(bool)> done) {
        const std::shared_ptr<CartAutosave> saved
            = container->exists(cartAutosaveProvider) ? container->read(cartAutosaveProvider) : nullptr;
        AsidePosted posted;
        posted.nowMillis = clock->nowMillis();
        posted.actor = actor->userId();
        posted.removeSavedCart = saved && saved->bookingStarted();
        // Written by the writer's thread before the answer is handed over, read after.
        auto booked = std::make_shared<bool>(false);
        writer->post(
            [posted, book = std::move(book), booked](AppDatabase& app) { *booked = bookAside(app, posted, book); },
            [saved, booked, done = std::move(done)] {
                // The answer first takes the sold lines off the till's cart, then the autosave
                // writes what stays: the copy on disk is never the paid lines with the new ones.
                try {
                    if (done)
                        done(*booked);
                } catch (...) {
                    if (saved)
                        saved->bookingEnded(*booked);
                    throw;
                }
                if (saved)
                    saved->bookingEnded(*booked);
            });
    };
    return booking;
}

const state::Provider<PaymentBooking> paymentBookingProvider(
    [](state::Ref& ref) { return repositoryBooking(ref); }, { .name = "paymentBookingProvider" });

const state::Provider<PaymentCustomerPicker> paymentCustomerPickerProvider(
    [](state::Ref&) -> PaymentCustomerPicker { return {}; }, { .name = "paymentCustomerPickerProvider" });

} // namespace tarlex::pos
