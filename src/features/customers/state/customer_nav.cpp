/*
 * Moves between customer and order pages through the router; a null router makes each move do
 * nothing.
 */
#include "features/customers/state/customer_nav.h"

#include "app_state/router/router.h"
#include "app_state/router/routes.h"

namespace tarlex::customers::CustomerNav {

void back(app_state::Router* router)
{
    if (!router)
        return;
    // With no page beneath, as when this one was opened directly, pop has nowhere to return to, so
    // the list is opened.
    if (router->canPop())
        router->pop();
    else
        router->go(QStringLiteral("/customers"));
}

bool openCustomer(app_state::Router* router, const QString& customerId)
{
    return router && router->push(app_state::Routes::customer(customerId));
}

bool openOrder(app_state::Router* router, const QString& orderId)
{
    return router && router->push(app_state::Routes::order(orderId));
}

} // namespace tarlex::customers::CustomerNav
