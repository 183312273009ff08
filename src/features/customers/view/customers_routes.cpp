/*
 * Registers under their names the factories that build the customer list and detail screens, each
 * given the request's container and router and the parent widget.
 */
#include "features/customers/view/customers_routes.h"

#include "app_state/router/route_table.h"
#include "app_state/router/screen_registry.h"
#include "features/customers/view/customer_detail_screen.h"
#include "features/customers/view/customers_screen.h"

namespace tarlex::customers {

void registerCustomerScreens(app_state::ScreenRegistry& registry)
{
    registry.add(QStringLiteral("CustomersScreen"), [](const app_state::ScreenRequest& request, QWidget& parent) {
        return new CustomersScreen(request.container, &request.router, &parent);
    });
    registry.add(QStringLiteral("CustomerDetailScreen"), [](const app_state::ScreenRequest& request, QWidget& parent) {
        // Without a route match or an id in it, the detail screen still opens, with an empty id.
        const QString id
            = request.page.match ? request.page.match->param(QStringLiteral("id")).value_or(QString()) : QString();
        return new CustomerDetailScreen(request.container, &request.router, id, &parent);
    });
}

} // namespace tarlex::customers
