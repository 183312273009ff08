/*
 * Registers the builders of the two order screens under the names "OrdersScreen" and
 * "OrderDetailScreen", each making a new screen under the parent it is given.
 */
#include "features/orders/view/orders_routes.h"

#include "app_state/router/route_table.h"
#include "app_state/router/screen_registry.h"
#include "features/orders/view/order_detail_popup.h"
#include "features/orders/view/orders_screen.h"

namespace tarlex::orders {

void registerOrderScreens(app_state::ScreenRegistry& registry)
{
    registry.add(QStringLiteral("OrdersScreen"), [](const app_state::ScreenRequest& request, QWidget& parent) {
        return new OrdersScreen(request.container, &request.router, &parent);
    });
    registry.add(QStringLiteral("OrderDetailScreen"), [](const app_state::ScreenRequest& request, QWidget& parent) {
        // A request without a route match or without an id still builds the screen, with an empty
        // id.
        const QString id
            = request.page.match ? request.page.match->param(QStringLiteral("id")).value_or(QString()) : QString();
        return new OrderDetailScreen(request.container, &request.router, id, &parent);
    });
}

} // namespace tarlex::orders
