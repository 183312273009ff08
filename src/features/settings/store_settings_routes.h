#pragma once

// The store settings screens the router builds: store, payments, features, tax, units, currencies
// and kitchen. The backup page under "/settings" is the backup family's own.

namespace tarlex::app_state {
class ScreenRegistry;
}

namespace tarlex::store_settings {

void registerStoreSettingsScreens(app_state::ScreenRegistry& registry);

} // namespace tarlex::store_settings
