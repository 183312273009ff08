#pragma once

// The store settings screens the router builds: store, payments, features, tax, units, currencies,
// kitchen and backup.

namespace tarlex::app_state {
class ScreenRegistry;
}

namespace tarlex::store_settings {

void registerStoreSettingsScreens(app_state::ScreenRegistry& registry);

} // namespace tarlex::store_settings
