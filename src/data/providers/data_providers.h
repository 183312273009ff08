#pragma once

// The data layer's long-lived objects, made once on first use and kept until the state
// container is disposed: the database, the clock, the session actor, the outbox and the
// count of changes still to be pushed. Nothing invalidates them, so a user of one never
// sees another database or clock. Repositories get their providers here as they land.

#include "core/catalog/units.h"
#include "core/state/async_provider.h"
#include "core/state/provider.h"
#include "core/time/app_clock.h"
#include "data/db/app_database.h"
#include "data/db/store_unit_store.h"
#include "data/repositories/catalog_repository.h"
#include "data/repositories/customer_repository.h"
#include "data/repositories/customer_status_repository.h"
#include "data/repositories/discount_repository.h"
#include "data/repositories/floor_plan_repository.h"
#include "data/repositories/held_cart_repository.h"
#include "data/repositories/kv_repository.h"
#include "data/repositories/lot_repository.h"
#include "data/repositories/order_repository.h"
#include "data/repositories/report_repository.h"
#include "data/repositories/reservation_repository.h"
#include "data/repositories/shift_repository.h"
#include "data/repositories/table_bill_repository.h"
// Store, members, currencies, payroll, expenses, promotions and coupons.
#include "data/repositories/coupon_repository.h"
#include "data/repositories/expense_repository.h"
#include "data/repositories/payroll_repository.h"
#include "data/repositories/promotion_repository.h"
#include "data/repositories/store_repository.h"
// The store's business type.
#include "data/repositories/business_type_repository.h"
#include "data/sync/outbox_dao.h"
#include "data/sync/session_actor.h"
#include "data/sync/sync_store.h"

#include <memory>

namespace tarlex {

// The database file; "tarlex.sqlite" in the application's data directory (tests override it).
extern const state::Provider<QString> databasePathProvider;
// The one database; closed when the container is disposed (once the last user lets go).
extern const state::Provider<std::shared_ptr<AppDatabase>> appDatabaseProvider;
// The one corrected clock: the system clock and a stopwatch started at creation, no offset.
extern const state::Provider<std::shared_ptr<AppClock>> appClockProvider;
// Who the outbox marks changes for; set by unlock, cleared by a session reset.
extern const state::Provider<std::shared_ptr<SessionActor>> sessionActorProvider;
extern const state::Provider<std::shared_ptr<OutboxDao>> outboxDaoProvider;
// The push packager and pull applier over the one database, outbox and clock.
extern const state::Provider<std::shared_ptr<SyncStore>> syncStoreProvider;
// The device's settings over the one database and the one clock; making it sets the clock's
// hook that deletes the stored server offset when the clock drops it.
extern const state::Provider<std::shared_ptr<KvRepository>> kvRepositoryProvider;
// The repositories, each over the one database, clock and session member (held carts,
// discount checks and reports need no member; reports no clock).
extern const state::Provider<std::shared_ptr<OrderRepository>> orderRepositoryProvider;
extern const state::Provider<std::shared_ptr<ShiftRepository>> shiftRepositoryProvider;
extern const state::Provider<std::shared_ptr<CustomerRepository>> customerRepositoryProvider;
extern const state::Provider<std::shared_ptr<CustomerStatusRepository>> customerStatusRepositoryProvider;
extern const state::Provider<std::shared_ptr<HeldCartRepository>> heldCartRepositoryProvider;
extern const state::Provider<std::shared_ptr<DiscountRepository>> discountRepositoryProvider;
extern const state::Provider<std::shared_ptr<ReportRepository>> reportRepositoryProvider;
// Table bills, the floor plan and reservations, each over the one database, clock and member.
extern const state::Provider<std::shared_ptr<TableBillRepository>> tableBillRepositoryProvider;
extern const state::Provider<std::shared_ptr<FloorPlanRepository>> floorPlanRepositoryProvider;
extern const state::Provider<std::shared_ptr<ReservationRepository>> reservationRepositoryProvider;
// The catalog over the one database, clock and session member.
extern const state::Provider<std::shared_ptr<CatalogRepository>> catalogRepositoryProvider;
// The store with its members and currencies, payroll, expenses, promotions and coupon codes,
// each over the one database, clock and session member.
extern const state::Provider<std::shared_ptr<StoreRepository>> storeRepositoryProvider;
extern const state::Provider<std::shared_ptr<PayrollRepository>> payrollRepositoryProvider;
extern const state::Provider<std::shared_ptr<ExpenseRepository>> expenseRepositoryProvider;
extern const state::Provider<std::shared_ptr<PromotionRepository>> promotionRepositoryProvider;
extern const state::Provider<std::shared_ptr<CouponRepository>> couponRepositoryProvider;
// The business-type change over the one database, clock and session member, the store
// repository and the catalog repository.
extern const state::Provider<std::shared_ptr<BusinessTypeRepository>> businessTypeRepositoryProvider;
// The number of outbox rows waiting to be pushed (not rejected), after every outbox change.
extern const state::StreamProvider<int64_t> pendingOutboxCountProvider;

// Stock lots: the repository over the one database, and every product that has lots with
// its lots replayed, again after each change of lots, movements or products.
extern const state::Provider<std::shared_ptr<LotRepository>> lotRepositoryProvider;
extern const state::StreamProvider<LotsByProduct> productLotsProvider;

// The store's units of every store, by creation time and id, and the same as the unit rules
// take them.
extern const state::StreamProvider<std::vector<StoreUnitRow>> storeUnitsProvider;
std::vector<StoreUnitRef> storeUnitRefsOf(const std::vector<StoreUnitRow>& rows);

} // namespace tarlex
