/*
 * Connects the till to the provider container. The ports are mainly closures that look up their
 * provider when called, so the till works with the present state and needs no knowledge of the
 * providers behind it. tillPorts builds the set and takes the payment, held cart, discount, table
 * and kitchen groups from the helpers before it. All closures share one plain pointer to the
 * container, which therefore has to outlive the ports and every copy of them. Errors thrown by a
 * repository are not caught here and reach the caller.
 */
#include "features/pos/state/till_ports.h"

#include "app_state/session/app_session.h"
#include "app_state/timer/app_timer.h"
#include "core/state/provider_container.h"
#include "data/providers/catalog_query_repository_provider.h"
#include "data/providers/catalog_repository_provider.h"
#include "data/providers/coupon_repository_provider.h"
#include "data/providers/data_providers.h"
#include "data/providers/discount_repository_provider.h"
#include "data/providers/floor_plan_repository_provider.h"
#include "data/providers/held_cart_repository_provider.h"
#include "data/providers/kv_repository_provider.h"
#include "data/providers/shift_repository_provider.h"
#include "data/providers/store_unit_providers.h"
#include "data/providers/table_bill_repository_provider.h"
#include "data/repositories/catalog_query_repository.h"
#include "data/repositories/catalog_repository.h"
#include "data/repositories/coupon_repository.h"
#include "data/repositories/discount_repository.h"
#include "data/repositories/floor_plan_repository.h"
#include "data/repositories/held_cart_repository.h"
#include "data/repositories/shift_repository.h"
#include "data/repositories/table_bill_repository.h"
#include "features/pos/state/cart_autosave.h"
#include "features/pos/state/pos_cart_controller.h"
#include "features/pos/state/pos_product_pages.h"
#include "features/pos/state/pos_setup_providers.h"
#include "platform/printing/printer_settings_store.h"
#include "services/print_service/print_service_providers.h"
#include "services/sync/sync_status.h"

namespace tarlex::pos {

namespace {

PaymentFlowServices paymentServicesOf(state::ProviderContainer* c)
{
    PaymentFlowServices services;
    // The clock, like the timer factory at the end, is read once now and kept; the closures
    // between them look up their provider at each call.
    services.clock = c->read(appClockProvider);
    services.booking = [c] { return c->read(paymentBookingProvider); };
    services.tillCart = [c] { return c->read(posCartProvider); };
    // Changes go through the notifier, while reading the same provider gives the cart itself.
    // Payment and till thus work on one cart.
    services.setTillCustomer
        = [c](const PosCustomerRef& customer) { c->notifier(posCartProvider).setCustomer(customer); };
    services.takePaidFromTillCart = [c](const PosCartPtr& paid) { c->notifier(posCartProvider).takePaid(paid); };
    // The exists() test comes first because reading a provider would create it. Without an
    // autosave no booking can be under way through it, so the answer is false.
    services.tillCartBooking
        = [c] { return c->exists(cartAutosaveProvider) && c->read(cartAutosaveProvider)->bookingUnderWay(); };
    services.nudgeSync = [c] {
        // There may be no sync service; the nudge is then skipped and the payment goes on without
        // it.
        if (const std::shared_ptr<SyncService> sync = c->read(syncServiceProvider)) {
            sync->nudge();
        }
    };
    services.receiptPrinter = [c] { return c->read(saleReceiptPrinterProvider); };
    services.printService = [c] { return c->read(printServiceProvider); };
    services.timers = c->read(app_state::timerFactoryProvider);
    return services;
}

TillHeldPorts heldPortsOf(state::ProviderContainer* c)
{
    TillHeldPorts held;
    // The payload is passed through as it is; its layout is a matter for whoever holds and takes
    // the cart.
    held.hold = [c](const std::optional<QString>& label, const JsonMap& payload, const std::optional<QString>& userId) {
        return c->read(heldCartRepositoryProvider)->hold(label, payload, userId);
    };
    held.take = [c](const QString& id, const std::function<void(const JsonMap&)>& accept) {
        return c->read(heldCartRepositoryProvider)->take(id, accept);
    };
    held.discard = [c](const QString& id) { c->read(heldCartRepositoryProvider)->discard(id); };
    return held;
}

TillDiscountPorts discountPortsOf(state::ProviderContainer* c)
{
    TillDiscountPorts discounts;
    // Asked anew at each call and not kept here, so an earlier answer is never reused for a later
    // discount.
    discounts.usedToday
        = [c](const QString& userId) { return c->read(discountRepositoryProvider)->discountUsedToday(userId); };
    discounts.check = [c](int64_t discountMinor, int64_t subtotalMinor, const QString& userId) {
        return c->read(discountRepositoryProvider)->check(discountMinor, subtotalMinor, userId);
    };
    discounts.coupon = [c](const QString& code) { return c->read(couponRepositoryProvider)->lookup(code); };
    return discounts;
}

TillTablePorts tablePortsOf(state::ProviderContainer* c)
{
    TillTablePorts tables;
    tables.plan = [c] { return c->read(floorPlanRepositoryProvider)->plan(); };
    tables.bill = [c](const QString& tableId) { return c->read(tableBillRepositoryProvider)->bill(tableId); };
    tables.settlesHere
        = [c](const TableBill& bill) { return c->read(tableBillRepositoryProvider)->canSettleHere(bill); };
    // The draft brings its own round id, so sending the same draft again reaches the repository as
    // the same round.
    tables.addRound = [c](const TableRoundDraft& draft) { c->read(tableBillRepositoryProvider)->addRound(draft); };
    // The change id also comes from the caller, who can therefore repeat a change under the same
    // id.
    tables.changeLine = [c](const QString& changeId, const QString& lineId, int64_t newQuantityMilli,
                            const QString& tableId, const QString& userId) {
        return c->read(tableBillRepositoryProvider)->changeLine(changeId, lineId, newQuantityMilli, tableId, userId);
    };
    return tables;
}

TillKitchenPorts kitchenPortsOf(state::ProviderContainer* c)
{
    TillKitchenPorts kitchen;
    kitchen.setup = [c] { return c->read(kitchenSetupProvider); };
    kitchen.categoryStations = [c] {
        // Until the stations load, or if loading fails, the map is empty and no category has a
        // station assigned.
        const auto value = c->read(kitchenCategoryStationsProvider);
        return value.hasValue() ? value.value() : CategoryStations {};
    };
    // The written return type matters: without it the lambda would return by value and not give
    // access to the controller itself.
    kitchen.pending = [c]() -> KitchenPendingController& { return c->notifier(kitchenPendingProvider); };
    // Reads the state of the same provider whose controller is handed out above, so jobs changed
    // there show up here.
    kitchen.pendingJobs = [c] { return c->read(kitchenPendingProvider); };
    kitchen.stationPrinter = [c] { return c->read(stationTicketPrinterProvider); };
    kitchen.ticketPrinter = [c] { return c->read(kitchenTicketPrinterProvider); };
    return kitchen;
}

} // namespace

TillPorts tillPorts(state::ProviderContainer& container)
{
    // Closures copy this pointer, so they do not depend on the parameter or on the ports object,
    // which is returned from here.
    state::ProviderContainer* c = &container;
    TillPorts ports;
    // Two cases end up as none: the setup is still loading or failed, and it loaded but there is
    // no store. Callers cannot tell them apart through this port.
    ports.setup = [c]() -> std::optional<PosSetup> {
        const state::AsyncValue<std::optional<PosSetup>> value = c->read(posSetupProvider);
        if (!value.hasValue())
            return std::nullopt;
        return value.value();
    };
    ports.cart = [c] { return c->read(posCartProvider); };
    ports.cartController = [c]() -> PosCartController& { return c->notifier(posCartProvider); };
    ports.user = [c] { return c->read(app_state::currentUserProvider); };
    ports.can = [c](const QString& permission) { return c->read(app_state::canProvider(permission)); };
    ports.cloud = [c] { return c->read(app_state::sessionProvider).appMode == QStringLiteral("cloud"); };
    // Hands out a reference, so the clock must stay alive in the container for as long as the
    // caller uses it.
    ports.clock = [c]() -> AppClock& { return *c->read(appClockProvider); };
    ports.storeUnits = [c] {
        // An empty list can mean that the units have not loaded yet, not only that the store has
        // none.
        const auto rows = c->read(storeUnitsProvider);
        return rows.hasValue() ? storeUnitRefsOf(rows.value()) : std::vector<StoreUnitRef> {};
    };
    ports.tableState = [c] { return c->read(posTablesProvider); };
    // Goes to the repository at each call, so the answer reflects the shift stored for this
    // terminal and user at that moment.
    ports.openShift = [c](const std::optional<QString>& terminalId, const std::optional<QString>& userId) {
        return c->read(shiftRepositoryProvider)->currentOpenShift(terminalId, userId);
    };
    ports.busy = [c] { return c->read(app_state::posBusyProvider); };
    ports.update = [c] { return c->read(updateStateProvider); };
    ports.keyClock = [c] { return c->read(posKeyClockProvider); };
    ports.lockSession = [c] { c->notifier(app_state::sessionProvider).lock(); };
    // Unlike the booking check in the payment services, this read creates the autosave if it does
    // not exist yet.
    ports.autosave = [c] { return c->read(cartAutosaveProvider); };
    ports.setBusy = [c](bool busy) { c->notifier(app_state::posBusyProvider).set(busy); };

    ports.setFilterText = [c](const QString& text) { c->notifier(posFilterProvider).setText(text); };
    // Asks the catalog by id, so it also covers products that are not among those on show; compare
    // shownProduct below.
    ports.product
        = [c](const QString& productId) { return c->read(catalogRepositoryProvider)->productById(productId); };
    ports.searchProducts
        = [c](const ProductListQuery& query) { return c->read(catalogQueryRepositoryProvider)->products(query); };
    // Missing rules do not block selling: until they load, products are priced as if no promotion
    // existed.
    ports.promotionRules = [c] {
        const auto loaded = c->read(promotionRulesProvider);
        return loaded.hasValue() ? loaded.value() : QHash<QString, std::vector<PromotionRule>> {};
    };
    // Takes its own copy of the promotionRules closure, so that port must be set before this line.
    // Capturing the ports object instead would leave a dangling reference once it is returned.
    ports.scanResolver = [c, rules = ports.promotionRules](const PosSetup& setup, std::vector<StoreUnitRef> units) {
        QHash<QString, std::vector<PromotionRule>> promotions = rules();
        // The resolver receives a plain pointer to the coupons, which may be null, and a reference
        // to the catalog. It owns neither, so it must not outlive the repositories kept by the
        // container.
        const std::shared_ptr<CouponRepository> coupons = c->read(couponRepositoryProvider);
        // The currency, rates, units and promotions are a snapshot. A resolver kept after the
        // setup changes would go on pricing with the old values, so a new one is built for later
        // codes.
        return ScanResolver(std::move(units), *c->read(catalogRepositoryProvider), coupons.get(), setup.currency,
            setup.rateContext(), std::move(promotions));
    };
    // Searches only the products currently loaded for the till. None means not shown or not
    // loaded, not that the catalog lacks the product.
    ports.shownProduct = [c](const QString& productId) -> std::optional<PosProduct> {
        const auto products = c->read(posProductsProvider);
        if (!products.hasValue())
            return std::nullopt;
        for (const PosProduct& product : products.value())
            if (product.id == productId)
                return product;
        return std::nullopt;
    };

    ports.onExpiredOnly = [c](std::function<void(const ExpiredOnlyNotice&)> heard) {
        return c->listen(expiredOnlyNoticeProvider,
            [heard = std::move(heard)](
                const std::optional<ExpiredOnlyNotice>*, const std::optional<ExpiredOnlyNotice>& notice) {
                // The provider also changes when a notice is cleared; that empty value is dropped,
                // so the listener hears real notices only.
                if (notice)
                    heard(*notice);
            });
    };
    // Passes on each change it is told of without a filter, as a table state is always a full
    // value. What listen() returns goes to the caller here too.
    ports.onTableState = [c](std::function<void(const PosTables&)> heard) {
        return c->listen(posTablesProvider,
            [heard = std::move(heard)](const PosTables*, const PosTables& tables) { heard(tables); });
    };

    // The caller gives a function of the settings rather than finished settings, so it can alter
    // one field and carry over the rest.
    ports.updatePrinterSettings
        = [c](const std::function<printing::PrinterSettings(printing::PrinterSettings)>& change) {
              return printing::updatePrinterSettings(*c->read(kvRepositoryProvider), change);
          };

    // Each group gets the same container pointer, so a cart, table or kitchen change made through
    // one group is visible through the others.
    ports.held = heldPortsOf(c);
    ports.discounts = discountPortsOf(c);
    ports.tables = tablePortsOf(c);
    ports.kitchen = kitchenPortsOf(c);
    ports.pos = posPorts(container);
    ports.payment = paymentServicesOf(c);
    return ports;
}

} // namespace tarlex::pos
