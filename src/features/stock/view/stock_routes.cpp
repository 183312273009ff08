#include "features/stock/view/stock_routes.h"

#include "app_state/router/route_table.h"
#include "app_state/router/router.h"
#include "app_state/router/screen_registry.h"
#include "features/catalog/view/overview_stock_parts.h"
#include "features/stock/view/dated_stock_line.h"
#include "features/stock/view/expiry_screen.h"
#include "features/stock/view/product_history_screen.h"
#include "features/stock/view/stock_sheet.h"

namespace tarlex::stock {

void registerStockScreens(app_state::ScreenRegistry& registry)
{
    registry.add(QStringLiteral("ExpiryScreen"), [](const app_state::ScreenRequest& request, QWidget& parent) {
        return new ExpiryScreen(request.container, &request.router, &parent);
    });
    registry.add(QStringLiteral("ProductHistoryScreen"), [](const app_state::ScreenRequest& request, QWidget& parent) {
        const QString id
            = request.page.match ? request.page.match->param(QStringLiteral("id")).value_or(QString()) : QString();
        return new ProductHistoryScreen(request.container, &request.router, id, &parent);
    });
    // The product overview opens the stock sheet and shows the dated stock block.
    catalog::setOverviewStockParts({
        .openStockSheet = [](QWidget& context, std::optional<StockOp> op, const ProductRow& product,
                              int64_t stockMilli) { showStockSheet(&context, op, product, stockMilli); },
        .datedStockLine = [](QWidget& parent, state::ProviderContainer& container, const QString& productId,
                              const QString& unitKey, bool mayEdit) -> QWidget* {
            return new DatedStockLine(container, DatedLayout::rows, productId, unitKey, mayEdit, &parent);
        },
    });
}

} // namespace tarlex::stock
