#pragma once

// The order screens of the location table: "/orders" and "/orders/<id>".

namespace tarlex::app_state {
class ScreenRegistry;
}

namespace tarlex::orders {

void registerOrderScreens(app_state::ScreenRegistry& registry);

} // namespace tarlex::orders
