#pragma once

// The stock screens of the location table: "/expiry" and "/products/:id/history".

namespace tarlex::app_state {
class ScreenRegistry;
}

namespace tarlex::stock {

void registerStockScreens(app_state::ScreenRegistry& registry);

} // namespace tarlex::stock
