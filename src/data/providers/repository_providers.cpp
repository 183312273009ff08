/*
 * Builds the data layer's repositories from shared objects and hands them out through providers.
 * Each provider function watches what its repository needs, constructs the repository over plain
 * references and pointers to those objects, and returns a shared pointer whose deleter holds the
 * matching owners. Two templates cover the usual constructor shapes, while repositories with other
 * needs are put together in their own provider. Orders and table bills also receive one common
 * approvals object before they are handed out. The end of the file turns database watches into
 * streams of stock lots and store units, with small helpers for reading the results.
 */
#include "data/providers/business_type_repository_provider.h"
#include "data/providers/catalog_query_repository_provider.h"
#include "data/providers/catalog_repository_provider.h"
#include "data/providers/category_repository_provider.h"
#include "data/providers/coupon_repository_provider.h"
#include "data/providers/currency_repository_provider.h"
#include "data/providers/customer_repository_provider.h"
#include "data/providers/customer_status_repository_provider.h"
#include "data/providers/data_providers.h"
#include "data/providers/discount_repository_provider.h"
#include "data/providers/employee_repository_provider.h"
#include "data/providers/expense_repository_provider.h"
#include "data/providers/floor_plan_repository_provider.h"
#include "data/providers/held_cart_repository_provider.h"
#include "data/providers/kv_repository_provider.h"
#include "data/providers/order_repository_provider.h"
#include "data/providers/payroll_repository_provider.h"
#include "data/providers/promotion_repository_provider.h"
#include "data/providers/report_repository_provider.h"
#include "data/providers/reservation_repository_provider.h"
#include "data/providers/shift_repository_provider.h"
#include "data/providers/stock_lot_providers.h"
#include "data/providers/stock_repository_provider.h"
#include "data/providers/store_repository_provider.h"
#include "data/providers/store_unit_providers.h"
#include "data/providers/table_bill_repository_provider.h"
#include "data/providers/watch_stream.h"
#include "data/repositories/step_up_approvals.h"

// Every repository is made once on first use over the one database, clock and session
// member of data_providers, and keeps them alive while it lives.

namespace tarlex {

const state::Provider<std::shared_ptr<KvRepository>> kvRepositoryProvider(
    [](state::Ref& ref) {
        std::shared_ptr<AppDatabase> db = ref.watch(appDatabaseProvider);
        std::shared_ptr<AppClock> clock = ref.watch(appClockProvider);
        // The constructor gets a reference and a raw pointer, which own nothing; without the
        // captures in the deleter below, the repository could outlive the database or the clock it
        // uses.
        KvRepository* kv = new KvRepository(*db, clock.get());
        // The deleter runs while its captures still exist, so the repository is destroyed before
        // its hold on the database and clock is given up. A custom deleter is why make_shared is
        // not used. If allocating the control block throws, shared_ptr calls the deleter on the
        // pointer, so the repository does not leak.
        return std::shared_ptr<KvRepository>(kv, [db, clock](KvRepository* p) { delete p; });
    },
    { .name = "kvRepositoryProvider" });

namespace {

// A repository over the shared database, clock and session; its deleter keeps them alive.
template <class Repository> std::shared_ptr<Repository> makeRepository(state::Ref& ref)
{
    std::shared_ptr<AppDatabase> db = ref.watch(appDatabaseProvider);
    std::shared_ptr<AppClock> clock = ref.watch(appClockProvider);
    std::shared_ptr<SessionActor> actor = ref.watch(sessionActorProvider);
    // Any class used with this template must be constructible from the database, the clock pointer
    // and the session pointer, in this order; one that is not fails to compile where the template
    // is used.
    Repository* repository = new Repository(*db, clock.get(), actor.get());
    // The three local owners end with this call, and the copies in the deleter take over. Leaving
    // one out would still compile, but the repository's raw pointer could then dangle.
    return std::shared_ptr<Repository>(repository, [db, clock, actor](Repository* p) { delete p; });
}

// The same for a repository that needs no session member.
template <class Repository> std::shared_ptr<Repository> timedRepository(state::Ref& ref)
{
    std::shared_ptr<AppDatabase> db = ref.watch(appDatabaseProvider);
    std::shared_ptr<AppClock> clock = ref.watch(appClockProvider);
    // The session provider is not watched here, so a repository made this way has no dependency on
    // it.
    Repository* repository = new Repository(*db, clock.get());
    return std::shared_ptr<Repository>(repository, [db, clock](Repository* p) { delete p; });
}

} // namespace

// The function watches nothing, so the approvals do not hang on the database, clock or session.
// The order and table bill repositories both take this object; giving either one its own would
// hide from it the approvals recorded in the other's.
const state::Provider<std::shared_ptr<StepUpApprovals>> stepUpApprovalsProvider(
    [](state::Ref&) { return std::make_shared<StepUpApprovals>(); }, { .name = "stepUpApprovalsProvider" });

const state::Provider<std::shared_ptr<OrderRepository>> orderRepositoryProvider(
    [](state::Ref& ref) {
        std::shared_ptr<OrderRepository> orders = makeRepository<OrderRepository>(ref);
        // The template's constructor call has no place for the approvals, so they are set
        // afterwards, before the repository is returned and any caller can use it.
        orders->setStepUpApprovals(ref.watch(stepUpApprovalsProvider));
        return orders;
    },
    { .name = "orderRepositoryProvider" });

// The plain providers differ only in the class given to the template and in their name. A class
// whose constructor takes other arguments needs its own function, as the reports and the business
// types have.
const state::Provider<std::shared_ptr<ShiftRepository>> shiftRepositoryProvider(
    [](state::Ref& ref) { return makeRepository<ShiftRepository>(ref); }, { .name = "shiftRepositoryProvider" });

const state::Provider<std::shared_ptr<CustomerRepository>> customerRepositoryProvider(
    [](state::Ref& ref) { return makeRepository<CustomerRepository>(ref); }, { .name = "customerRepositoryProvider" });

const state::Provider<std::shared_ptr<CustomerStatusRepository>> customerStatusRepositoryProvider(
    [](state::Ref& ref) { return makeRepository<CustomerStatusRepository>(ref); },
    { .name = "customerStatusRepositoryProvider" });

const state::Provider<std::shared_ptr<StoreRepository>> storeRepositoryProvider(
    [](state::Ref& ref) { return makeRepository<StoreRepository>(ref); }, { .name = "storeRepositoryProvider" });

const state::Provider<std::shared_ptr<EmployeeRepository>> employeeRepositoryProvider(
    [](state::Ref& ref) { return makeRepository<EmployeeRepository>(ref); }, { .name = "employeeRepositoryProvider" });

const state::Provider<std::shared_ptr<CurrencyRepository>> currencyRepositoryProvider(
    [](state::Ref& ref) { return makeRepository<CurrencyRepository>(ref); }, { .name = "currencyRepositoryProvider" });

const state::Provider<std::shared_ptr<PayrollRepository>> payrollRepositoryProvider(
    [](state::Ref& ref) { return makeRepository<PayrollRepository>(ref); }, { .name = "payrollRepositoryProvider" });

const state::Provider<std::shared_ptr<ExpenseRepository>> expenseRepositoryProvider(
    [](state::Ref& ref) { return makeRepository<ExpenseRepository>(ref); }, { .name = "expenseRepositoryProvider" });

const state::Provider<std::shared_ptr<PromotionRepository>> promotionRepositoryProvider(
    [](state::Ref& ref) { return makeRepository<PromotionRepository>(ref); },
    { .name = "promotionRepositoryProvider" });

const state::Provider<std::shared_ptr<CouponRepository>> couponRepositoryProvider(
    [](state::Ref& ref) { return makeRepository<CouponRepository>(ref); }, { .name = "couponRepositoryProvider" });

const state::Provider<std::shared_ptr<HeldCartRepository>> heldCartRepositoryProvider(
    [](state::Ref& ref) { return makeRepository<HeldCartRepository>(ref); }, { .name = "heldCartRepositoryProvider" });

const state::Provider<std::shared_ptr<DiscountRepository>> discountRepositoryProvider(
    [](state::Ref& ref) { return timedRepository<DiscountRepository>(ref); }, { .name = "discountRepositoryProvider" });

const state::Provider<std::shared_ptr<ReportRepository>> reportRepositoryProvider(
    [](state::Ref& ref) {
        std::shared_ptr<AppDatabase> db = ref.watch(appDatabaseProvider);
        // The database is the only argument, so neither template fits, and the deleter has just
        // that one owner to hold.
        ReportRepository* repository = new ReportRepository(*db);
        return std::shared_ptr<ReportRepository>(repository, [db](ReportRepository* p) { delete p; });
    },
    { .name = "reportRepositoryProvider" });

const state::Provider<std::shared_ptr<TableBillRepository>> tableBillRepositoryProvider(
    [](state::Ref& ref) {
        std::shared_ptr<TableBillRepository> tables = makeRepository<TableBillRepository>(ref);
        // Set before the return for the same reason as for orders, and from the same provider, so
        // both repositories work with one set of approvals.
        tables->setStepUpApprovals(ref.watch(stepUpApprovalsProvider));
        return tables;
    },
    { .name = "tableBillRepositoryProvider" });

const state::Provider<std::shared_ptr<FloorPlanRepository>> floorPlanRepositoryProvider(
    [](state::Ref& ref) { return makeRepository<FloorPlanRepository>(ref); },
    { .name = "floorPlanRepositoryProvider" });

const state::Provider<std::shared_ptr<ReservationRepository>> reservationRepositoryProvider(
    [](state::Ref& ref) { return makeRepository<ReservationRepository>(ref); },
    { .name = "reservationRepositoryProvider" });
const state::Provider<std::shared_ptr<CatalogRepository>> catalogRepositoryProvider(
    [](state::Ref& ref) { return makeRepository<CatalogRepository>(ref); }, { .name = "catalogRepositoryProvider" });
const state::Provider<std::shared_ptr<CatalogQueryRepository>> catalogQueryRepositoryProvider(
    [](state::Ref& ref) { return makeRepository<CatalogQueryRepository>(ref); },
    { .name = "catalogQueryRepositoryProvider" });
const state::Provider<std::shared_ptr<CategoryRepository>> categoryRepositoryProvider(
    [](state::Ref& ref) { return makeRepository<CategoryRepository>(ref); }, { .name = "categoryRepositoryProvider" });

const state::Provider<std::shared_ptr<BusinessTypeRepository>> businessTypeRepositoryProvider(
    [](state::Ref& ref) {
        std::shared_ptr<AppDatabase> db = ref.watch(appDatabaseProvider);
        std::shared_ptr<AppClock> clock = ref.watch(appClockProvider);
        std::shared_ptr<SessionActor> actor = ref.watch(sessionActorProvider);
        // Both come from their own providers, so this repository works on the same instances as
        // the rest of the program and not on private ones.
        std::shared_ptr<StoreRepository> stores = ref.watch(storeRepositoryProvider);
        std::shared_ptr<CategoryRepository> categories = ref.watch(categoryRepositoryProvider);
        // The repository holds references; its deleter keeps what they point at alive with it.
        auto* repository = new BusinessTypeRepository(*db, *stores, *categories, clock.get(), actor.get());
        // The stores and categories are captured too, since the repository refers to them
        // directly. Each of them in turn holds the database, clock and session through its own
        // deleter.
        return std::shared_ptr<BusinessTypeRepository>(
            repository, [db, clock, actor, stores, categories](BusinessTypeRepository* p) { delete p; });
    },
    { .name = "businessTypeRepositoryProvider" });

const state::Provider<std::shared_ptr<StockRepository>> stockRepositoryProvider(
    [](state::Ref& ref) { return makeRepository<StockRepository>(ref); }, { .name = "stockRepositoryProvider" });

const state::StreamProvider<SharedLotsByProduct> productLotsProvider(
    [](state::Ref& ref, state::StreamSink<SharedLotsByProduct> sink) {
        std::shared_ptr<StockRepository> lots = ref.watch(stockRepositoryProvider);
        // The repository that runs the watch is passed along with it as the last argument, and the
        // listener forwards to the sink.
        keepWatch(ref, lots->watchLotsByProduct(streamListener(sink)), lots);
    },
    { .name = "productLotsProvider" });

// Gives a borrowed pointer, or null while there is no value, so callers must check it. The pointer
// stays good only as long as something holds the shared lots, so it must not be kept beyond the
// value it came from. Loading and error states are not looked at: a value standing beside either
// is still returned.
const LotsByProduct* loadedLots(const state::AsyncValue<SharedLotsByProduct>& lots)
{
    return lots.hasValue() ? lots.value().get() : nullptr;
}

const state::StreamProvider<std::vector<StoreUnitRow>> storeUnitsProvider(
    [](state::Ref& ref, state::StreamSink<std::vector<StoreUnitRow>> sink) {
        std::shared_ptr<AppDatabase> app = ref.watch(appDatabaseProvider);
        // This watch runs on the database directly, without a repository, so the database itself
        // is the owner passed along.
        keepWatch(ref, watchStoreUnitRows(*app, streamListener(sink)), app);
    },
    { .name = "storeUnitsProvider", .autoDispose = true });

// Gives one entry per row in the same order and filters nothing: three rows of which one is
// inactive give three entries, and the inactive one is told apart by its flag. No rows give an
// empty list.
std::vector<StoreUnitRef> storeUnitRefsOf(const std::vector<StoreUnitRow>& rows)
{
    std::vector<StoreUnitRef> refs;
    refs.reserve(rows.size());
    for (const StoreUnitRow& row : rows) {
        // The values are matched by position, so their order must follow the members of
        // StoreUnitRef. The creation time becomes milliseconds since the start of 1970 UTC, so one
        // second after it gives 1000.
        refs.push_back(StoreUnitRef {
            row.id, row.builtinKey, row.name, row.allowsDecimal, row.isActive, row.createdAt.toMSecsSinceEpoch() });
    }
    return refs;
}

} // namespace tarlex
