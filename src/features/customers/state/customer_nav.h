#pragma once

// The moves to and from customer pages, shared by the customers screens and the order
// detail: back (to "/customers" when no page can be closed), a customer's page and an
// order's page stacked on the present one.

#include <QString>

namespace tarlex::app_state {
class Router;
}

namespace tarlex::customers::CustomerNav {

void back(app_state::Router* router);
// Stacks "/customers/<id>"; false without a router.
bool openCustomer(app_state::Router* router, const QString& customerId);
// Stacks "/orders/<id>"; false without a router.
bool openOrder(app_state::Router* router, const QString& orderId);

} // namespace tarlex::customers::CustomerNav
