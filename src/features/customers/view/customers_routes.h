#pragma once

// The customer screens of the location table: "/customers" and "/customers/<id>".

namespace tarlex::app_state {
class ScreenRegistry;
}

namespace tarlex::customers {

void registerCustomerScreens(app_state::ScreenRegistry& registry);

} // namespace tarlex::customers
