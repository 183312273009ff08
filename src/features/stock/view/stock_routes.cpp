/*
 * Registers one factory for each of the two stock screens, handing it the container and router of
 * the request and the parent widget.
 */
#include "features/stock/view/stock_routes.h"

#include "app_state/router/route_table.h"
#include "app_state/router/router.h"
#include "app_state/router/screen_registry.h"
#include "features/stock/view/expiry_screen.h"
#include "features/stock/view/product_history_screen.h"

namespace tarlex::stock {

void registerStockScreens(app_state::ScreenRegistry& registry)
{
    registry.add(QStringLiteral("ExpiryScreen"), [](const app_state::ScreenRequest& request, QWidget& parent) {
        return new ExpiryScreen(request.container, &request.router, &parent);
    });
    registry.add(QStringLiteral("ProductHistoryScreen"), [](const app_state::ScreenRequest& request, QWidget& parent) {
        // A page without a match, or a match without "id", gives an empty product id, and the
        // screen is still built.
        const QString id
            = request.page.match ? request.page.match->param(QStringLiteral("id")).value_or(QString()) : QString();
        return new ProductHistoryScreen(request.container, &request.router, id, &parent);
    });
}

} // namespace tarlex::stock
