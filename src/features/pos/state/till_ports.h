#pragma once

// What the till's flows need from the program beside the screen: the setup, the cart and the
// session as they are now, the catalog and the codes, the held carts, the discount rules, the tables'
// bills, the kitchen's printing and the services of a payment. Each function reads its
// provider or repository when it runs, so that the member signed in at that moment is the one
// who writes and a part that cannot be reached fails that step only.

#include "app_state/session/app_session.h"
#include "core/catalog/units.h"
#include "core/subscription.h"
#include "data/db/generated/shift_tables.g.h"
#include "data/db/table_rules/held_cart_payload.h"
#include "data/repositories/catalog_models.h"
#include "data/repositories/catalog_query_models.h"
#include "data/repositories/coupon_models.h"
#include "data/repositories/floor_plan_models.h"
#include "data/repositories/table_models.h"
#include "features/pos/state/kitchen_pending.h"
#include "features/pos/state/kitchen_setup.h"
#include "features/pos/state/payment_flow_services.h"
#include "features/pos/state/pos_ports.h"
#include "features/pos/state/pos_providers.h"
#include "features/pos/state/pos_tables.h"
#include "features/pos/state/scan_resolver.h"
#include "platform/printing/printer_settings.h"
#include "services/update/update_state.h"

#include <QHash>
#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace tarlex {
class AppClock;
class KitchenTicketPrinter;
class StationTicketPrinter;
} // namespace tarlex

namespace tarlex::state {
class ProviderContainer;
}

namespace tarlex::pos {

class CartAutosave;
class PosCartController;
struct ExpiredOnlyNotice;
struct PosSetup;

// The carts parked at this till.
struct TillHeldPorts {
    // Stores the cart's payload under the label; gives the held cart's id.
    std::function<QString(
        const std::optional<QString>& label, const JsonMap& payload, const std::optional<QString>& userId)>
        hold;
    // Hands the payload to `accept` and deletes the held cart once it was accepted.
    std::function<HeldCartTake(const QString& id, const std::function<void(const JsonMap&)>& accept)> take;
    std::function<void(const QString& id)> discard;
};

// The discount rules of the member and the store's coupon codes.
struct TillDiscountPorts {
    std::function<int64_t(const QString& userId)> usedToday;
    std::function<DiscountVerdict(int64_t discountMinor, int64_t subtotalMinor, const QString& userId)> check;
    // The live code typed or scanned; none when the store has no such code.
    std::function<std::optional<CouponHit>(const QString& code)> coupon;
};

// The tables' floor plan and their open bills.
struct TillTablePorts {
    std::function<std::vector<PlanArea>()> plan;
    std::function<std::optional<TableBill>(const QString& tableId)> bill;
    // The bill may be settled on this device.
    std::function<bool(const TableBill& bill)> settlesHere;
    std::function<void(const TableRoundDraft& draft)> addRound;
    // Lowers a line of the bill to the quantity; none when the line is not there any more.
    std::function<std::optional<LineChangeResult>(const QString& changeId, const QString& lineId,
        int64_t newQuantityMilli, const QString& tableId, const QString& userId)>
        changeLine;
};

// The kitchen's setup, its printers and the prints still owed.
struct TillKitchenPorts {
    std::function<KitchenSetup()> setup;
    // The station of each category; none known while they load.
    std::function<CategoryStations()> categoryStations;
    std::function<KitchenPendingController&()> pending;
    std::function<KitchenPendingList()> pendingJobs;
    // Each read when its print starts, so that one that cannot be reached fails that print.
    std::function<std::shared_ptr<StationTicketPrinter>()> stationPrinter;
    std::function<std::shared_ptr<KitchenTicketPrinter>()> ticketPrinter;
};

struct TillPorts {
    // ---- The present state ----

    // None while the store, device or currencies load.
    std::function<std::optional<PosSetup>()> setup;
    std::function<PosCartPtr()> cart;
    std::function<PosCartController&()> cartController;
    std::function<std::optional<app_state::SessionUser>()> user;
    std::function<bool(const QString& permission)> can;
    // The session runs against the cloud.
    std::function<bool()> cloud;
    std::function<AppClock&()> clock;
    // None while they load.
    std::function<std::vector<StoreUnitRef>()> storeUnits;
    // The cart's table as the floor plan shows it now.
    std::function<PosTables()> tableState;
    // The newest open shift of the terminal when one is given, else of the member.
    std::function<std::optional<ShiftRow>(
        const std::optional<QString>& terminalId, const std::optional<QString>& userId)>
        openShift;
    // The till's busy flag (a payment open or lines in the cart); it outlives the till screen.
    std::function<bool()> busy;
    std::function<void(bool)> setBusy;
    // The program's update as it stands; none when none is under way.
    std::function<std::optional<UpdateState>()> update;
    std::function<PosKeyClock()> keyClock;
    std::function<void()> lockSession;
    std::function<std::shared_ptr<CartAutosave>()> autosave;

    // ---- Products and codes ----

    // The text the product pages are filtered by.
    std::function<void(const QString& text)> setFilterText;
    std::function<std::optional<ProductDetail>(const QString& productId)> product;
    std::function<std::vector<ProductListItem>(const ProductListQuery& query)> searchProducts;
    // The promotions of each product; none while they load.
    std::function<QHash<QString, std::vector<PromotionRule>>()> promotionRules;
    // What a scanned or typed code is at the till now.
    std::function<ScanResolver(const PosSetup& setup, std::vector<StoreUnitRef> storeUnits)> scanResolver;
    // The product among those the till shows now; none when it is not shown or they load.
    std::function<std::optional<PosProduct>(const QString& productId)> shownProduct;

    // ---- What the till hears by itself ----

    std::function<Subscription(std::function<void(const ExpiredOnlyNotice&)>)> onExpiredOnly;
    std::function<Subscription(std::function<void(const PosTables&)>)> onTableState;

    // ---- Settings ----

    // Changes the stored printer settings and gives them as stored.
    std::function<printing::PrinterSettings(
        const std::function<printing::PrinterSettings(printing::PrinterSettings)>& change)>
        updatePrinterSettings;

    TillHeldPorts held;
    TillDiscountPorts discounts;
    TillTablePorts tables;
    TillKitchenPorts kitchen;
    // The till's design and the member's discount rule, as its sheets have them.
    PosPorts pos;
    // The customer picker is left to the payment sheet, which opens it over itself.
    PaymentFlowServices payment;
};

TillPorts tillPorts(state::ProviderContainer& container);

} // namespace tarlex::pos
