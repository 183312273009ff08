/*
 * Fills the screen registry it is given by calling the registration function of each feature
 * family in turn, and keeps no state of its own. One step in that run works differently: it hands
 * the catalog two callbacks from the stock family, so that the product overview can open the stock
 * sheet and embed the dated stock block. Those callbacks go to the catalog itself and not into the
 * registry.
 */
#include "host/screen_table.h"

#include "app_state/router/screen_registry.h"
#include "features/backup/view/backup_routes.h"
#include "features/catalog/view/catalog_routes.h"
#include "features/catalog/view/overview_stock_parts.h"
#include "features/customer_display/view/customer_display_settings_screen.h"
#include "features/customers/view/customers_routes.h"
#include "features/expenses/view/expenses_routes.h"
#include "features/home/view/home_route.h"
#include "features/labels/view/label_routes.h"
#include "features/lock/view/lock_route.h"
#include "features/offers/view/offer_routes.h"
#include "features/onboarding/onboarding_routes.h"
#include "features/orders/view/orders_routes.h"
#include "features/payroll/view/payroll_routes.h"
#include "features/pos/view/screen/pos_route.h"
#include "features/printer_settings/view/printer_settings_screen.h"
#include "features/products/editor/view/product_edit_routes.h"
#include "features/products/list/view/products_screen.h"
#include "features/quick_list/view/quick_list_routes.h"
#include "features/reports/view/reports_routes.h"
#include "features/scanner_settings/view/scanner_settings_screen.h"
#include "features/settings/store_settings_routes.h"
#include "features/settings/view/hub/settings_hub_routes.h"
#include "features/shifts/view/shifts_routes.h"
#include "features/staff/view/staff_screen.h"
#include "features/stock/view/dated_stock_line.h"
#include "features/stock/view/stock_routes.h"
#include "features/stock/view/stock_sheet.h"
#include "features/sync/view/sync_screen.h"
#include "features/tables/view/tables_routes.h"

namespace tarlex::host {

namespace {

// The product overview opens the stock sheet and shows the dated stock block.
void lendStockPartsToTheOverview()
{
    // Neither callback captures anything: the context, product, container and keys all arrive as
    // arguments at the time of the call. They can therefore be kept and called long after this
    // function has returned, whichever window the overview is in.
    catalog::setOverviewStockParts({
        .openStockSheet = [](QWidget& context, std::optional<StockOp> op, const ProductRow& product,
                              int64_t stockMilli) { stock::showStockSheet(&context, op, product, stockMilli); },
        .datedStockLine = [](QWidget& parent, state::ProviderContainer& container, const QString& productId,
                              const QString& unitKey, bool mayEdit) -> QWidget* {
            // The rows layout is fixed here, while whether the line may be edited is the caller's
            // decision and is passed through. The widget is created with the caller's widget as
            // its parent, and the returned pointer is for placing it, not for deleting it
            // separately.
            return new stock::DatedStockLine(container, stock::DatedLayout::rows, productId, unitKey, mayEdit, &parent);
        },
    });
}

} // namespace

// The registry is only borrowed for the run. A new family needs its include above and its call in
// this list, or its screens are absent from every registry filled through here.
void registerFamilyScreens(app_state::ScreenRegistry& screens)
{
    lock::registerLockScreen(screens);
    home::registerHomeScreen(screens);
    onboarding::registerOnboardingScreens(screens);
    staff::registerStaffScreen(screens);
    pos::registerPosScreen(screens);
    printer_settings::registerPrinterSettingsScreen(screens);
    customer_display::registerCustomerDisplaySettingsScreen(screens);
    orders::registerOrderScreens(screens);
    scanner_settings::registerScannerSettingsScreen(screens);
    sync_screen::registerSyncScreen(screens);
    store_settings::registerStoreSettingsScreens(screens);
    backup::registerBackupScreen(screens);
    settings_hub::registerSettingsHubScreens(screens);
    shifts::registerShiftScreens(screens);
    customers::registerCustomerScreens(screens);
    catalog::registerCatalogScreens(screens);
    product_editor::registerProductEditScreen(screens);
    labels::registerLabelScreens(screens);
    offers::registerOfferScreens(screens);
    stock::registerStockScreens(screens);
    // Takes no registry, yet belongs in this run: whoever fills a registry here, a test included,
    // also gets the overview's stock parts. Filling a second registry in the same process hands
    // over the same callbacks again.
    lendStockPartsToTheOverview();
    quick_list::registerQuickListScreen(screens);
    product_list::registerProductsScreen(screens);
    tables_screens::registerTableScreens(screens);
    reports::registerReportScreens(screens);
    expenses::registerExpenseScreens(screens);
    payroll::registerPayrollScreens(screens);
}

} // namespace tarlex::host
