#pragma once

// The store settings at "/settings/store": the store form for a member who may change the
// store settings, a read-only summary for everybody else.

#include <QWidget>

namespace tarlex::state {
class ProviderContainer;
}

namespace tarlex::app_state {
class Router;
}

namespace tarlex::store_settings {

class StoreSettingsFrame;

// The screen's frame; without a router the tax link leads nowhere.
StoreSettingsFrame* makeStoreSettingsScreen(
    state::ProviderContainer& container, app_state::Router* router, QWidget* parent = nullptr);

} // namespace tarlex::store_settings
